#pragma once
// Draws a procedural mesh with colour materials. The mesh is picked by `shape` and shaped by `size`,
// `segments` (roundness) and `shapeParams`; every distinct combination is built once and kept on the GPU,
// so animate a mesh through its transform, not through these fields.
//
// Shapes (size in scene units before the object's scale; local +Z is forward, +Y up):
//   "box"       size = full extents.
//   "sphere"    size = diameters along x, y, z (an ellipsoid when they differ).
//   "cylinder"  size.x, size.z = diameters, size.y = height; centred, axis along Y.
//   "cone"      as cylinder, base at -size.y/2, tip at +size.y/2.
//   "capsule"   size.x = diameter (size.z/size.x flattens it), size.y = total height; centred.
//   The game adds its own models (trees, branches, birds) through MeshLibrary::addShape.
//
// Materials: slot 0 is the main colour; a part whose slot is missing falls back as described above.
// `renderQueue` orders drawing: higher queues draw later (and win ties at equal depth); 2000 is the
// ordinary scene. Colours with alpha below 1 are blended.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace engine {

struct Material {
    Color color{1, 1, 1, 1};
    int renderQueue = 2000;
    void fields(FieldVisitor& v) {
        v.field("color", color);
        v.field("renderQueue", renderQueue);
    }
};

class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
  public:
    std::string shape = "box";
    Vector3 size{1, 1, 1};
    int segments = 16;
    // Shared by the clones of one template until one of them changes its own.
    Shared<std::map<std::string, float>> shapeParams;
    Shared<std::vector<Material>> materials = defaultMaterials();

    void fields(FieldVisitor& v) override {
        v.field("shape", shape);
        v.field("size", size);
        v.field("segments", segments);
        v.field("shapeParams", shapeParams);
        v.field("materials", materials);
    }

    // A hash of everything that selects the mesh; equal hashes share one mesh.
    uint64_t meshKey() const;

  private:
    // One white material, shared by every renderer made, so that making one (as each clone does before
    // its original's materials are copied in) allocates nothing.
    static const Shared<std::vector<Material>>& defaultMaterials() {
        static const Shared<std::vector<Material>> one{std::vector<Material>{Material{}}};
        return one;
    }
};

// An outline highlight around every MeshRenderer on its object and its children, shown while the
// component is enabled (switch it with setEnabled).
class Outline : public Component {
    ENGINE_COMPONENT(Outline)
  public:
    Color outlineColor{1.0f, 0.93f, 0.35f, 1};
    float outlineWidth = 0.035f;  // scene units, grown out along the surface normals

    void fields(FieldVisitor& v) override {
        v.field("outlineColor", outlineColor);
        v.field("outlineWidth", outlineWidth);
    }
};

}  // namespace engine
