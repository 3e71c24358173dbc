#include "shell/MenuUI.h"

ENGINE_REGISTER(MenuUI)
