#include "platform/render/MeshLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "platform/math/Mathf.h"

namespace engine::render {

namespace {

constexpr float kTau = 2 * Mathf::PI;

struct Style {
    int slot = 0;
    int fallbackSlot = 0;
    float shade = 1;
    std::optional<Color> color;
    bool operator==(const Style&) const = default;
};

// Accumulates primitives, each placed by a translation, rotation and scale, into per-style index runs.
class Builder {
  public:
    explicit Builder(int segments) : seg_(std::clamp(segments, 6, 64)) {}

    int segments() const { return seg_; }
    void style(Style s) {
        for (size_t i = 0; i < runs_.size(); ++i)
            if (runs_[i].style == s) {
                current_ = i;
                return;
            }
        runs_.push_back({s, {}});
        current_ = runs_.size() - 1;
    }
    void place(Vector3 t = {}, Quaternion r = {}, Vector3 s = {1, 1, 1}) {
        t_ = t;
        r_ = r;
        s_ = s;
    }

    uint32_t vertex(Vector3 p, Vector3 n) {
        Vector3 wp = t_ + r_ * Vector3::Scale(p, s_);
        Vector3 wn = (r_ * Vector3{n.x / s_.x, n.y / s_.y, n.z / s_.z}).normalized();
        verts_.push_back({wp.x, wp.y, wp.z, wn.x, wn.y, wn.z, 0, 0, 0, 0});
        return uint32_t(verts_.size() - 1);
    }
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
                int jn = (j + 1) % seg_;
                uint32_t a = rings[i * seg_ + j], b = rings[i * seg_ + jn];
                uint32_t d = rings[(i + 1) * seg_ + j], c = rings[(i + 1) * seg_ + jn];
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
            if (up)
                tri(centre, b, a);
            else
                tri(centre, a, b);
        }
    }
    void sphere(float r) {
        int rings = std::max(seg_ / 2, 4);
        std::vector<ProfilePoint> prof;
        for (int i = 0; i <= rings; ++i) {
            float phi = -Mathf::PI / 2 + Mathf::PI * float(i) / float(rings);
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
    void cone(float r, float h) {
        float len = std::sqrt(r * r + h * h);
        float nr = h / len, ny = r / len;
        lathe({{r, -h / 2, nr, ny}, {0, h / 2, nr, ny}});
        disc(-h / 2, r, false);
    }
    void capsule(float r, float h) {
        float half = std::max(h / 2 - r, 0.0f);
        int q = std::max(seg_ / 4, 2);
        std::vector<ProfilePoint> prof;
        for (int i = 0; i <= q; ++i) {
            float phi = -Mathf::PI / 2 + Mathf::PI / 2 * float(i) / float(q);
            float c = i == 0 ? 0.0f : std::cos(phi);
            prof.push_back({r * c, -half + r * std::sin(phi), c, std::sin(phi)});
        }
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
        Vector3 ref = std::fabs(tangents[0].z) > 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
        Vector3 nrm = Vector3::Cross(tangents[0], ref).normalized();
        for (size_t i = 0; i < n; ++i) {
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
            if (run.indices.empty()) continue;
            MeshPart p;
            p.slot = run.style.slot;
            p.fallbackSlot = run.style.fallbackSlot;
            p.fallbackShade = run.style.shade;
            p.fallbackColor = run.style.color;
            p.firstIndex = uint32_t(m.indices.size());
            p.indexCount = uint32_t(run.indices.size());
            m.indices.insert(m.indices.end(), run.indices.begin(), run.indices.end());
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
            return Key{std::lround(v.px * 1e4f), std::lround(v.py * 1e4f), std::lround(v.pz * 1e4f)};
        };
        std::unordered_map<Key, Vector3, Hash> sums;
        for (auto& v : verts) sums[key(v)] += Vector3{v.nx, v.ny, v.nz};
        for (auto& v : verts) {
            Vector3 n = sums[key(v)].normalized();
            if (n.sqrMagnitude() == 0) n = {v.nx, v.ny, v.nz};
            v.ox = n.x, v.oy = n.y, v.oz = n.z;
        }
    }
    struct Run {
        Style style;
        std::vector<uint32_t> indices;
    };
    int seg_;
    std::vector<MeshVertex> verts_;
    std::vector<Run> runs_{{Style{}, {}}};
    size_t current_ = 0;
    Vector3 t_{};
    Quaternion r_{};
    Vector3 s_{1, 1, 1};
};

// The parameters a shape understands, with their defaults.
struct ShapeDef {
    std::vector<std::pair<std::string, float>> params;
    std::function<void(Builder&, const ShapeRequest&, const std::function<float(const char*)>&)> build;
};

// A small deterministic generator so a shape looks the same on every run.
struct Lcg {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    }
};

const Color kLeafGreen{0.36f, 0.66f, 0.27f, 1};
const Color kBeakOrange{0.96f, 0.64f, 0.22f, 1};
const Color kEyeDark{0.08f, 0.08f, 0.1f, 1};

// Leafy lumps: a core ellipsoid with blobs around its surface, alternating two material slots.
void crownBlobs(Builder& b, Vector3 centre, Vector3 radii, int blobs, float lumpiness, uint32_t seed,
                int altSlot) {
    Lcg rng{seed * 2654435761u + 1};
    b.style({0});
    b.ellipsoidAt(centre, radii * 0.8f);
    float rmin = std::min({radii.x, radii.y, radii.z});
    for (int i = 0; i < blobs; ++i) {
        float y = 1 - 2 * (float(i) + 0.5f) / float(blobs);
        float rr = std::sqrt(std::max(0.0f, 1 - y * y));
        float th = float(i) * 2.39996f + rng.next() * 0.8f;
        Vector3 dir{rr * std::cos(th), y * 0.85f, rr * std::sin(th)};
        Vector3 p = centre + Vector3::Scale(dir, radii * 0.72f);
        float r = rmin * lumpiness * (0.8f + 0.4f * rng.next());
        b.style(i % 2 == 1 ? Style{altSlot, 0, 0.86f} : Style{0});
        b.ellipsoidAt(p, {r, r * 0.9f, r});
    }
    b.style({0});
}

const std::map<std::string, ShapeDef>& shapes() {
    static const std::map<std::string, ShapeDef> defs = {
        {"box", {{}, [](Builder& b, const ShapeRequest& r, auto&) { b.box(r.size); }}},
        {"sphere",
         {{},
          [](Builder& b, const ShapeRequest& r, auto&) {
              b.place({}, {}, r.size * 0.5f);
              b.sphere(1);
          }}},
        {"cylinder",
         {{},
          [](Builder& b, const ShapeRequest& r, auto&) {
              b.place({}, {}, {r.size.x * 0.5f, r.size.y, r.size.z * 0.5f});
              b.cylinder(1, 1);
          }}},
        {"cone",
         {{},
          [](Builder& b, const ShapeRequest& r, auto&) {
              b.place({}, {}, {r.size.x * 0.5f, r.size.y, r.size.z * 0.5f});
              b.cone(1, 1);
          }}},
        {"capsule",
         {{},
          [](Builder& b, const ShapeRequest& r, auto&) {
              float rad = r.size.x * 0.5f;
              b.place({}, {}, {1, 1, r.size.x > 0 ? r.size.z / r.size.x : 1});
              b.capsule(rad, r.size.y);
          }}},
        {"trunk",
         {{{"topScale", 0.55f}, {"bend", 0.12f}, {"flare", 0.35f}},
          [](Builder& b, const ShapeRequest& r, auto& p) {
              const int k = 9;
              std::vector<Vector3> path;
              std::vector<float> radii;
              float h = r.size.y, base = r.size.x * 0.5f;
              for (int i = 0; i < k; ++i) {
                  float t = float(i) / float(k - 1);
                  path.push_back({p("bend") * h * t * t, h * t, 0});
                  float flare = 1 + p("flare") * std::pow(1 - t, 4.0f);
                  radii.push_back(base * Mathf::LerpUnclamped(1, p("topScale"), t) * flare);
              }
              b.place({}, {}, {1, 1, r.size.x > 0 ? r.size.z / r.size.x : 1});
              b.tube(path, radii, true, true);
          }}},
        {"branch",
         {{{"tipScale", 0.45f}, {"droop", 0.06f}, {"twigs", 2}, {"leaves", 1}, {"leafSize", 0.12f}},
          [](Builder& b, const ShapeRequest& r, auto& p) {
              float len = r.size.x, base = r.size.y * 0.5f;
              const int k = 7;
              std::vector<Vector3> path;
              std::vector<float> radii;
              for (int i = 0; i < k; ++i) {
                  float t = float(i) / float(k - 1);
                  path.push_back({len * t, -p("droop") * len * t * t, 0});
                  radii.push_back(base * Mathf::LerpUnclamped(1, p("tipScale"), t));
              }
              b.tube(path, radii, true, true);
              bool leaves = p("leaves") > 0;
              float leaf = p("leafSize") * len;
              auto leafCluster = [&](Vector3 at, uint32_t seed) {
                  b.style({1, 0, 1, kLeafGreen});
                  Lcg rng{seed};
                  for (int i = 0; i < 3; ++i) {
                      Vector3 off{(rng.next() - 0.5f) * leaf, (rng.next() - 0.2f) * leaf * 0.8f,
                                  (rng.next() - 0.5f) * leaf};
                      b.ellipsoidAt(at + off, {leaf * 0.6f, leaf * 0.45f, leaf * 0.6f});
                  }
                  b.style({0});
              };
              int twigs = std::clamp(int(p("twigs")), 0, 8);
              for (int i = 0; i < twigs; ++i) {
                  float t = (float(i) + 1) / float(twigs + 1);
                  Vector3 from{len * t, -p("droop") * len * t * t, 0};
                  float side = i % 2 == 0 ? 1.0f : -1.0f;
                  Vector3 to = from + Vector3{0.12f * len, 0.12f * len, side * 0.06f * len};
                  float rt = base * Mathf::LerpUnclamped(1, p("tipScale"), t) * 0.4f;
                  b.tube({from, (from + to) * 0.5f, to}, {rt, rt * 0.8f, rt * 0.6f}, false, true);
                  if (leaves) leafCluster(to, uint32_t(i) + 11);
              }
              if (leaves) leafCluster(path.back(), 7);
          }}},
        {"crown",
         {{{"blobs", 8}, {"seed", 1}, {"lumpiness", 0.45f}},
          [](Builder& b, const ShapeRequest& r, auto& p) {
              crownBlobs(b, {}, r.size * 0.5f, std::clamp(int(p("blobs")), 0, 40), p("lumpiness"),
                         uint32_t(std::max(0.0f, p("seed"))), 1);
          }}},
        {"bird",
         {{{"bodyLength", 1},
           {"bodyWidth", 1},
           {"bodyHeight", 1},
           {"head", 1},
           {"beak", 0.16f},
           {"beakWidth", 1},
           {"crest", 0},
           {"tail", 0.4f},
           {"tailUp", 0.35f},
           {"tailWidth", 1},
           {"wings", 1},
           {"belly", 1}},
          [](Builder& b, const ShapeRequest& r, auto& p) {
              const float bl = p("bodyLength"), bw = p("bodyWidth"), bh = p("bodyHeight"), hs = p("head");
              const float legH = 0.16f;
              Vector3 body{0, legH + 0.3f * bh, 0};
              Vector3 bodyR{0.28f * bw, 0.3f * bh, 0.36f * bl};
              b.style({0});
              b.ellipsoidAt(body, bodyR, Quaternion::LookRotation({0, 0.27f, 1}));
              if (p("belly") > 0)
                  b.ellipsoidAt(body + Vector3{0, -0.06f * bh, 0.1f * bl},
                                Vector3::Scale(bodyR, {0.82f, 0.78f, 0.8f}));
              float headR = 0.2f * hs;
              Vector3 head = body + Vector3{0, 0.26f * bh + headR * 0.5f, 0.2f * bl};
              b.ellipsoidAt(head, {headR, headR, headR});

              b.style({2, 0, 1, kEyeDark});
              for (float sx : {-1.0f, 1.0f}) {
                  Vector3 dir = Vector3{sx * 0.6f, 0.28f, 0.75f}.normalized();
                  float er = 0.045f * hs;
                  b.ellipsoidAt(head + dir * (headR * 0.92f), {er, er, er});
              }

              b.style({1, 0, 1, kBeakOrange});
              Vector3 beakBase = head + Vector3{0, -0.03f * hs, headR * 0.8f};
              b.coneAt(beakBase, beakBase + Vector3{0, -0.02f, 0.02f + p("beak")},
                       0.065f * hs * p("beakWidth"));
              for (float sx : {-1.0f, 1.0f}) {
                  b.cylinderAt({sx * 0.09f * bw, 0.01f, 0.02f}, {sx * 0.09f * bw, legH + 0.08f, 0.02f},
                               0.022f);
                  b.boxAt({sx * 0.09f * bw, 0.01f, 0.05f}, {0.06f, 0.02f, 0.14f});
              }

              b.style({3, 0, 0.8f});
              if (p("crest") > 0) {
                  Vector3 top = head + Vector3{0, headR * 0.85f, -headR * 0.1f};
                  const float lens[] = {1.0f, 0.8f, 0.6f};
                  for (int i = 0; i < 3; ++i) {
                      Vector3 base = top + Vector3{0, -0.02f * float(i), -0.06f * float(i) * hs};
                      Vector3 dir = Vector3{0, 1, -0.35f - 0.3f * float(i)}.normalized();
                      b.coneAt(base, base + dir * (p("crest") * lens[i]), 0.04f * hs);
                  }
              }
              if (p("tail") > 0) {
                  Vector3 dir = Vector3{0, p("tailUp"), -1}.normalized();
                  Vector3 root = body + Vector3{0, 0.02f, -bodyR.z * 0.8f};
                  b.ellipsoidAt(root + dir * (p("tail") * 0.5f),
                                {0.13f * bw * p("tailWidth"), 0.035f, p("tail") * 0.5f},
                                Quaternion::LookRotation(dir));
              }
              if (p("wings") > 0) {
                  float w = p("wings");
                  for (float sx : {-1.0f, 1.0f})
                      b.ellipsoidAt(body + Vector3{sx * bodyR.x * 0.9f, 0.04f, -0.05f},
                                    {0.06f, 0.19f * bh * w, 0.3f * bl * w},
                                    Quaternion::LookRotation({0, 0.3f, 1}));
              }
          }}},
    };
    return defs;
}

}  // namespace

std::optional<MeshData> MeshLibrary::build(const ShapeRequest& req, std::string& error) {
    auto it = shapes().find(req.shape);
    if (it == shapes().end()) {
        error = "unknown shape \"" + req.shape + "\"";
        return std::nullopt;
    }
    const ShapeDef& def = it->second;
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
    auto param = [&](const char* name) {
        if (auto p = req.params.find(name); p != req.params.end()) return p->second;
        for (auto& p : def.params)
            if (p.first == name) return p.second;
        return 0.0f;
    };
    Builder b(req.segments);
    def.build(b, req, param);
    return b.finish();
}

std::vector<std::string> MeshLibrary::shapeNames() {
    std::vector<std::string> out;
    for (auto& [name, def] : shapes()) out.push_back(name);
    return out;
}

std::vector<std::string> MeshLibrary::paramNames(const std::string& shape) {
    std::vector<std::string> out;
    if (auto it = shapes().find(shape); it != shapes().end())
        for (auto& p : it->second.params) out.push_back(p.first);
    return out;
}

}  // namespace engine::render
