#pragma once
#include <string>

#include "platform/core/Fields.h"
#include "platform/sdk/sky/WeatherSphere.h"

// One weather the ambience can choose, with its draw weight and the darkness it adds.
struct Weathers {
    engine::Ref<engine::WeatherProfile> weatherProfile;
    int frequency = 0;
    float darknessWeight = 0;

    void fields(engine::FieldVisitor& v) {
        v.field("weatherProfile", weatherProfile);
        v.field("frequency", frequency);
        v.field("darknessWeight", darknessWeight);
    }
    std::string ToString() const;
};
