#pragma once
// Reading server replies with nlohmann-json. Records are read by key: keys a record does not list are
// ignored, a missing key (or a JSON null) leaves its field empty, and a JSON number in a text field
// becomes its decimal text. A value of the wrong kind fails the read with a reason; nothing throws.
//
//   void User::mapJson(engine::JsonReader& r) { r.text("_id", Id); r.integer("__v", V); ... }
//   auto users = engine::readRecordList<User>(reply["users"], &why);
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonParse.h"
#include "platform/net/DateTime.h"

namespace engine {

using Json = nlohmann::json;

class JsonReader {
  public:
    // A reader over something that must be an object; anything else fails at once.
    explicit JsonReader(const Json& object);

    // Each returns whether the key held a value (not missing, not null).
    bool text(const char* key, std::string& out);
    bool integer(const char* key, int32_t& out);
    bool number(const char* key, float& out);
    bool date(const char* key, DateTime& out);
    template <class R>
    bool record(const char* key, std::optional<R>& out);
    template <class R>
    bool recordList(const char* key, std::vector<R>& out);

    // Fails the read when the key is missing or null.
    void require(const char* key);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
    }

  private:
    const Json* value(const char* key);
    const Json& obj_;
    std::string error_;
};

// Compact JSON text of a value, for logs; never throws.
std::string jsonText(const Json& v);
// A JSON value as a 32-bit integer: an integer in range, or a float with no fractional part.
std::optional<int32_t> jsonToInt32(const Json& v);
// A JSON value as text under the mapping rules (strings as they are, numbers as decimal text).
std::optional<std::string> jsonToText(const Json& v);

template <class R>
std::optional<R> readRecord(const Json& j, std::string* error) {
    JsonReader r(j);
    R rec;
    if (r.ok()) rec.mapJson(r);
    if (!r.ok()) {
        if (error) *error = r.error();
        return std::nullopt;
    }
    return rec;
}

template <class R>
std::optional<std::vector<R>> readRecordList(const Json& j, std::string* error) {
    if (!j.is_array()) {
        if (error) *error = std::string("expected an array, got ") + j.type_name();
        return std::nullopt;
    }
    std::vector<R> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        std::string why;
        auto rec = readRecord<R>(j[i], &why);
        if (!rec) {
            if (error) *error = "element " + std::to_string(i) + ": " + why;
            return std::nullopt;
        }
        out.push_back(std::move(*rec));
    }
    return out;
}

template <class R>
bool JsonReader::record(const char* key, std::optional<R>& out) {
    const Json* v = value(key);
    if (!v) return false;
    std::string why;
    auto rec = readRecord<R>(*v, &why);
    if (!rec) {
        fail(std::string("\"") + key + "\": " + why);
        return false;
    }
    out = std::move(*rec);
    return true;
}

template <class R>
bool JsonReader::recordList(const char* key, std::vector<R>& out) {
    const Json* v = value(key);
    if (!v) return false;
    std::string why;
    auto list = readRecordList<R>(*v, &why);
    if (!list) {
        fail(std::string("\"") + key + "\": " + why);
        return false;
    }
    out = std::move(*list);
    return true;
}

}  // namespace engine
