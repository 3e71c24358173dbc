/*
 * Turns a class's fields() list into JSON output, JSON input, a table of methods, or a copy from
 * one object to another, depending on how the visitor was built. Each field() call picks the
 * action from the current pass and mode, and the type of the value selects the conversion at
 * compile time; lists, dictionaries and records recurse. Writing and reading use the JSON given to
 * the constructor and hand references to a RefContext. Cloning copies each value from the
 * original, then redirects the references in it through a CloneMap. Problems in reading are
 * gathered as texts and reading goes on.
 */
#pragma once
// One list of a component's authored fields drives scene loading, cloning and the state dump. A
// component writes `void fields(FieldVisitor& v) override { v.field("speed", speed); ... }` and lists
// its methods callable by name with `v.method("updateTime", [this] { updateTime(); })`.
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Shared.h"
#include "platform/math/Vector.h"

namespace engine {

using json = nlohmann::json;
class GameObject;
class Component;

// Names of an enumeration's members for scene files and dumps; specialise with ENGINE_ENUM_NAMES.
template <class E>
struct EnumNames {
    // Without names an enum is written as its number, and a text read for it is an error.
    static constexpr bool known = false;
};

// Use it at global scope, since it specialises a template of namespace engine by its qualified
// name, and before the enum's first use as a field. The arguments are pairs such as {Side::Left,
// "left"}; the variadic part joins the commas inside the braces again.
#define ENGINE_ENUM_NAMES(E, ...)                                                  \
    template <>                                                                    \
    struct engine::EnumNames<E> {                                                  \
        static constexpr bool known = true;                                        \
        static const std::vector<std::pair<E, const char*>>& names() {             \
            static const std::vector<std::pair<E, const char*>> n = {__VA_ARGS__}; \
            return n;                                                              \
        }                                                                          \
    };

// An authored dictionary: ordered key-value pairs, written as [{"key": k, "value": v}, ...].
template <class K, class V>
struct Dictionary {
    std::vector<std::pair<K, V>> entries;

    // Searches from the front, so of equal keys the first one counts. The pointer is valid until
    // entries grows or shrinks.
    V* find(const K& k) {
        for (auto& [key, value] : entries)
            if (key == k) return &value;
        return nullptr;
    }
    const V* find(const K& k) const { return const_cast<Dictionary*>(this)->find(k); }
    bool contains(const K& k) const { return find(k) != nullptr; }
    // A missing key is appended with a default value. The reference may dangle once another key is
    // added, so don't hold it across a second call.
    V& operator[](const K& k) {
        if (V* v = find(k)) return *v;
        entries.emplace_back(k, V{});
        return entries.back().second;
    }
    size_t size() const { return entries.size(); }
    auto begin() { return entries.begin(); }
    auto end() { return entries.end(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }
};

class FieldVisitor;

template <class T>
concept Record = requires(T& t, FieldVisitor& v) {
    t.fields(v);
}
&&!std::is_base_of_v<Component, T>;

// A value written as one JSON value of its own choosing (a sprite as its path text).
template <class T>
concept JsonField = requires(const T& c, T& m, const json& j) {
    { c.toJson() } -> std::convertible_to<json>;
    { m.fromJson(j) } -> std::convertible_to<bool>;
};

// Cloning without JSON: the clone's fields are listed and each is copied from the same field of the
// original (the same place in an object of the same class, or else found by name in the original's
// list), with references into the cloned subtree pointed at the clone (`CloneMap`).
class CloneMap {
  public:
    virtual ~CloneMap() = default;
    // The clone of an object or component of the cloned subtree; others as they are.
    virtual GameObject* object(GameObject* original) const = 0;
    virtual Component* component(Component* original) const = 0;
};

struct CollectedField {
    // The pointer is kept, not the text, so names must outlive the list; string literals do.
    const char* name;
    const void* kind;  // one address per field type
    // Points at the field itself with its type erased; cast it back only after comparing kind.
    void* value;
};

// How references are written and read. The scene loader resolves paths, cloning remaps ids, the dump
// writes id and path.
class RefContext {
  public:
    virtual ~RefContext() = default;
    virtual json writeObject(const GameObject* target) = 0;
    virtual json writeComponent(const Component* target) = 0;
    virtual GameObject* readObject(const json& j) = 0;
    // The component of the referenced object, of the type `accepts` tests, in component order.
    virtual Component* readComponent(const json& j, const std::function<bool(Component*)>& accepts) = 0;
};

class FieldVisitor {
  public:
    enum class Mode { Read, Write, Methods };
    using MethodSink = std::function<void(const std::string&, std::function<void()>)>;

