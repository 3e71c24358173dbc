#pragma once
// A bloom post-effect: while any BloomVolume is active and enabled, bright parts of the scene glow.
// The strongest volume present wins.
#include "platform/core/Component.h"

namespace engine {

class BloomVolume : public Component {
    ENGINE_COMPONENT(BloomVolume)
  public:
    float intensity = 0.8f;
    float threshold = 0.7f;  // brightness (0..1) above which a pixel glows

    void fields(FieldVisitor& v) override {
        v.field("intensity", intensity);
        v.field("threshold", threshold);
    }
};

}  // namespace engine
