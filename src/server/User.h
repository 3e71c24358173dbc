#pragma once
// A player as the game server sends it.
#include <cstdint>
#include <string>

#include "platform/net/DateTime.h"
#include "platform/net/Json.h"
#include "platform/ui/Sprite.h"

class User {
  public:
    std::string Id;                // "_id"
    std::string DeviceId;          // "deviceID"
    std::string DeviceLang;        // "deviceLang"
    std::string Username;          // "username"
    engine::DateTime CreatedDate;  // "created_date"
    std::string UserPlatform;      // "userPlatform"
    std::string RankedScore;       // "rankedScore", a decimal number carried as text
    int32_t V = 0;                 // "__v"
    std::string Country;           // "country"

    // The flag sprite named by the upper-cased country code, or no sprite. Only two or three ASCII
    // letters name a sprite: the code comes from the server and must never pick a path.
    engine::Sprite GetCountrySprite() const;

    void mapJson(engine::JsonReader& r);
};