    // The JSON is held by reference and must outlive the visitor. With null refs, references are
    // written as null, and only a JSON null changes them on reading.
    FieldVisitor(Mode mode, json& data, RefContext* refs) : mode_(mode), data_(data), refs_(refs) {}
    explicit FieldVisitor(MethodSink sink) : mode_(Mode::Methods), data_(noData()), sink_(std::move(sink)) {}
    // Cloning: collects the original's fields into `out`...
    explicit FieldVisitor(std::vector<CollectedField>& out)
        : mode_(Mode::Write), pass_(Pass::Collect), data_(noData()), collected_(&out) {}
    // ...or fills a clone's from its original, of the same class and `objectSize` bytes: a field inside
    // the clone is read from the same place in the original, any other field by name from the
    // original's list, collected into `originalFields` when first needed.
    FieldVisitor(Component& original, const Component& clone, size_t objectSize,
                 std::vector<CollectedField>& originalFields, const CloneMap& map)
        : mode_(Mode::Read),
          pass_(Pass::Copy),
          data_(noData()),
          collected_(&originalFields),
          map_(&map),
          original_(&original),
          cloneBase_(reinterpret_cast<uintptr_t>(&clone)),
          objectSize_(objectSize) {}

    // Cloning collects as Write and copies as Read, so a list that asks sees the same as for JSON.
    Mode mode() const { return mode_; }
    RefContext* refs() const { return refs_; }

    template <class T>
    void field(const char* name, T& value) {
        // The passes are tested before the mode because they also carry Write or Read as their
        // mode but have no JSON behind them; testing the mode first would reach data_.
        if (pass_ == Pass::Collect) {
            collected_->push_back({name, kindOf<T>(), &value});
        } else if (pass_ == Pass::Copy) {
            // No match in the original leaves the clone's value as it was.
            if (const T* original = originalOf(name, value)) copy(*original, value);
        } else if (pass_ == Pass::Remap) {
            remap(value);
        } else if (pass_ == Pass::Probe) {
            holdsRefs_ = holdsRefs_ || holdsRefs<T>();
        } else if (mode_ == Mode::Write) {
            data_[name] = write(value);
        } else if (mode_ == Mode::Read && data_.is_object()) {
            auto it = data_.find(name);
            // An absent key is no error: the field keeps its present value.
            if (it != data_.end()) read(*it, value, name);
        }
    }

    template <class F>
    void method(const char* name, F&& fn) {
        if (mode_ == Mode::Methods && sink_) sink_(name, std::function<void()>(std::forward<F>(fn)));
    }

    // Problems met while reading (wrong kinds, unknown enum names, unresolved references).
    const std::vector<std::string>& errors() const { return errors_; }

    template <class T>
    json write(const T& v);
    template <class T>
    void read(const json& j, T& v, const std::string& name);

  private:
    enum class Pass { None, Collect, Copy, Remap, Probe };
    // Used within a value, for probing a record's types or redirecting its references. The mode is
    // Read, so a list that depends on mode() behaves as in the copy.
    FieldVisitor(Pass pass, const CloneMap* map)
        : mode_(Mode::Read), pass_(pass), data_(noData()), map_(map) {}

    // Where the visitors that read and write no JSON point their data: never touched.
    static json& noData() {
        thread_local json none;
        return none;
    }
    template <class T>
    static const void* kindOf() {
        static const char kind = 0;
        return &kind;
    }
    template <class T>
    const T* collectedAs(const char* name);
    template <class T>
    const T* originalOf(const char* name, const T& clone) {
        // Unsigned arithmetic: a field that lies before the clone wraps to a huge offset and fails
        // the range test. For objectSize_ 96, a 4-byte field at offset 40 passes (40 < 96 and 4 <=
        // 56) and is read at 40 in the original.
        uintptr_t at = reinterpret_cast<uintptr_t>(&clone) - cloneBase_;
        if (at < objectSize_ && sizeof(T) <= objectSize_ - at)
            return reinterpret_cast<const T*>(reinterpret_cast<uintptr_t>(original_) + at);
        // Fields outside the object, such as members of something it points to, have no common
        // offset. The list is gathered once per visitor.
        if (!originalCollected_) collectOriginal();
        return collectedAs<T>(name);
    }
    void collectOriginal();  // in Cloning.cpp
    // Whether values of the type can hold references (records are asked once, on a default value).
    template <class T>
    static bool holdsRefs();
    template <class T>
    void copy(const T& original, T& clone);
    template <class T>
    void remap(T& v);

