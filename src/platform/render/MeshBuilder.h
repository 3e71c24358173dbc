/*
 * Turns placed primitives into one shared vertex list and one run of indices per style. A caller
 * sets a style and a placement, which hold for whatever follows until set again, then adds
 * primitives, whose points go through vertex() and whose triangles go through tri(). Round shapes
 * are rings of vertices joined into bands, and their flat ends get vertices of their own, so the
 * rim stays a hard edge in the lighting. finish() comes last and only once: it joins the runs into
 * parts, works out outline normals and bounds, and moves the vertices out of the builder.
 */
#pragma once
// Builds procedural meshes out of placed primitives (boxes, spheres, cylinders, cones, capsules, tubes),
// each in a material style; MeshLibrary's shapes and the game's own models are written with it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/math/Mathf.h"
#include "platform/math/Vector.h"
#include "platform/render/MeshLibrary.h"

namespace engine::render {

inline constexpr float kTau = 2 * Mathf::PI;

// Which material slot the triangles that follow use, and how they fall back when the renderer has fewer
// materials (see MeshPart).
struct MeshStyle {
    int slot = 0;
    int fallbackSlot = 0;
    float shade = 1;
    std::optional<Color> color;
    // style() finds an existing run with this, so two styles share a part only if all four fields
    // match, the optional colour included.
    bool operator==(const MeshStyle&) const = default;
};

// Accumulates primitives, each placed by a translation, rotation and scale, into per-style index runs.
class MeshBuilder {
  public:
    // Fewer than 6 segments become 6 and more than 64 become 64, so the loops around a ring can
    // divide by seg_ without a check.
    explicit MeshBuilder(int segments) : seg_(std::clamp(segments, 6, 64)) {}

    int segments() const { return seg_; }
    // Going back to a style used before continues its run: styles A, B, A give two parts, not
    // three.
    void style(MeshStyle s) {
        for (size_t i = 0; i < runs_.size(); ++i)
            if (runs_[i].style == s) {
                current_ = i;
                return;
            }
        runs_.push_back({s, {}});
        current_ = runs_.size() - 1;
    }
    // Replaces the placement rather than adding to it; called without arguments it goes back to
    // none.
    void place(Vector3 t = {}, Quaternion r = {}, Vector3 s = {1, 1, 1}) {
        t_ = t;
        r_ = r;
        s_ = s;
    }

    // Scales, then rotates, then moves the point. The normal is divided by the scale, so that it
    // stays perpendicular to a stretched surface: under scale (2, 1, 1) the normal (1, 1, 0) turns
    // into (0.5, 1, 0) before it is normalised. This needs a scale without zero components. The
    // index returned is what tri() takes.
    uint32_t vertex(Vector3 p, Vector3 n) {
        Vector3 wp = t_ + r_ * Vector3::Scale(p, s_);
        Vector3 wn = (r_ * Vector3{n.x / s_.x, n.y / s_.y, n.z / s_.z}).normalized();
        verts_.push_back({wp.x, wp.y, wp.z, wn.x, wn.y, wn.z, 0, 0, 0, 0});
        return uint32_t(verts_.size() - 1);
    }
    // Corners go counter-clockwise as seen from outside; nothing here checks or corrects the
    // order.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        auto& idx = runs_[current_].indices;
        idx.push_back(a);
        idx.push_back(b);
        idx.push_back(c);
    }

