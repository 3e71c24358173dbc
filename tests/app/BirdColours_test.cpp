// The nine kinds of bird of level 30's board, rendered as the game shows them by day, at night and in a
// storm, must stay apart in colour: the kinds' mean colours, sampled at each bird's body, differ by a
// clear perceptual distance (CIEDE2000) from every other kind's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "app/HeadlessDriver.h"
#include "platform/core/Config.h"
#include "platform/core/Scene.h"
#include "platform/math/Camera.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Renderer.h"
#include "puzzle/Bird.h"
#include "support/OffscreenGl.h"

namespace fs = std::filesystem;

namespace {

struct Lab {
    double L = 0, a = 0, b = 0;
};

// Undoes the sRGB transfer curve for a channel in 0 to 1; near black it is a straight line, above
// 0.04045 a power curve.
double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Reads three bytes, so a pixel's alpha is ignored. Dividing x and z by the D65 white point makes
// pure white come out at about L 100 with a and b near 0.
Lab toLab(const uint8_t* rgb) {
    double r = linear(rgb[0] / 255.0), g = linear(rgb[1] / 255.0), b = linear(rgb[2] / 255.0);
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deg(double rad) {
    return rad * 180 / M_PI;
}
double rad(double d) {
    return d * M_PI / 180;
}

// CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double deltaE2000(Lab p, Lab q) {
    double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cm = (c1 + c2) / 2;
    // Stretches a for dull colours: near grey g approaches 0.5, and well above a chroma of 25 it
    // falls towards 0.
    double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    double a1 = p.a * (1 + g), a2 = q.a * (1 + g);
    double C1 = std::hypot(a1, p.b), C2 = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        // Grey has no hue and reports 0; otherwise negative angles wrap, so -90 becomes 270.
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dL = q.L - p.L, dC = C2 - C1, dh = 0;
    if (C1 * C2 != 0) {
        // Takes the short way round the circle: from 350 to 10 the raw -340 becomes 20.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(C1 * C2) * std::sin(rad(dh / 2));
    double Lm = (p.L + q.L) / 2, Cm = (C1 + C2) / 2, hm = h1 + h2;
    // The mean hue must also lie on the short arc: 350 and 10 give (360 - 360) / 2 = 0, not 180.
    // If either colour is grey the plain sum stands, which is simply the other one's hue.
    if (C1 * C2 != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
               0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    // Peaks at 30 for a mean hue of 275, in the blues, and is down to about 11 at 250 or 300, so
    // rt hardly matters far from there.
    double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    double rc = 2 * std::sqrt(std::pow(Cm, 7) / (std::pow(Cm, 7) + std::pow(25.0, 7)));
    double sl = 1 + 0.015 * std::pow(Lm - 50, 2) / std::sqrt(20 + std::pow(Lm - 50, 2));
    double sc = 1 + 0.045 * Cm, sh = 1 + 0.015 * Cm * t;
    double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

}  // namespace

// Reference pairs from Sharma, Wu and Dalal's test data.
TEST(DeltaE2000, MatchesPublishedPairs) {
    // The first two pairs are blues near hue 270, where the rotation term counts; the third has
    // hues of 0 and about 332, so it takes the wrap-around branches.
    struct Case {
        Lab p, q;
        double expected;
    } cases[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                 {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                 {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373}};
    for (auto& c : cases) EXPECT_NEAR(deltaE2000(c.p, c.q), c.expected, 1e-3);
}

TEST(BirdColours, EveryKindStandsApartByDayAtNightAndInAStorm) {
    if (!testsupport::haveOffscreenGl()) GTEST_SKIP() << "no OpenGL here";
    // Day and storm at 540 by 1170 differ only in the seed, so the seed is what brings the storm;
    // a change to the game's random draws calls for new seeds.
    struct Case {
        const char* name;
        uint64_t seed;
        const char* time;
        int w, h;
    } cases[] = {{"day", 1, "12:30", 540, 1170},
                 {"night", 4, "22:00", 540, 1170},
                 {"storm", 16, "12:30", 540, 1170},
                 {"night", 4, "22:00", 1080, 2340},
                 {"storm", 16, "12:30", 768, 1024}};
    auto renderer = engine::render::createOffscreenRenderer();
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        // Kept outside the inner block, so the samples outlive the session, which is gone before
        // the next case starts its own.
        std::map<std::string, std::vector<Lab>> samples;
        {
            GameSession session;
            Options o;
            o.headless = true;
            o.width = c.w;
            o.height = c.h;
            o.seed = c.seed;
            // The process id keeps parallel runs out of each other's data, and the wipe below
            // leaves storeSets as the only stored progress.
            o.dataDir = (fs::temp_directory_path() / ("bird_colours_" + std::to_string(::getpid()))).string();
            fs::remove_all(o.dataDir);
            o.storeSets = {"userName=Ann", "userID=u1", "activeLevel=30"};
            o.configSets = {std::string("deviceTime=") + c.time};
            ASSERT_EQ(session.start(o), "");
            ASSERT_EQ(HeadlessDriver(session).runSteps(
                          nlohmann::json::parse(
                              R"([{"frames": 10}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 4}])"),
                          ""),
                      "");
            ASSERT_EQ(renderer->renderFrame(session.scene(), c.w, c.h), "");
            std::vector<uint8_t> px;
            int w = 0, h = 0;
            ASSERT_EQ(renderer->readPixels(px, w, h), "");
            const engine::Camera* cam = engine::Camera::main();
            ASSERT_TRUE(cam);
            session.scene().visit([&](engine::GameObject& o) {
                auto* bird = o.GetComponent<Bird>();
                if (!bird || !o.activeInHierarchy() || o.transform().childCount() == 0) return true;
                // The middle of the body, a little under half the model's height.
                engine::Vector3 body = o.transform().GetChild(0)->TransformPoint({0, 0.42f, 0});
                engine::Vector3 s = cam->WorldToScreenPoint(body);
                // Screen y counts up from the bottom while pixel rows count down from the top:
                // with h = 1170, y 0 is row 1169.
                int x = int(s.x), y = h - 1 - int(s.y);
                // A margin of three keeps the five-by-five patch below inside the buffer; at x = 3
                // it covers columns 1 to 5.
                if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) return true;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        samples[bird->m_name].push_back(
                            toLab(&px[(size_t(y + dy) * size_t(w) + size_t(x + dx)) * 4]));
                return true;
            });
            fs::remove_all(o.dataDir);
        }
        // Checked first, because a kind with no sampled bird would be missing from the map and
        // silently escape the comparison.
        ASSERT_EQ(samples.size(), 9u) << "level 30 has nine kinds";
        std::map<std::string, Lab> mean;
        for (auto& [kind, labs] : samples) {
            Lab m;
            for (auto& l : labs) m = {m.L + l.L, m.a + l.a, m.b + l.b};
            double n = double(labs.size());
            mean[kind] = {m.L / n, m.a / n, m.b / n};
        }
        // Starting j after i compares each pair once: 36 pairs for nine kinds.
        for (auto i = mean.begin(); i != mean.end(); ++i)
            for (auto j = std::next(i); j != mean.end(); ++j) {
                double d = deltaE2000(i->second, j->second);
                EXPECT_GE(d, 14.0) << i->first << " and " << j->first << " are too close";
            }
    }
}