    Mode mode_;
    Pass pass_ = Pass::None;
    json& data_;
    RefContext* refs_ = nullptr;
    MethodSink sink_;
    std::vector<std::string> errors_;
    std::vector<CollectedField>* collected_ = nullptr;
    size_t cursor_ = 0;
    const CloneMap* map_ = nullptr;
    bool holdsRefs_ = false;
    // Copying into a clone.
    Component* original_ = nullptr;
    uintptr_t cloneBase_ = 0;
    size_t objectSize_ = 0;
    bool originalCollected_ = false;
};

namespace fields_detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using type = T;
};
template <class T>
struct IsDictionary : std::false_type {};
template <class K, class V>
struct IsDictionary<Dictionary<K, V>> : std::true_type {
    using key_type = K;
    using mapped_type = V;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<Shared<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsStdMap : std::false_type {};
template <class V>
struct IsStdMap<std::map<std::string, V>> : std::true_type {
    using mapped_type = V;
};
// Depends on T so that the static_assert in the last branch fires only when an unsupported type is
// instantiated.
template <class T>
inline constexpr bool alwaysFalse = false;
}  // namespace fields_detail

template <class T>
json FieldVisitor::write(const T& v) {
    using namespace fields_detail;
    // The first matching branch wins, so the order counts: a type with both toJson() and fields()
    // is written by toJson().
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (EnumNames<T>::known) {
            for (auto& [e, n] : EnumNames<T>::names())
                if (e == v) return n;
        }
        // Reached for an enum without names and for a value missing from them; read() takes the
        // number back.
        return static_cast<std::underlying_type_t<T>>(v);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return json::array({v.x, v.y});
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return json::array({v.x, v.y, v.z});
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        Vector3 e = v.eulerAngles();
        return json::array({e.x, e.y, e.z});
    } else if constexpr (std::is_same_v<T, Color>) {
        return json::array({v.r, v.g, v.b, v.a});
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::type;
        if (!refs_ || !v) return nullptr;
        if constexpr (std::is_same_v<Target, GameObject>)
            return refs_->writeObject(v.get());
        else
            return refs_->writeComponent(v.get());
    } else if constexpr (IsVector<T>::value) {
        json a = json::array();
        for (const auto& e : v) a.push_back(write(e));
        return a;
    } else if constexpr (IsDictionary<T>::value) {
        // An array of pairs keeps the order and allows keys that are not strings, which a JSON
        // object would not.
        json a = json::array();
        for (const auto& [k, val] : v.entries) a.push_back(json{{"key", write(k)}, {"value", write(val)}});
        return a;
    } else if constexpr (IsStdMap<T>::value) {
        json o = json::object();
        for (const auto& [k, val] : v) o[k] = write(val);
        return o;
    } else if constexpr (IsShared<T>::value) {
        return write(*v);
    } else if constexpr (JsonField<T>) {
        return v.toJson();
    } else if constexpr (Record<T>) {
        json o = json::object();
        FieldVisitor sub(Mode::Write, o, refs_);
        // fields() is not const since reading uses it too; in Write mode field() only reads the
        // value.
        const_cast<T&>(v).fields(sub);
        return o;
    } else {
        static_assert(alwaysFalse<T>, "field kind not supported");
    }
}

