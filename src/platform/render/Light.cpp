#include "platform/render/Light.h"

namespace engine {
ENGINE_REGISTER(Light)
}
