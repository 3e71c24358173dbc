#pragma once
// One engine-wide generator. Seeded from the system unless a seed is given.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void seed(uint64_t s) { gen().seed(s); }
    static void seedFromSystem() { gen().seed(std::random_device{}()); }
    // Uniform integer in [min, maxExclusive); an empty range gives min.
    static int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        uint64_t span = uint64_t(int64_t(maxExclusive) - min);
        return int(int64_t(min) + int64_t(draw(span)));
    }
    // Uniform float in [min, max].
    static float Range(float min, float max) {
        float t = float(gen()() >> 40) / float(1 << 24);
        return min + (max - min) * t;
    }
    static float value() { return Range(0.0f, 1.0f); }

  private:
    static std::mt19937_64& gen() {
        static std::mt19937_64 g{std::random_device{}()};
        return g;
    }
    // Unbiased draw in [0, span) by rejection, identical on every platform.
    static uint64_t draw(uint64_t span) {
        uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        uint64_t r;
        do r = gen()();
        while (r >= limit);
        return r % span;
    }
};

}  // namespace engine
