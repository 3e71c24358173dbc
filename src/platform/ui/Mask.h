#pragma once
// Clips the children of its object to its rectangle (screen-aligned bounds). The object's own graphic is
// drawn only with showMaskGraphic; taps outside the mask do not reach the clipped children.
#include "platform/core/Component.h"

namespace engine {

class Mask : public Component {
    ENGINE_COMPONENT(Mask)
  public:
    bool showMaskGraphic = true;
    void fields(FieldVisitor& v) override { v.field("showMaskGraphic", showMaskGraphic); }
};

}  // namespace engine
