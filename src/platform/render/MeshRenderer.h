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
//   "trunk"     a tree trunk standing on the origin and growing +Y: size.x base diameter, size.y height.
//               topScale 0.55  top diameter / base diameter
//               bend     0.12  sideways lean of the top along +X, as a fraction of the height
//               flare    0.35  extra width of the root flare at the base
//   "branch"    a branch from the origin out along +X: size.x length, size.y base diameter.
//               tipScale 0.45  tip diameter / base diameter
//               droop    0.06  how far the tip sags, as a fraction of the length
//               twigs    2     small side twigs pointing up (0..8)
//               leaves   1     leaf clusters on the tip and twig ends (0: bare); material slot 1
//               leafSize 0.12  leaf cluster size as a fraction of the length
//   "crown"     a leafy tree crown: an ellipsoid of diameters size, lumpy with blobs, centred.
//               blobs 8, seed 1 (which lumps), lumpiness 0.45 (blob size against the crown's radius);
//               every other blob uses material slot 1 (falls back to slot 0, a little darker)
//   "bird"      a bird standing with its feet on the origin, looking +Z, about 1 tall at size 1.
//               bodyLength 1, bodyWidth 1, bodyHeight 1, head 1   proportions
//               beak 0.16, beakWidth 1      beak length (scene units at size 1) and thickness
//               crest 0                     crest height (0: none), a fan of three spikes
//               tail 0.4, tailUp 0.35, tailWidth 1   tail length, upward tilt, width
//               wings 1                     wing size (0: none)
//               belly 1                     a rounder belly (0: none)
//               Material slots: 0 body, 1 beak and legs (default orange), 2 eyes (default near black),
//               3 crest, tail and wings (default: the body colour, darker).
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
    std::map<std::string, float> shapeParams;
    std::vector<Material> materials{Material{}};

    void fields(FieldVisitor& v) override {
        v.field("shape", shape);
        v.field("size", size);
        v.field("segments", segments);
        v.field("shapeParams", shapeParams);
        v.field("materials", materials);
    }

    // A hash of everything that selects the mesh; equal hashes share one mesh.
    uint64_t meshKey() const;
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
