#pragma once
// What the UI system hands the renderer each frame: textured, coloured triangles in screen pixels
// (origin bottom left), batched by image. Image 0 is plain white; other ids come from ImageRegistry.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine::render {

// An image kept on the CPU (sprites, the font atlas), rows top first. The renderer uploads it and
// re-uploads when `version` changes.
struct Image {
    enum class Format {
        Rgba,      // four bytes a pixel
        Coverage,  // one byte a pixel: white with that alpha, a quarter of the memory
    };
    int width = 0;
    int height = 0;
    Format format = Format::Rgba;
    std::vector<uint8_t> pixels;
    uint32_t version = 0;
};

class ImageRegistry {
  public:
    // Returns the new id (> 0).
    static int add(Image image);
    static void update(int id, Image image);
    // Null for an unknown id; the pointer stays valid until the next add or update.
    static const Image* get(int id);
    // Loads a PNG once per path; 0 and a logged error when it cannot be read.
    static int loadPng(const std::string& path);
};

struct UiVertex {
    float x, y;
    float u, v;  // (0, 0) is the image's first row's first pixel, its top left as stored
    uint8_t r, g, b, a;
};

struct ScissorRect {
    int x = 0, y = 0, width = -1, height = -1;  // width < 0: no clipping
    bool operator==(const ScissorRect&) const = default;
};

struct UiBatch {
    int imageId = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    ScissorRect scissor;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiBatch> batches;
    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    // Appends a quad (corners counter-clockwise from bottom left), merging into the last batch when the
    // image and scissor match.
    void addQuad(const UiVertex (&corners)[4], int imageId, ScissorRect scissor = {});
};

}  // namespace engine::render
