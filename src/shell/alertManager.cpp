#include "shell/alertManager.h"

ENGINE_REGISTER(alertManager)
