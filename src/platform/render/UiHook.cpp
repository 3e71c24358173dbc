#include "platform/render/UiHook.h"

namespace engine::render {

namespace {
// Set at load time and read on the main thread only.
UiDrawListBuilder& builder() {
    static UiDrawListBuilder b;
    return b;
}
}  // namespace

void UiHook::set(UiDrawListBuilder b) {
    builder() = std::move(b);
}

void UiHook::build(Scene& scene, UiDrawList& out) {
    out.clear();
    if (builder()) builder()(scene, out);
}

}  // namespace engine::render
