/*
 * Maps a player record from JSON and finds the player's flag image. A field read directly through
 * the reader can fail the record; one read through readUnreadField cannot.
 */
#include "server/User.h"

#include <filesystem>

#include "platform/core/Config.h"
#include "server/unreadField.h"

engine::Sprite User::GetCountrySprite() const {
    if (Country.size() < 2 || Country.size() > 3) return {};
    std::string code;
    // Folds to upper case before the range check: "us" gives flags/US.png, while "u1" or any
    // non-ASCII byte gives no sprite.
    for (char c : Country) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return {};
        code += c;
    }
    std::string path = "flags/" + code + ".png";
    // With an error code, a failed lookup counts as a missing file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(engine::Config::assetsDir() + "/sprites/" + path, ec)) return {};
    return engine::Sprite(path);
}

void User::mapJson(engine::JsonReader& r) {
    using R = engine::JsonReader;
    r.text("_id", Id);
    readUnreadField(r, &R::text, "deviceID", DeviceId);
    readUnreadField(r, &R::text, "deviceLang", DeviceLang);
    r.text("username", Username);
    readUnreadField(r, &R::date, "created_date", CreatedDate);
    readUnreadField(r, &R::text, "userPlatform", UserPlatform);
    r.text("rankedScore", RankedScore);
    readUnreadField(r, &R::integer, "__v", V);
    r.text("country", Country);
}
