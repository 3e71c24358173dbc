/*
 * Hashes the fields that decide a mesh's geometry into one number; materials stay out, so
 * recolouring an object leaves its key as it was.
 */
#include "platform/render/MeshRenderer.h"

#include <cstring>

namespace engine {

namespace {
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) { bytes(&v, sizeof v); }
    void s(const std::string& v) {
        bytes(v.data(), v.size());
        // One more byte ends each string; otherwise "ab", "c" and "a", "bc" would hash alike.
        bytes("", 1);
    }
};
}  // namespace

uint64_t MeshRenderer::meshKey() const {
    Fnv k;
    k.s(shape);
    k.f(size.x);
    k.f(size.y);
    k.f(size.z);
    k.bytes(&segments, sizeof segments);
    for (auto& [name, value] : shapeParams) {
        k.s(name);
        k.f(value);
    }
    return k.h;
}

}  // namespace engine
