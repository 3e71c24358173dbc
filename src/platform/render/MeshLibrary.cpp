/*
 * Keeps a table from shape name to parameters and a build function, and makes meshes from it. A
 * request is checked against the table first; then the shape's function fills a fresh MeshBuilder,
 * whose finish() gives the mesh. The basic shapes are in the table from the start, and addShape()
 * puts others beside them or in their place.
 */
#include "platform/render/MeshLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "platform/render/MeshBuilder.h"

namespace engine::render {

namespace {

struct ShapeDef {
    std::vector<std::pair<std::string, float>> params;
    ShapeBuild build;
};

// A static inside the function is made at its first use, so shapes can be added even while other
// globals are still being set up.
std::map<std::string, ShapeDef>& shapes() {
    static std::map<std::string, ShapeDef> defs = {
        {"box", {{}, [](MeshBuilder& b, const ShapeRequest& r, auto&) { b.box(r.size); }}},
        {"sphere",
         {{},
          [](MeshBuilder& b, const ShapeRequest& r, auto&) {
              b.place({}, {}, r.size * 0.5f);
              b.sphere(1);
          }}},
        {"cylinder",
         {{},
          [](MeshBuilder& b, const ShapeRequest& r, auto&) {
              // The unit cylinder has radius 1 and height 1, hence x and z halved but y whole:
              // size (2, 3, 2) gives radius 1 and height 3.
              b.place({}, {}, {r.size.x * 0.5f, r.size.y, r.size.z * 0.5f});
              b.cylinder(1, 1);
          }}},
        {"cone",
         {{},
          [](MeshBuilder& b, const ShapeRequest& r, auto&) {
              b.place({}, {}, {r.size.x * 0.5f, r.size.y, r.size.z * 0.5f});
              b.cone(1, 1);
          }}},
        {"capsule",
         {{},
          [](MeshBuilder& b, const ShapeRequest& r, auto&) {
              float rad = r.size.x * 0.5f;
              // Depth is flattened by z / x: size (1, 2, 0.5) scales Z by 0.5. The test avoids
              // dividing by a zero width.
              b.place({}, {}, {1, 1, r.size.x > 0 ? r.size.z / r.size.x : 1});
              b.capsule(rad, r.size.y);
          }}},
    };
    return defs;
}

}  // namespace

void MeshLibrary::addShape(const std::string& name, std::vector<std::pair<std::string, float>> params,
                           ShapeBuild build) {
    shapes()[name] = {std::move(params), std::move(build)};
}

std::optional<MeshData> MeshLibrary::build(const ShapeRequest& req, std::string& error) {
    auto it = shapes().find(req.shape);
    if (it == shapes().end()) {
        error = "unknown shape \"" + req.shape + "\"";
        return std::nullopt;
    }
    const ShapeDef& def = it->second;
    // A misspelt parameter is an error that lists the valid names, rather than a default used
    // silently.
    for (auto& [name, value] : req.params) {
        bool known =
            std::any_of(def.params.begin(), def.params.end(), [&](auto& p) { return p.first == name; });
        if (!known) {
            std::string names;
            for (auto& p : def.params) names += (names.empty() ? "" : ", ") + p.first;
            error = "shape \"" + req.shape + "\" has no parameter \"" + name + "\"" +
                    (names.empty() ? "" : " (it takes " + names + ")");
            return std::nullopt;
        }
    }
    // Takes the request's value, then the shape's default; a name the shape never declared gives
    // 0.
    auto param = [&](const char* name) {
        if (auto p = req.params.find(name); p != req.params.end()) return p->second;
        for (auto& p : def.params)
            if (p.first == name) return p.second;
        return 0.0f;
    };
    MeshBuilder b(req.segments);
    def.build(b, req, param);
    return b.finish();
}

std::vector<std::string> MeshLibrary::shapeNames() {
    std::vector<std::string> out;
    for (auto& [name, def] : shapes()) out.push_back(name);
    return out;
}

// An unknown shape gives an empty list, just as one without parameters does.
std::vector<std::string> MeshLibrary::paramNames(const std::string& shape) {
    std::vector<std::string> out;
    if (auto it = shapes().find(shape); it != shapes().end())
        for (auto& p : it->second.params) out.push_back(p.first);
    return out;
}

}  // namespace engine::render
