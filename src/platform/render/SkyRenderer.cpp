#include "platform/render/SkyRenderer.h"

namespace engine {
ENGINE_REGISTER(SkyRenderer)
}
