#pragma once
// Stand-in for the phone's device services: identity, language, platform, vibration and opening links.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/math/Vector.h"

namespace engine {

class Device {
  public:
    // A random UUID (version 4) made on first use and kept in the data directory as "device_id"; never
    // derived from the machine. A damaged file is set aside as "device_id.corrupt" and a new id made.
    static std::string uniqueIdentifier();

    // The system language by its English name ("English", "German"), from LC_ALL, LC_MESSAGES or LANG;
    // "English" when none is set or the language is not known.
    static std::string systemLanguage();
    // The language of one locale text such as "de_DE.UTF-8"; "English" when not known.
    static std::string languageOfLocale(std::string_view locale);

    static std::string platformName();

    // One short vibration. It is logged; in the desktop window the view shakes briefly instead.
    static void vibrate();
    // The view's shake offset in screen pixels for this frame, zero once a shake has died down and
    // always zero in headless runs. The renderer adds it to the camera.
    static Vector2 viewShake();

    // Opens an http or https link in the desktop's browser through xdg-open (no shell between). Other
    // links are refused with a logged error; headless runs only log. True when the link was handed on.
    static bool openURL(const std::string& url);
    // Why a link may not be opened, or "" when it may.
    static std::string checkLink(std::string_view url);
    // Starts xdg-open with the link as its one argument; the process id, or -1 with a logged error.
    static pid_t startOpener(const std::string& url);
};

}  // namespace engine