template <class T>
void FieldVisitor::read(const json& j, T& v, const std::string& name) {
    using namespace fields_detail;
    auto fail = [&](const char* what) { errors_.push_back(name + ": " + what); };
    if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number())
            v = j.get<double>() != 0;
        else
            fail("expected a bool");
    } else if constexpr (std::is_arithmetic_v<T>) {
        if (j.is_number())
            v = j.get<T>();
        else if (j.is_boolean())
            v = j.get<bool>() ? 1 : 0;
        else
            fail("expected a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string())
            v = j.get<std::string>();
        else if (j.is_null())
            v.clear();
        else
            fail("expected a text");
    } else if constexpr (std::is_enum_v<T>) {
        if (j.is_number_integer()) {
            v = static_cast<T>(j.get<std::underlying_type_t<T>>());
        } else if (j.is_string()) {
            bool found = false;
            if constexpr (EnumNames<T>::known) {
                for (auto& [e, n] : EnumNames<T>::names())
                    if (j.get<std::string>() == n) {
                        v = e;
                        found = true;
                    }
            }
            if (!found) fail("unknown enum name");
        } else {
            fail("expected an enum name or number");
        }
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3>) {
        constexpr size_t n = std::is_same_v<T, Vector2> ? 2 : 3;
        // The size is tested before any element is read, and all needed elements before any is
        // stored, so a bad vector leaves v whole. Extra elements are ignored.
        if (!j.is_array() || j.size() < n) return fail("expected a vector");
        for (size_t i = 0; i < n; ++i)
            if (!j[i].is_number()) return fail("expected a vector");
        v.x = j[0].get<float>();
        v.y = j[1].get<float>();
        if constexpr (n == 3) v.z = j[2].get<float>();
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        Vector3 e;
        read(j, e, name);
        v = Quaternion::Euler(e);
    } else if constexpr (std::is_same_v<T, Color>) {
        if (j.is_string()) {
            v = Color::FromHex(j.get<std::string>().c_str(), v);
        } else if (j.is_array() && j.size() >= 3) {
            // Every element is tested, a fifth one too. [1, 0.5, 0] has no fourth and gets alpha
            // 1.
            for (auto& c : j)
                if (!c.is_number()) return fail("expected a colour");
            v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                 j.size() > 3 ? j[3].get<float>() : 1.0f};
        } else {
            fail("expected a colour");
        }
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::type;
        // Null clears the reference even without a context.
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        // Without a context the target can't be looked up; the old reference stays.
        if (!refs_) return;
        if constexpr (std::is_same_v<Target, GameObject>) {
            GameObject* o = refs_->readObject(j);
            // A failed lookup is reported and also clears the reference, so nothing stale is left.
            if (!o) fail("reference not found");
            v = o;
        } else {
            Component* c =
                refs_->readComponent(j, [](Component* c) { return dynamic_cast<Target*>(c) != nullptr; });
            if (!c) fail("component reference not found");
            v = c ? dynamic_cast<Target*>(c) : nullptr;
        }
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return fail("expected a list");
        v.clear();
        v.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            typename IsVector<T>::type e{};
            // A bad element is reported under its index, as in "points[2]: expected a number", and
            // stays in the list, so later elements keep their places.
            read(j[i], e, name + "[" + std::to_string(i) + "]");
            v.push_back(std::move(e));
        }
    } else if constexpr (IsDictionary<T>::value) {
        if (!j.is_array()) return fail("expected a list of {key, value}");
        v.entries.clear();
        for (auto& e : j) {
            // Both keys are tested first because reading a missing key of a const JSON object is
            // undefined. A bad entry is skipped and the rest are read.
            if (!e.is_object() || !e.contains("key") || !e.contains("value")) {
                fail("dictionary entry without key or value");
                continue;
            }
            typename IsDictionary<T>::key_type k{};
            typename IsDictionary<T>::mapped_type val{};
            read(e["key"], k, name + ".key");
            read(e["value"], val, name + ".value");
            // Appended without a search: repeated keys stay, and find() returns the first.
            v.entries.emplace_back(std::move(k), std::move(val));
        }
    } else if constexpr (IsStdMap<T>::value) {
        if (!j.is_object()) return fail("expected an object");
        v.clear();
        // v[k] makes the entry before it is read, so a key with a bad value still exists in the
        // map.
        for (auto& [k, e] : j.items()) read(e, v[k], name + "." + k);
    } else if constexpr (IsShared<T>::value) {
        // Starts from a copy of the held value, so keys absent from a record's JSON keep what they
        // had.
        typename IsShared<T>::type value = *v;
        read(j, value, name);
        v = std::move(value);
    } else if constexpr (JsonField<T>) {
        if (!v.fromJson(j)) fail("unexpected value");
    } else if constexpr (Record<T>) {
        if (!j.is_object()) return fail("expected an object");
        FieldVisitor sub(Mode::Read, const_cast<json&>(j), refs_);
        v.fields(sub);
        // Prefixes the path: a bad speed in a record field stats becomes "stats.speed: expected a
        // number".
        for (auto& e : sub.errors()) errors_.push_back(name + "." + e);
    } else {
        static_assert(alwaysFalse<T>, "field kind not supported");
    }
}

