#include "platform/render/SkyRenderer.h"

namespace engine {}
