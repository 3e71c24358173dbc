#include "shell/MenuUI.h"
