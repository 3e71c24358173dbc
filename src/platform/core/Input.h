#pragma once
// The primary pointer as the frame loop saw it this frame, in screen pixels with the origin at the
// bottom left. The front ends feed it before the frame's steps run.
#include <string>

#include "platform/math/Vector.h"

namespace engine {

struct Input {
    static inline bool pressedThisFrame = false;
    static inline bool held = false;
    static inline bool releasedThisFrame = false;
    static inline Vector2 pointerPosition{};
    // Text typed this frame (UTF-8) and editing keys, for the focused input field.
    static inline std::string typedText;
    static inline int backspaces = 0;
    static inline bool submit = false;

    static bool GetMouseButtonDown(int button) { return button == 0 && pressedThisFrame; }
    static Vector3 mousePosition() { return {pointerPosition.x, pointerPosition.y, 0}; }

    // Called by a front end at the start of a frame.
    static void beginFrame() {
        pressedThisFrame = false;
        releasedThisFrame = false;
        typedText.clear();
        backspaces = 0;
        submit = false;
    }
    static void press(Vector2 p) {
        pointerPosition = p;
        pressedThisFrame = true;
        held = true;
    }
    static void release(Vector2 p) {
        pointerPosition = p;
        releasedThisFrame = true;
        held = false;
    }
};

}  // namespace engine
