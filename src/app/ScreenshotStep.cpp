// The headless driver's {"screenshot": "file.png"}: renders the current frame offscreen at the screen's
// size and writes it as a PNG. The offscreen renderer is set up on the first screenshot only, so runs
// without screenshots never touch OpenGL.
#include <filesystem>
#include <memory>

#include "app/HeadlessDriver.h"
#include "app/PngFile.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

engine::render::Renderer& offscreen() {
    static std::unique_ptr<engine::render::Renderer> r = engine::render::createOffscreenRenderer();
    return *r;
}

}  // namespace

void registerScreenshotStep() {
    HeadlessDriver::addStep("screenshot", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_string() || a.get<std::string>().empty()) return "\"screenshot\" needs a file name";
        std::string path = ctx.resolveFile(a.get<std::string>());
        auto& r = offscreen();
        if (auto err = r.renderFrame(ctx.session.scene(), engine::Screen::width, engine::Screen::height);
            !err.empty())
            return err;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (auto err = r.readPixels(rgba, w, h); !err.empty()) return err;
        std::error_code ec;
        if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
        return writePng(path, w, h, rgba.data());
    });
}
