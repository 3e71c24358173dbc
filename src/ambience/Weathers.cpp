/*
 * Formats the weather's profile name, allowing for a weather with no profile.
 */
#include "ambience/Weathers.h"

std::string Weathers::ToString() const {
    return "Weather : " + (weatherProfile ? weatherProfile->profileName() : std::string());
}
