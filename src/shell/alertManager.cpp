#include "shell/alertManager.h"
