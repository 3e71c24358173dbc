#include "platform/render/BloomVolume.h"

namespace engine {
ENGINE_REGISTER(BloomVolume)
}
