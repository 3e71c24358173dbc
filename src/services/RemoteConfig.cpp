#include "services/RemoteConfig.h"

float RemoteConfig::adsMultiplier = 2.4f;
float RemoteConfig::crushBranchMultiplier = 1.3f;
