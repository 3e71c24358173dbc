#pragma once
// Whether this machine can render offscreen: false when it has no EGL at all; a renderer that is there
// but cannot start fails the calling test instead.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Scene.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Renderer.h"

namespace testsupport {

inline bool haveOffscreenGl() {
    static std::string why = [] {
        auto r = engine::render::createOffscreenRenderer();
        engine::Scene probe;
        return dynamic_cast<engine::render::NullRenderer*>(r.get()) ? r->renderFrame(probe, 1, 1) : "";
    }();
    EXPECT_TRUE(why.empty() || why.rfind("no OpenGL", 0) == 0) << why;
    return why.empty();
}

}  // namespace testsupport
