#pragma once
// Procedural meshes built on the CPU from a shape name, a size and named parameters. The renderer
// uploads each distinct mesh once; scene authors pick shapes by name on MeshRenderer (the engine's shapes
// are documented there; the game adds its own models with addShape).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Vector.h"

namespace engine::render {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    // The normal averaged over every vertex at this position, so an outline grown along it stays
    // closed at hard edges.
    float ox, oy, oz;
    // Which of the mesh's parts the vertex belongs to (parts past the eighth share the eighth's colour).
    float part;
};

// A run of triangles drawn with one material slot of the renderer. When the renderer has fewer
// materials than `slot`, the part falls back to `fallbackColor` if given, else to the colour of
// `fallbackSlot` scaled by `fallbackShade`.
struct MeshPart {
    int slot = 0;
    int fallbackSlot = 0;
    float fallbackShade = 1;
    std::optional<Color> fallbackColor;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside in a right-handed view
    std::vector<MeshPart> parts;
    Vector3 boundsMin, boundsMax;
};

struct ShapeRequest {
    std::string shape = "box";
    Vector3 size{1, 1, 1};
    int segments = 16;
    std::map<std::string, float> params;
};

class MeshBuilder;
// Builds a shape into the builder; `param` gives a parameter's value, the request's or the default.
using ShapeBuild = std::function<void(MeshBuilder& b, const ShapeRequest& request,
                                      const std::function<float(const char*)>& param)>;

class MeshLibrary {
  public:
    // Adds (or replaces) a shape with its parameters and their defaults. Call it before rendering starts.
    static void addShape(const std::string& name, std::vector<std::pair<std::string, float>> params,
                         ShapeBuild build);
    // The mesh, or nullopt with `error` saying why (unknown shape or parameter).
    static std::optional<MeshData> build(const ShapeRequest& request, std::string& error);
    static std::vector<std::string> shapeNames();
    static std::vector<std::string> paramNames(const std::string& shape);
};

}  // namespace engine::render