namespace fields_detail {
// Deferred to the point of use, where Component is complete.
template <class Target, class C>
Target* asTarget(C* c) {
    return c ? c->template as<Target>() : nullptr;
}
}  // namespace fields_detail

template <class T>
const T* FieldVisitor::collectedAs(const char* name) {
    // The two lists come from the same class, so they match in order unless a list depends on state.
    auto& list = *collected_;
    // The kind must match as well as the name, since the value pointer is cast to T. Comparing
    // addresses first saves the strcmp when both names are the same literal.
    auto matches = [&](const CollectedField& f) {
        return f.kind == kindOf<T>() && (f.name == name || std::strcmp(f.name, name) == 0);
    };
    // Tries the expected place first and advances only on a hit. With a list a, b, c and requests
    // a, c, b, a hits at 0, c misses at 1 and is found by the search below, and b then hits at 1.
    if (cursor_ < list.size() && matches(list[cursor_])) return static_cast<const T*>(list[cursor_++].value);
    for (auto& f : list)
        if (matches(f)) return static_cast<const T*>(f.value);
    return nullptr;
}

// Judges by declared types, not by values, so an empty list of references still answers true.
template <class T>
bool FieldVisitor::holdsRefs() {
    using namespace fields_detail;
    if constexpr (IsRef<T>::value) {
        return true;
    } else if constexpr (IsVector<T>::value) {
        return holdsRefs<typename IsVector<T>::type>();
    } else if constexpr (IsDictionary<T>::value) {
        return holdsRefs<typename IsDictionary<T>::key_type>() ||
               holdsRefs<typename IsDictionary<T>::mapped_type>();
    } else if constexpr (IsStdMap<T>::value) {
        return holdsRefs<typename IsStdMap<T>::mapped_type>();
    } else if constexpr (IsShared<T>::value) {
        return holdsRefs<typename IsShared<T>::type>();
    } else if constexpr (Record<T> && !JsonField<T>) {
        enum State { Unknown, Asking, Yes, No };
        static State state = Unknown;
        if (state == Unknown) {
            state = Asking;  // a record that holds itself adds nothing while it is asked
            // fields() needs an object to run on, hence the default one; the Probe pass looks only
            // at the types of the fields.
            T probe{};
            FieldVisitor v(Pass::Probe, nullptr);
            probe.fields(v);
            state = v.holdsRefs_ ? Yes : No;
        }
        return state == Yes;
    } else {
        return false;
    }
}

template <class T>
void FieldVisitor::copy(const T& original, T& clone) {
    // The plain assignment leaves references pointing at the original's objects until remap()
    // redirects them; types without any skip that walk.
    clone = original;
    if (holdsRefs<T>()) remap(clone);
}

template <class T>
void FieldVisitor::remap(T& v) {
    using namespace fields_detail;
    if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::type;
        if (!v) return;
        if constexpr (std::is_same_v<Target, GameObject>) {
            v = map_->object(v.get());
        } else {
            v = asTarget<Target>(map_->component(v.get()));
        }
    } else if constexpr (IsVector<T>::value) {
        // Tested here again because nested fields come straight from field() in the Remap pass,
        // without the test in copy().
        if (holdsRefs<typename IsVector<T>::type>())
            for (auto& e : v) remap(e);
    } else if constexpr (IsDictionary<T>::value) {
        for (auto& [k, val] : v.entries) {
            // Keys sit in a vector and so can be changed in place; the std::map keys below are
            // strings and hold no references.
            remap(k);
            remap(val);
        }
    } else if constexpr (IsStdMap<T>::value) {
        for (auto& [k, val] : v) remap(val);
    } else if constexpr (IsShared<T>::value) {
        // edit() is called only if there is something to redirect, so other shared values are left
        // as they are.
        if (holdsRefs<typename IsShared<T>::type>()) remap(v.edit());
    } else if constexpr (Record<T> && !JsonField<T>) {
        if (!holdsRefs<T>()) return;
        // The record's own list names the members to redirect; each arrives back in remap().
        FieldVisitor sub(Pass::Remap, map_);
        v.fields(sub);
    }
}

}  // namespace engine
