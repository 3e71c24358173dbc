#pragma once
// What a graphic draws into: the frame's draw list, the current clip and the mapping from the graphic's
// local space to screen pixels.
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"
#include "platform/render/DrawList.h"

namespace engine::ui {

struct DrawContext {
    render::UiDrawList& out;
    render::ScissorRect scissor;
    // Local to screen: x' = a*x + c*y + tx, y' = b*x + d*y + ty (the 2D part of the world matrix).
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    void setMatrix(const Matrix4x4& m) {
        a = m.m[0][0];
        b = m.m[0][1];
        c = m.m[1][0];
        d = m.m[1][1];
        tx = m.m[3][0];
        ty = m.m[3][1];
    }
    Vector2 map(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    // An axis-aligned local quad with texture coordinates.
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color color,
              int imageId);
};

}  // namespace engine::ui
