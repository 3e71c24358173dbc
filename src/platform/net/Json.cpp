#include "platform/net/Json.h"

#include <cmath>
#include <limits>

namespace engine {

std::string jsonText(const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<int32_t> jsonToInt32(const Json& v) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
            return int32_t(u);
        }
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int32_t(i);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
            d > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int32_t(d);
    }
    return std::nullopt;
}

std::optional<std::string> jsonToText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return std::nullopt;
}

JsonReader::JsonReader(const Json& object) : obj_(object) {
    if (!obj_.is_object()) fail(std::string("expected an object, got ") + obj_.type_name());
}

const Json* JsonReader::value(const char* key) {
    if (!ok()) return nullptr;
    auto it = obj_.find(key);
    if (it == obj_.end() || it->is_null()) return nullptr;
    return &*it;
}

void JsonReader::require(const char* key) {
    if (ok() && !value(key)) fail(std::string("missing \"") + key + "\"");
}

bool JsonReader::text(const char* key, std::string& out) {
    const Json* v = value(key);
    if (!v) return false;
    auto t = jsonToText(*v);
    if (!t) {
        fail(std::string("\"") + key + "\" is not text but " + v->type_name());
        return false;
    }
    out = std::move(*t);
    return true;
}

bool JsonReader::integer(const char* key, int32_t& out) {
    const Json* v = value(key);
    if (!v) return false;
    auto i = jsonToInt32(*v);
    if (!i) {
        fail(std::string("\"") + key + "\" is not a 32-bit integer: " + jsonText(*v));
        return false;
    }
    out = *i;
    return true;
}

bool JsonReader::number(const char* key, float& out) {
    const Json* v = value(key);
    if (!v) return false;
    double d = v->is_number() ? v->get<double>() : 0;
    if (!v->is_number() || !(std::fabs(d) <= double(std::numeric_limits<float>::max()))) {
        fail(std::string("\"") + key + "\" is not a single-precision number: " + jsonText(*v));
        return false;
    }
    out = float(d);
    return true;
}

bool JsonReader::date(const char* key, DateTime& out) {
    const Json* v = value(key);
    if (!v) return false;
    auto d = v->is_string() ? DateTime::ParseIso(v->get<std::string>()) : std::nullopt;
    if (!d) {
        fail(std::string("\"") + key + "\" is not a date: " + jsonText(*v));
        return false;
    }
    out = *d;
    return true;
}

}  // namespace engine