    void box(Vector3 size) {
        struct Face {
            Vector3 n, u, v;
        };
        // u x v = n, so the quads wind outward.
        static const Face faces[] = {
            {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
            {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        };
        // Corners are made in a cube from -1 to 1 and scaled by half the size, so size (2, 4, 6)
        // reaches from (-1, -2, -3) to (1, 2, 3). Each face has four corners of its own, 24 in
        // all, because the three faces meeting at a corner need different normals.
        Vector3 h = size * 0.5f;
        for (auto& f : faces) {
            uint32_t q[4];
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                Vector3 p = f.n + f.u * su[i] + f.v * sv[i];
                q[i] = vertex(Vector3::Scale(p, h), f.n);
            }
            tri(q[0], q[1], q[2]);
            tri(q[0], q[2], q[3]);
        }
    }

    // A surface of revolution about Y: profile points (radius, height) from bottom to top with their
    // outward normals in the profile plane.
    struct ProfilePoint {
        float r, y, nr, ny;
    };
    // Makes one ring of seg_ vertices per profile point, then joins neighbouring rings with two
    // triangles per segment. Ring i starts at rings[i * seg_]. The profile has to run upwards for
    // the triangles to face outward.
    void lathe(const std::vector<ProfilePoint>& profile) {
        std::vector<uint32_t> rings;
        rings.reserve(profile.size() * size_t(seg_));
        for (auto& p : profile)
            for (int j = 0; j < seg_; ++j) {
                float th = kTau * float(j) / float(seg_);
                float c = std::cos(th), s = std::sin(th);
                rings.push_back(vertex({p.r * c, p.y, p.r * s}, {p.nr * c, p.ny, p.nr * s}));
            }
        for (size_t i = 0; i + 1 < profile.size(); ++i)
            for (int j = 0; j < seg_; ++j) {
                // The last segment wraps round to vertex 0, so the seam shares its vertices.
                int jn = (j + 1) % seg_;
                uint32_t a = rings[i * seg_ + j], b = rings[i * seg_ + jn];
                uint32_t d = rings[(i + 1) * seg_ + j], c = rings[(i + 1) * seg_ + jn];
                // Where a ring has radius 0 its vertices coincide, and the triangle with an edge
                // on that ring would have no area. It is left out, so a band at a pole has one
                // triangle per segment instead of two.
                if (profile[i + 1].r > 0) tri(a, d, c);
                if (profile[i].r > 0) tri(a, c, b);
            }
    }
    void disc(float y, float r, bool up) {
        uint32_t centre = vertex({0, y, 0}, {0, up ? 1.0f : -1.0f, 0});
        std::vector<uint32_t> ring;
        for (int j = 0; j < seg_; ++j) {
            float th = kTau * float(j) / float(seg_);
            ring.push_back(vertex({r * std::cos(th), y, r * std::sin(th)}, {0, up ? 1.0f : -1.0f, 0}));
        }
        for (int j = 0; j < seg_; ++j) {
            uint32_t a = ring[size_t(j)], b = ring[size_t((j + 1) % seg_)];
            // Angles run from +X towards +Z, which is clockwise seen from above, so the upward
            // disc takes its ring backwards.
            if (up)
                tri(centre, b, a);
            else
                tri(centre, a, b);
        }
    }
    void sphere(float r) {
        // Half as many bands from pole to pole as segments around, but at least 4: 16 segments
        // give 8 bands of 22.5 degrees, from 9 rings.
        int rings = std::max(seg_ / 2, 4);
        std::vector<ProfilePoint> prof;
        for (int i = 0; i <= rings; ++i) {
            float phi = -Mathf::PI / 2 + Mathf::PI * float(i) / float(rings);
            // The cosine of a rounded quarter turn is not exactly 0. The poles get a true 0, so
            // their vertices coincide and lathe() sees a radius of 0.
            float c = i == 0 || i == rings ? 0.0f : std::cos(phi);
            prof.push_back({r * c, r * std::sin(phi), c, std::sin(phi)});
        }
        lathe(prof);
    }
    void cylinder(float r, float h) {
        lathe({{r, -h / 2, 1, 0}, {r, h / 2, 1, 0}});
        disc(-h / 2, r, false);
        disc(h / 2, r, true);
    }
    // Rings part-way up the side keep an outline grown along the normals about as wide near the tip as at
    // the base; with the base and tip alone it would taper to nothing along the side.
    void cone(float r, float h) {
        float len = std::sqrt(r * r + h * h);
        // The side's normal is at right angles to its slope: for r = 3 and h = 4, len is 5 and the
        // normal (0.8, 0.6), against a slope of (-3, 4). A radius and height that are both 0 would
        // divide by zero.
        float nr = h / len, ny = r / len;
        constexpr int kRings = 4;
        std::vector<ProfilePoint> side;
        for (int i = 0; i <= kRings; ++i) {
            float t = float(i) / float(kRings);
            side.push_back({r * (1 - t), -h / 2 + h * t, nr, ny});
        }
        lathe(side);
        disc(-h / 2, r, false);
    }
    void capsule(float r, float h) {
        // Half the length of the straight side, with h counting the round ends: r = 0.5 and h = 2
        // give 0.5, and the tips lie at -1 and 1. When h is below 2r this stays 0, and the result
        // is a sphere of radius r, taller than h.
        float half = std::max(h / 2 - r, 0.0f);
        int q = std::max(seg_ / 4, 2);
        std::vector<ProfilePoint> prof;
        for (int i = 0; i <= q; ++i) {
            float phi = -Mathf::PI / 2 + Mathf::PI / 2 * float(i) / float(q);
            float c = i == 0 ? 0.0f : std::cos(phi);
            prof.push_back({r * c, -half + r * std::sin(phi), c, std::sin(phi)});
        }
        // The upper half starts with an equator ring of its own; the band between it and the lower
        // half's last ring is the straight side.
        for (int i = 0; i <= q; ++i) {
            float phi = Mathf::PI / 2 * float(i) / float(q);
            float c = i == q ? 0.0f : std::cos(phi);
            prof.push_back({r * c, half + r * std::sin(phi), c, std::sin(phi)});
        }
        lathe(prof);
    }
    // A tube along a path with a radius per point, framed by parallel transport so it does not twist.
    void tube(const std::vector<Vector3>& path, const std::vector<float>& radii, bool capStart, bool capEnd) {
        size_t n = path.size();
        std::vector<Vector3> tangents(n), normals(n), binormals(n);
        for (size_t i = 0; i < n; ++i)
            tangents[i] = (path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1]).normalized();
        // Any direction not parallel to the first tangent can start the frame. Z serves unless the
        // path sets off nearly along it; then X does, as the cross product would otherwise be
        // close to zero.
        Vector3 ref = std::fabs(tangents[0].z) > 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
        Vector3 nrm = Vector3::Cross(tangents[0], ref).normalized();
        for (size_t i = 0; i < n; ++i) {
            // Carries the previous normal along and takes out only its part along the new tangent,
            // so the rings turn no more than the path makes them and segment j lines up from ring
            // to ring.
            nrm = (nrm - tangents[i] * Vector3::Dot(nrm, tangents[i])).normalized();
            normals[i] = nrm;
            binormals[i] = Vector3::Cross(nrm, tangents[i]);
        }
        std::vector<uint32_t> rings;
        for (size_t i = 0; i < n; ++i)
            for (int j = 0; j < seg_; ++j) {
                float th = kTau * float(j) / float(seg_);
                Vector3 dir = normals[i] * std::cos(th) + binormals[i] * std::sin(th);
                rings.push_back(vertex(path[i] + dir * radii[i], dir));
            }
        for (size_t i = 0; i + 1 < n; ++i)
            for (int j = 0; j < seg_; ++j) {
                int jn = (j + 1) % seg_;
                uint32_t a = rings[i * seg_ + j], b = rings[i * seg_ + jn];
                uint32_t d = rings[(i + 1) * seg_ + j], c = rings[(i + 1) * seg_ + jn];
                tri(a, d, c);
                tri(a, c, b);
            }
        // Caps repeat the end ring with the path's direction as the normal, pointing back at the
        // start and onward at the end.
        auto cap = [&](size_t i, bool end) {
            Vector3 nn = end ? tangents[i] : -tangents[i];
            uint32_t centre = vertex(path[i], nn);
            std::vector<uint32_t> ring;
            for (int j = 0; j < seg_; ++j) {
                float th = kTau * float(j) / float(seg_);
                ring.push_back(vertex(
                    path[i] + (normals[i] * std::cos(th) + binormals[i] * std::sin(th)) * radii[i], nn));
            }
            for (int j = 0; j < seg_; ++j) {
                uint32_t a = ring[size_t(j)], b = ring[size_t((j + 1) % seg_)];
                if (end)
                    tri(centre, b, a);
                else
                    tri(centre, a, b);
            }
        };
        if (capStart) cap(0, false);
        if (capEnd) cap(n - 1, true);
    }

