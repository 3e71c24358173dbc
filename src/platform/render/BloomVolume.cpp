#include "platform/render/BloomVolume.h"

namespace engine {}
