/*
 * Holds the ENGINE_REGISTER line for the component defined in UiProbe.h.
 */
#include "UiProbe.h"

ENGINE_REGISTER(UiProbe)