    // The rotation taking +Y onto a direction.
    static Quaternion yTo(Vector3 dir) {
        Vector3 a = dir.normalized();
        float c = std::clamp(a.y, -1.0f, 1.0f);
        if (c > 0.99999f) return {};
        if (c < -0.99999f) return {1, 0, 0, 0};
        Vector3 k = Vector3::Cross({0, 1, 0}, a).normalized();
        float half = std::acos(c) * 0.5f, s = std::sin(half);
        return {k.x * s, k.y * s, k.z * s, std::cos(half)};
    }

    // Placed primitives used by the composed shapes.
    void ellipsoidAt(Vector3 centre, Vector3 radii, Quaternion rot = {}) {
        place(centre, rot, radii);
        sphere(1);
        place();
    }
    // A cone from its base centre toward its tip.
    void coneAt(Vector3 base, Vector3 tip, float radius) {
        Vector3 axis = tip - base;
        float h = axis.magnitude();
        // cone() is centred on its height, so it is placed at the middle of the axis.
        place(base + axis * 0.5f, yTo(axis), {1, 1, 1});
        cone(radius, h);
        place();
    }
    void cylinderAt(Vector3 bottom, Vector3 top, float radius) {
        Vector3 axis = top - bottom;
        place(bottom + axis * 0.5f, yTo(axis), {1, 1, 1});
        cylinder(radius, axis.magnitude());
        place();
    }
    void boxAt(Vector3 centre, Vector3 size, Quaternion rot = {}) {
        place(centre, rot, {1, 1, 1});
        box(size);
        place();
    }

