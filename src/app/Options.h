#pragma once
// Command-line options of the game, for the desktop window and the headless driver alike.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct Options {
    bool headless = false;
    std::string dataDir;    // empty: XDG data home
    std::string assetsDir;  // empty: the build's assets folder
    std::optional<uint64_t> seed;
    int width = 540;
    int height = 1170;
    double dt = 1.0 / 30.0;
    std::string script;
    long frames = -1;                    // headless without a script: run this many frames (-1: until closed)
    std::vector<std::string> storeSets;  // KEY=VALUE written to the store before the scene loads
    std::vector<std::string> configSets;  // key=value settings overrides
    bool help = false;
};

// Options, or a message saying what is wrong with the command line.
std::variant<Options, std::string> parseOptions(int argc, char** argv);
const char* usageText();
