/*
 * Turns the command line into an Options value or a message about the first argument that is
 * wrong. parseOptions() walks the arguments once, starting from the defaults in the struct, and
 * checks ranges as it goes, so later code can use the numbers as they are. A repeated option
 * overwrites the earlier value, except --store and --set, which collect theirs in order. Nothing
 * is printed or applied here.
 */
#include "app/Options.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

// The defaults quoted here are written out by hand and have to be changed together with those in
// Options.
const char* usageText() {
    return "usage: game [options]\n"
           "  --headless            run without a window (the test driver)\n"
           "  --script FILE         headless: run the JSON script of steps, then exit\n"
           "  --frames N            headless without a script: run N frames, then exit\n"
           "  --dt SECONDS          headless frame time on the virtual clock (default 1/30)\n"
           "  --screen WxH          screen size in pixels (default 540x1170)\n"
           "  --seed N              seed the random generator (default: from the system)\n"
           "  --data-dir DIR        where saves, logs and caches go (default: XDG data home)\n"
           "  --assets DIR          the assets folder (default: the one the game was built with)\n"
           "  --store KEY=VALUE     write an integer or text into the store before the scene loads\n"
           "  --set key=value       override a setting of assets/config.json\n"
           "  --help                this text\n";
}

namespace {
// The number must fill the text: "12" passes, "12px" does not. strtoll reports overflow only
// through errno, hence the reset before the call. It also takes a sign, so callers check the range
// themselves.
bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}
// dump() in its default strict mode throws type_error on invalid UTF-8, which makes it the test.
// Store values end up in state dumps, where such text would throw in the same way.
bool isUtf8(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}
}  // namespace

std::variant<Options, std::string> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value so that it is not read as an option next. Whatever follows is
        // taken, even if it starts with "--".
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on, so a mistake further along still returns its message.
            o.help = true;
        } else if (a == "--script") {
            if (!value(o.script)) return "--script needs a file";
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return "--data-dir needs a folder";
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return "--assets needs a folder";
        } else if (a == "--frames") {
            // Set by parseInt() before the range test reads it; the order of the conditions below
            // matters.
            long long n;
            if (!value(v) || !parseInt(v, n) || n < 0) return "--frames needs a whole number of frames";
            o.frames = long(n);
        } else if (a == "--seed") {
            long long n;
            if (!value(v) || !parseInt(v, n) || n < 0) return "--seed needs a non-negative whole number";
            // Parsed as signed, so the largest seed is 9223372036854775807.
            o.seed = uint64_t(n);
        } else if (a == "--dt") {
            if (!value(v)) return "--dt needs seconds";
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            // Written as a negated range so that "nan", which strtod accepts, is refused too; an
            // empty value reads as 0 and fails as well.
            if (!end || *end || !(d > 0 && d <= 1)) return "--dt needs seconds between 0 and 1";
            o.dt = d;
        } else if (a == "--screen") {
            if (!value(v)) return "--screen needs WxH";
            // Splits at the first 'x': "540x1170" gives 540 and 1170, while "540x11x7" fails
            // because "11x7" is no number.
            auto x = v.find('x');
            long long w, h;
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192)
                return "--screen needs WxH, each between 64 and 8192 pixels";
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--store") {
            // The key must not be empty, but the value may be: "A=" passes.
            if (!value(v) || v.find('=') == std::string::npos || v[0] == '=')
                return "--store needs KEY=VALUE";
            if (!isUtf8(v)) return "--store needs KEY=VALUE in UTF-8 text";
            o.storeSets.push_back(v);
        } else if (a == "--set") {
            if (!value(v) || v.find('=') == std::string::npos || v[0] == '=') return "--set needs key=value";
            o.configSets.push_back(v);
        } else {
            return "unknown option " + a;
        }
    }
    return o;
}