    MeshData finish() {
        MeshData m;
        m.vertices = std::move(verts_);
        for (auto& run : runs_) {
            // A style that got no triangles makes no part, so an untouched default run does not
            // shift the others' numbers.
            if (run.indices.empty()) continue;
            MeshPart p;
            p.slot = run.style.slot;
            p.fallbackSlot = run.style.fallbackSlot;
            p.fallbackShade = run.style.shade;
            p.fallbackColor = run.style.color;
            p.firstIndex = uint32_t(m.indices.size());
            p.indexCount = uint32_t(run.indices.size());
            m.indices.insert(m.indices.end(), run.indices.begin(), run.indices.end());
            // parts does not hold this part yet, so its size is this part's number. A vertex used
            // by two runs keeps the later one's.
            for (uint32_t i : run.indices) m.vertices[i].part = float(std::min<size_t>(m.parts.size(), 7));
            m.parts.push_back(p);
        }
        smoothNormals(m.vertices);
        if (!m.vertices.empty()) {
            Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (auto& v : m.vertices) {
                lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
                hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
            }
            m.boundsMin = lo;
            m.boundsMax = hi;
        }
        return m;
    }

  private:
    // Adds up the normals of vertices at the same place and gives each of them the normalised sum:
    // a box corner with normals along X, Y and Z gets about (0.58, 0.58, 0.58) three times over.
    static void smoothNormals(std::vector<MeshVertex>& verts) {
        struct Key {
            long x, y, z;
            bool operator==(const Key&) const = default;
        };
        struct Hash {
            size_t operator()(const Key& k) const {
                return size_t(k.x) * 73856093u ^ size_t(k.y) * 19349663u ^ size_t(k.z) * 83492791u;
            }
        };
        auto key = [](const MeshVertex& v) {
            // Positions are rounded to 1/10000 of a unit, so copies that differ by a rounding
            // error usually still meet under one key.
            return Key{std::lround(v.px * 1e4f), std::lround(v.py * 1e4f), std::lround(v.pz * 1e4f)};
        };
        std::unordered_map<Key, Vector3, Hash> sums;
        for (auto& v : verts) sums[key(v)] += Vector3{v.nx, v.ny, v.nz};
        for (auto& v : verts) {
            Vector3 n = sums[key(v)].normalized();
            // Opposite normals, as on the two sides of a thin sheet, cancel out; each vertex then
            // keeps its own.
            if (n.sqrMagnitude() == 0) n = {v.nx, v.ny, v.nz};
            v.ox = n.x, v.oy = n.y, v.oz = n.z;
        }
    }
    struct Run {
        MeshStyle style;
        std::vector<uint32_t> indices;
    };
    int seg_;
    std::vector<MeshVertex> verts_;
    // Starts with a run in the default style, so triangles added before any style() call have
    // somewhere to go.
    std::vector<Run> runs_{{MeshStyle{}, {}}};
    // An index and not a pointer, because runs_ may move its elements as it grows.
    size_t current_ = 0;
    Vector3 t_{};
    Quaternion r_{};
    Vector3 s_{1, 1, 1};
};

}  // namespace engine::render
