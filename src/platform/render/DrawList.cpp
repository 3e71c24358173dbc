#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/core/Log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace engine::render {

namespace {
std::mutex registryMutex;
std::vector<Image>& images() {
    static std::vector<Image> v(1);  // id 0 is reserved for plain white
    return v;
}
std::map<std::string, int>& byPath() {
    static std::map<std::string, int> m;
    return m;
}
}  // namespace

int ImageRegistry::add(Image image) {
    std::lock_guard lock(registryMutex);
    image.version = 1;
    images().push_back(std::move(image));
    return int(images().size() - 1);
}

void ImageRegistry::update(int id, Image image) {
    std::lock_guard lock(registryMutex);
    if (id <= 0 || id >= int(images().size())) return;
    image.version = images()[size_t(id)].version + 1;
    images()[size_t(id)] = std::move(image);
}

const Image* ImageRegistry::get(int id) {
    std::lock_guard lock(registryMutex);
    if (id <= 0 || id >= int(images().size())) return nullptr;
    return &images()[size_t(id)];
}

int ImageRegistry::loadPng(const std::string& path) {
    {
        std::lock_guard lock(registryMutex);
        if (auto it = byPath().find(path); it != byPath().end()) return it->second;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::error("cannot load image " + path + ": " +
                   (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        return 0;
    }
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    int id = add(std::move(img));
    std::lock_guard lock(registryMutex);
    byPath()[path] = id;
    return id;
}

namespace {

// The one texel every pixel of a quad samples, when the image is the same all over the part the quad
// shows (the middle of a sliced panel, a plain sprite); such a quad is drawn as plain colour. Answers
// are kept per image part and version: the UI draws the same parts every frame.
std::optional<uint32_t> uniformTexel(int imageId, const UiVertex (&c)[4]) {
    struct Key {
        int id, x0, y0, x1, y1;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            size_t h = size_t(k.id);
            for (int v : {k.x0, k.y0, k.x1, k.y1}) h = h * 1000003u ^ size_t(v);
            return h;
        }
    };
    struct Answer {
        uint32_t version;
        std::optional<uint32_t> texel;
    };
    static std::unordered_map<Key, Answer, Hash> answers;
    const Image* img = ImageRegistry::get(imageId);
    if (!img || img->width <= 0 || img->height <= 0) return std::nullopt;
    const bool coverage = img->format == Image::Format::Coverage;
    const size_t bpp = coverage ? 1 : 4;
    if (img->pixels.size() < size_t(img->width) * size_t(img->height) * bpp) return std::nullopt;
    float u0 = c[0].u, u1 = c[0].u, v0 = c[0].v, v1 = c[0].v;
    for (const UiVertex& v : c) {
        u0 = std::min(u0, v.u), u1 = std::max(u1, v.u);
        v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
    }
    // Filtering reaches half a texel past the quad's edges; coordinates outside the image clamp to it.
    auto texelRange = [](float a, float b, int n, int& lo, int& hi) {
        lo = std::clamp(int(std::floor(a * float(n) - 0.5f)), 0, n - 1);
        hi = std::clamp(int(std::ceil(b * float(n) + 0.5f)) - 1, 0, n - 1);
    };
    Key key{imageId, 0, 0, 0, 0};
    texelRange(u0, u1, img->width, key.x0, key.x1);
    texelRange(v0, v1, img->height, key.y0, key.y1);
    auto it = answers.find(key);
    if (it != answers.end() && it->second.version == img->version) return it->second.texel;
    const size_t row = size_t(img->width);
    // As RGBA bytes; a coverage image is white with the coverage as alpha.
    auto at = [&](int x, int y) {
        const uint8_t* p = img->pixels.data() + (size_t(y) * row + size_t(x)) * bpp;
        const uint8_t rgba[4] = {coverage ? uint8_t(255) : p[0], coverage ? uint8_t(255) : p[1],
                                 coverage ? uint8_t(255) : p[2], coverage ? p[0] : p[3]};
        uint32_t t;
        std::memcpy(&t, rgba, 4);
        return t;
    };
    std::optional<uint32_t> texel = at(key.x0, key.y0);
    for (int y = key.y0; y <= key.y1 && texel; ++y)
        for (int x = key.x0; x <= key.x1; ++x)
            if (at(x, y) != *texel) {
                texel.reset();
                break;
            }
    answers[key] = {img->version, texel};
    return texel;
}

}  // namespace

void UiDrawList::addQuad(const UiVertex (&c)[4], int imageId, ScissorRect scissor) {
    uint32_t base = uint32_t(vertices.size());
    std::optional<uint32_t> texel = imageId != 0 ? uniformTexel(imageId, c) : std::nullopt;
    for (UiVertex v : c) {
        if (texel) {
            uint8_t t[4];
            std::memcpy(t, &*texel, 4);
            auto times = [](uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * b + 127) / 255); };
            v.r = times(v.r, t[0]), v.g = times(v.g, t[1]), v.b = times(v.b, t[2]), v.a = times(v.a, t[3]);
        }
        vertices.push_back(v);
    }
    if (texel) imageId = 0;
    if (batches.empty() || batches.back().imageId != imageId || !(batches.back().scissor == scissor))
        batches.push_back(UiBatch{imageId, uint32_t(indices.size()), 0, scissor});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    batches.back().indexCount += 6;
}

}  // namespace engine::render
