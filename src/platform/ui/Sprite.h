#pragma once
// A sprite: a PNG under assets/sprites/, named by its path there ("ui/rounded_panel.png"). Scene files
// write it as that text; an empty path is no sprite. The image is loaded once, on first use.
#include <string>

#include "platform/core/Fields.h"

namespace engine {

struct Sprite {
    std::string path;

    Sprite() = default;
    Sprite(std::string p) : path(std::move(p)) {}
    Sprite(const char* p) : path(p ? p : "") {}
    bool operator==(const Sprite&) const = default;
    explicit operator bool() const { return !path.empty(); }

    // A sprite by path when its file exists, else no sprite (no error: callers ask for optional ones).
    static Sprite Load(const std::string& path);
    // Image id in render::ImageRegistry (0 when there is no sprite or it cannot be read) and its size.
    int imageId() const;
    int width() const;
    int height() const;

    json toJson() const { return path; }
    bool fromJson(const json& j) {
        if (j.is_null())
            path.clear();
        else if (j.is_string())
            path = j.get<std::string>();
        else
            return false;
        return true;
    }
};

}  // namespace engine
