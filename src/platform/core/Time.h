#pragma once
// Frame time of the engine: scaled and unscaled, set by the frame loop.
namespace engine {

struct Time {
    static inline float deltaTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float time = 0;  // scaled seconds since start
    static inline float unscaledTime = 0;
    // The same clocks at full precision; waits compare against these so that a wait of n frames'
    // length on a fixed frame time ends after exactly n frames.
    static inline double timeAsDouble = 0;
    static inline double unscaledTimeAsDouble = 0;
    static inline float timeScale = 1;
    static inline long frameCount = 0;
    // Fixed physics step in scaled seconds.
    static inline float fixedDeltaTime = 0.02f;
};

struct Application {
    // Frame-rate cap of the front end; 30 unless the game asks otherwise.
    static inline int targetFrameRate = 30;
    static inline bool isHeadless = true;
    static const char* platform() { return "Linux"; }
};

struct Screen {
    static inline int width = 540;
    static inline int height = 1170;
};

}  // namespace engine
