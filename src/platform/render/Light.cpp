#include "platform/render/Light.h"

namespace engine {}
