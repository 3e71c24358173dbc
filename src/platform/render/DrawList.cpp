/*
 * Keeps CPU images in one process-wide table, where an image's id is its index, and builds the
 * UI's triangle batches. One mutex guards both the table and the map from path to id; the draw
 * list has no lock of its own.
 */
#include "platform/render/DrawList.h"

#include <map>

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
    // Counting on from the stored version, whatever the caller set, is what makes the change
    // visible to the renderer.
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
        // This lock ends before add is called, since add takes the same non-recursive mutex.
        // Failures are not remembered, so a later call tries the file again.
        std::lock_guard lock(registryMutex);
        if (auto it = byPath().find(path); it != byPath().end()) return it->second;
    }
    int w = 0, h = 0, n = 0;
    // The 4 asks for four channels whatever the file has, matching the size copied below.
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

void UiDrawList::addQuad(const UiVertex (&c)[4], int imageId, ScissorRect scissor) {
    uint32_t base = uint32_t(vertices.size());
    for (auto& v : c) vertices.push_back(v);
    // Only the last batch can grow, which keeps quads in the order they were added.
    if (batches.empty() || batches.back().imageId != imageId || !(batches.back().scissor == scissor))
        batches.push_back(UiBatch{imageId, uint32_t(indices.size()), 0, scissor});
    // Two triangles share a diagonal; a second quad has base 4 and gives 4, 5, 6, 4, 6, 7.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    batches.back().indexCount += 6;
}

}  // namespace engine::render
