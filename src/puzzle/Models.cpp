/*
 * Registers four procedural shapes, trunk, branch, crown and bird, with MeshLibrary, each as a
 * table of default parameters and a function that builds the mesh. The builders compute a few
 * guide points and radii, then lay tubes, ellipsoids and cones along them. Style and detail stay
 * set on the MeshBuilder until changed, so the order of calls decides how a part looks. Random
 * variation comes from fixed or given seeds, which keeps the shapes repeatable.
 */
#include "puzzle/Models.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshLibrary.h"

using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using engine::render::MeshBuilder;
using engine::render::MeshLibrary;
using engine::render::MeshStyle;
using engine::render::ShapeRequest;
namespace Mathf = engine::Mathf;

namespace {

// A small deterministic generator so a shape looks the same on every run.
struct Lcg {
    uint32_t s;
    // The state wraps at 32 bits by unsigned arithmetic. Dropping the low 8 bits leaves 24, which
    // a float holds exactly, so the result is at least 0 and always below 1.
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    }
};

const Color kLeafGreen{0.36f, 0.66f, 0.27f, 1};
const Color kBeakOrange{0.96f, 0.64f, 0.22f, 1};
const Color kEyeDark{0.08f, 0.08f, 0.1f, 1};

// Leafy lumps: a core ellipsoid with blobs around its surface, alternating two material slots.
void crownBlobs(MeshBuilder& b, Vector3 centre, Vector3 radii, int blobs, float lumpiness, uint32_t seed,
                int altSlot) {
    // The multiplication sets neighbouring seeds far apart, and the added 1 gives seed 0 a nonzero
    // start.
    Lcg rng{seed * 2654435761u + 1};
    b.style({0});
    b.ellipsoidAt(centre, radii * 0.8f);
    float rmin = std::min({radii.x, radii.y, radii.z});
    for (int i = 0; i < blobs; ++i) {
        // Heights are spaced evenly between the poles without touching them: 8 blobs run from
        // 0.875 down to -0.875 in steps of 0.25.
        float y = 1 - 2 * (float(i) + 0.5f) / float(blobs);
        float rr = std::sqrt(std::max(0.0f, 1 - y * y));
        // Each blob sits about 137.5 degrees further round than the last, plus some jitter, so
        // blobs next to each other in height land on different sides. This draw comes before the
        // one for the radius; swapping them would change existing crowns.
        float th = float(i) * 2.39996f + rng.next() * 0.8f;
        Vector3 dir{rr * std::cos(th), y * 0.85f, rr * std::sin(th)};
        Vector3 p = centre + Vector3::Scale(dir, radii * 0.72f);
        // Based on the smallest radius so that blobs do not swell out of a flat crown. With rmin 1
        // and lumpiness 0.45 they measure 0.36 to 0.54.
        float r = rmin * lumpiness * (0.8f + 0.4f * rng.next());
        b.style(i % 2 == 1 ? MeshStyle{altSlot, 0, 0.86f} : MeshStyle{0});
        b.ellipsoidAt(p, {r, r * 0.9f, r});
    }
    b.style({0});
}

}  // namespace

void registerPuzzleModels() {
    MeshLibrary::addShape("trunk", {{"topScale", 0.55f}, {"bend", 0.12f}, {"flare", 0.35f}},
                          [](MeshBuilder& b, const ShapeRequest& r, const auto& p) {
                              const int k = 9;
                              std::vector<Vector3> path;
                              std::vector<float> radii;
                              float h = r.size.y, base = r.size.x * 0.5f;
                              for (int i = 0; i < k; ++i) {
                                  float t = float(i) / float(k - 1);
                                  // The sideways shift grows with the square of the height, so the
                                  // foot stands upright: a trunk 10 high with bend 0.12 leans 0.3
                                  // halfway up and 1.2 at the top.
                                  path.push_back({p("bend") * h * t * t, h * t, 0});
                                  // The fourth power keeps the widening near the ground: 35
                                  // percent at the foot, about 2 percent at half height.
                                  float flare = 1 + p("flare") * std::pow(1 - t, 4.0f);
                                  radii.push_back(base * Mathf::LerpUnclamped(1, p("topScale"), t) * flare);
                              }
                              // The path has no depth of its own, so scaling z just makes the
                              // cross-section oval. A width of 0 keeps the scale at 1 instead of
                              // dividing by it.
                              b.place({}, {}, {1, 1, r.size.x > 0 ? r.size.z / r.size.x : 1});
                              b.tube(path, radii, true, true);
                          });
    MeshLibrary::addShape(
        "branch", {{"tipScale", 0.45f}, {"droop", 0.06f}, {"twigs", 2}, {"leaves", 1}, {"leafSize", 0.12f}},
        [](MeshBuilder& b, const ShapeRequest& r, const auto& p) {
            // The branch grows along x from the origin; size.y is its thickness at the root, and
            // size.z is not used.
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
            // A few pixels across on a phone: as round with fewer segments.
            auto leafCluster = [&](Vector3 at, uint32_t seed) {
                b.style({1, 0, 1, kLeafGreen});
                b.detail(0.7f);
                Lcg rng{seed};
                for (int i = 0; i < 3; ++i) {
                    // Braces evaluate left to right, so the draws go to x, y and z in a fixed
                    // order. The 0.2 lifts the cluster: y runs from -0.16 to 0.64 of a leaf, while
                    // x and z are centred.
                    Vector3 off{(rng.next() - 0.5f) * leaf, (rng.next() - 0.2f) * leaf * 0.8f,
                                (rng.next() - 0.5f) * leaf};
                    b.ellipsoidAt(at + off, {leaf * 0.6f, leaf * 0.45f, leaf * 0.6f});
                }
                // Restores the bark settings, since the next twig is drawn straight after its
                // neighbour's leaves.
                b.detail(1);
                b.style({0});
            };
            int twigs = std::clamp(int(p("twigs")), 0, 8);
            for (int i = 0; i < twigs; ++i) {
                // Spreads twigs between root and tip without using either end: two twigs sit at
                // one and two thirds.
                float t = (float(i) + 1) / float(twigs + 1);
                // Repeats the curve of the main path, so that the twig starts on the drooping
                // axis.
                Vector3 from{len * t, -p("droop") * len * t * t, 0};
                float side = i % 2 == 0 ? 1.0f : -1.0f;
                Vector3 to = from + Vector3{0.12f * len, 0.12f * len, side * 0.06f * len};
                float rt = base * Mathf::LerpUnclamped(1, p("tipScale"), t) * 0.4f;
                b.tube({from, (from + to) * 0.5f, to}, {rt, rt * 0.8f, rt * 0.6f}, false, true);
                if (leaves) leafCluster(to, uint32_t(i) + 11);
            }
            if (leaves) leafCluster(path.back(), 7);
        });
    MeshLibrary::addShape("crown", {{"blobs", 8}, {"seed", 1}, {"lumpiness", 0.45f}},
                          [](MeshBuilder& b, const ShapeRequest& r, const auto& p) {
                              // Zero blobs leaves the bare core. A negative seed is raised to 0
                              // first, because converting a negative float to unsigned is
                              // undefined.
                              crownBlobs(b, {}, r.size * 0.5f, std::clamp(int(p("blobs")), 0, 40),
                                         p("lumpiness"), uint32_t(std::max(0.0f, p("seed"))), 1);
                          });
    MeshLibrary::addShape(
        "bird",
        {{"bodyLength", 1},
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
        [](MeshBuilder& b, const ShapeRequest& r, const auto& p) {
            const float bl = p("bodyLength"), bw = p("bodyWidth"), bh = p("bodyHeight"), hs = p("head");
            const float legH = 0.16f;
            // Raising the centre by the body's own half height keeps its underside near the top of
            // the legs, whatever bodyHeight is. The head, tail and wings are placed from this
            // point and move with it.
            Vector3 body{0, legH + 0.3f * bh, 0};
            Vector3 bodyR{0.28f * bw, 0.3f * bh, 0.36f * bl};
            // Body and head set the silhouette and keep the full roundness; the parts inside it or
            // only a few pixels across take fewer segments.
            b.style({0});
            b.ellipsoidAt(body, bodyR, Quaternion::LookRotation({0, 0.27f, 1}));
            b.detail(0.7f);
            // A switch, not a size. At default proportions the belly reaches 0.388 forward against
            // the body's 0.36, so it shows at the chest.
            if (p("belly") > 0)
                b.ellipsoidAt(body + Vector3{0, -0.06f * bh, 0.1f * bl},
                              Vector3::Scale(bodyR, {0.82f, 0.78f, 0.8f}));
            float headR = 0.2f * hs;
            Vector3 head = body + Vector3{0, 0.26f * bh + headR * 0.5f, 0.2f * bl};
            b.detail(1);
            b.ellipsoidAt(head, {headR, headR, headR});
            b.detail(0);

            b.style({2, 0, 1, kEyeDark});
            for (float sx : {-1.0f, 1.0f}) {
                Vector3 dir = Vector3{sx * 0.6f, 0.28f, 0.75f}.normalized();
                float er = 0.045f * hs;
                // The eye's centre lies just under the head's surface, so part of it stands out:
                // 0.184 plus 0.045 against a head radius of 0.2.
                b.ellipsoidAt(head + dir * (headR * 0.92f), {er, er, er});
            }

            b.style({1, 0, 1, kBeakOrange});
            b.detail(0.6f);
            Vector3 beakBase = head + Vector3{0, -0.03f * hs, headR * 0.8f};
            // The fixed 0.02 keeps the cone from losing its length when beak is 0.
            b.coneAt(beakBase, beakBase + Vector3{0, -0.02f, 0.02f + p("beak")},
                     0.065f * hs * p("beakWidth"));
            b.detail(0);
            for (float sx : {-1.0f, 1.0f}) {
                // The leg runs 0.08 past legH into the body, which hides the joint.
                b.cylinderAt({sx * 0.09f * bw, 0.01f, 0.02f}, {sx * 0.09f * bw, legH + 0.08f, 0.02f}, 0.022f);
                b.boxAt({sx * 0.09f * bw, 0.01f, 0.05f}, {0.06f, 0.02f, 0.14f});
            }

            b.style({3, 0, 0.8f});
            if (p("crest") > 0) {
                Vector3 top = head + Vector3{0, headR * 0.85f, -headR * 0.1f};
                const float lens[] = {1.0f, 0.8f, 0.6f};
                // From front to back the three feathers get shorter and lean further backwards.
                for (int i = 0; i < 3; ++i) {
                    Vector3 base = top + Vector3{0, -0.02f * float(i), -0.06f * float(i) * hs};
                    Vector3 dir = Vector3{0, 1, -0.35f - 0.3f * float(i)}.normalized();
                    b.coneAt(base, base + dir * (p("crest") * lens[i]), 0.04f * hs);
                }
            }
            b.detail(0.7f);
            if (p("tail") > 0) {
                Vector3 dir = Vector3{0, p("tailUp"), -1}.normalized();
                Vector3 root = body + Vector3{0, 0.02f, -bodyR.z * 0.8f};
                // Centre and half length are both half of tail, so the feather reaches from the
                // root to the full length: 0.4 gives 0.2 and 0.2. The root lies inside the body,
                // leaving no gap.
                b.ellipsoidAt(root + dir * (p("tail") * 0.5f),
                              {0.13f * bw * p("tailWidth"), 0.035f, p("tail") * 0.5f},
                              Quaternion::LookRotation(dir));
            }
            if (p("wings") > 0) {
                // The factor scales the wing's height and length; its thickness stays at 0.06.
                float w = p("wings");
                for (float sx : {-1.0f, 1.0f})
                    b.ellipsoidAt(body + Vector3{sx * bodyR.x * 0.9f, 0.04f, -0.05f},
                                  {0.06f, 0.19f * bh * w, 0.3f * bl * w},
                                  Quaternion::LookRotation({0, 0.3f, 1}));
            }
        });
}
