/*
 * Looks up registered component types and turns JSON field values into setters that can be run on
 * many instances. Registration hands a finished entry to the registry, which owns it and indexes
 * it by name and by C++ type. Each codec checks its JSON once and returns a closure holding the
 * converted value, so running the setter later needs neither the JSON nor further checks. An empty
 * setter means failure, with the reason in err; the field builder and the array codec test for
 * exactly that.
 */
#include "engine/core/type_registry.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lumi {

// The pointer refers into the fields vector, so it holds only until another field is added.
// Because the search runs backwards, a subclass must call Inherit before describing its own
// version of a field for that version to win.
const FieldInfo* TypeEntry::FindField(const std::string& n) const {
    // Later entries win, so a subclass can redescribe a field it inherited.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

const MethodInfo* TypeEntry::FindMethod(const std::string& n) const {
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

// Three answers: 1 for yes, 0 for no, -1 when nothing has been remembered yet, so a caller must
// not treat the result as a bool.
int CachedIsA(const TypeEntry* type, const std::type_info& target) {
    // Keyed by the type_info's address: one per type in our statically linked program (a duplicate
    // would only mean a second entry with the same answer).
    for (auto& [t, yes] : type->isA)
        if (t == &target) return yes ? 1 : 0;
    return -1;
}

// The isA list is mutable, which lets a const entry cache answers. The first answer for a target
// stays; repeats add nothing.
void RememberIsA(const TypeEntry* type, const std::type_info& target, bool yes) {
    if (CachedIsA(type, target) < 0) type->isA.emplace_back(&target, yes);
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

// Entries live behind unique_ptr, so the raw pointers in both maps stay valid when the vector
// grows. With a name already taken, the new entry is dropped and the caller gets the first one.
// One type under two names keeps both entries, but the lookup by type gives the later one.
TypeEntry& TypeRegistry::Add(std::unique_ptr<TypeEntry> entry) {
    if (auto it = byName_.find(entry->name); it != byName_.end()) return *it->second;  // registered twice: keep one
    TypeEntry* raw = entry.get();
    entries_.push_back(std::move(entry));
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    return *raw;
}

const TypeEntry* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact type only: a class derived from a registered one is not found through its
// base.
const TypeEntry* TypeRegistry::Find(const std::type_info& type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e->name);
    return out;
}

// ---- codecs ----

namespace codec_detail {
std::string KindOf(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    // Must come before the is_number test, which holds for integers too.
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}
bool ReadFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    // A number past float's range would play as infinity.
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return false;
    out = float(v);
    return true;
}
// Unsigned values are compared as uint64_t because 18446744073709551615 read as int64_t would
// become -1 and pass the range test. On failure out is left alone.
bool ReadInt(const Json& j, int& out, std::string& err) {
    if (!j.is_number_integer()) {
        err = "expected an integer, got " + KindOf(j);
        return false;
    }
    // Checked before converting: 4294967297 would otherwise wrap to 1.
    bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t(INT_MAX)
                                       : j.get<int64_t>() >= INT_MIN && j.get<int64_t>() <= INT_MAX;
    if (!fits) {
        err = "integer " + j.dump() + " is out of range (" + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX) + ")";
        return false;
    }
    out = int(j.get<int64_t>());
    return true;
}
}  // namespace codec_detail

using codec_detail::KindOf;

ValueSetter<int> Codec<int>::Compile(const Json& j, CompileContext&, std::string& err) {
    int v = 0;
    if (!codec_detail::ReadInt(j, v, err)) return {};
    return [v](int& out, const InstanceNodes&) { out = v; };
}

ValueSetter<float> Codec<float>::Compile(const Json& j, CompileContext&, std::string& err) {
    float v;
    if (!codec_detail::ReadFloat(j, v)) {
        err = j.is_number() ? "number " + j.dump() + " is out of range" : "expected a number, got " + KindOf(j);
        return {};
    }
    return [v](float& out, const InstanceNodes&) { out = v; };
}

ValueSetter<bool> Codec<bool>::Compile(const Json& j, CompileContext&, std::string& err) {
    if (!j.is_boolean()) {
        err = "expected true or false, got " + KindOf(j);
        return {};
    }
    bool v = j.get<bool>();
    return [v](bool& out, const InstanceNodes&) { out = v; };
}

ValueSetter<std::string> Codec<std::string>::Compile(const Json& j, CompileContext&, std::string& err) {
    if (!j.is_string()) {
        err = "expected a string, got " + KindOf(j);
        return {};
    }
    std::string v = j.get<std::string>();
    return [v](std::string& out, const InstanceNodes&) { out = v; };
}

namespace {
// May have filled part of out when it returns false, so callers use the floats only on success.
bool ReadFloats(const Json& j, size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!codec_detail::ReadFloat(j[i], out[i])) return false;
    return true;
}
}  // namespace

ValueSetter<Vec2> Codec<Vec2>::Compile(const Json& j, CompileContext&, std::string& err) {
    float f[2];
    if (!ReadFloats(j, 2, f)) {
        err = "expected [x, y], got " + KindOf(j);
        return {};
    }
    Vec2 v{f[0], f[1]};
    return [v](Vec2& out, const InstanceNodes&) { out = v; };
}

ValueSetter<Vec3> Codec<Vec3>::Compile(const Json& j, CompileContext&, std::string& err) {
    float f[3];
    if (!ReadFloats(j, 3, f)) {
        err = "expected [x, y, z], got " + KindOf(j);
        return {};
    }
    Vec3 v{f[0], f[1], f[2]};
    return [v](Vec3& out, const InstanceNodes&) { out = v; };
}

// "#ff8000" gives 255, 128, 0 and the preset alpha 255, so about (1, 0.502, 0, 1). Array
// components are taken as they are, without clamping to 0..1.
bool ParseColor(const Json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            if (std::sscanf(s.c_str() + 1 + 2 * i, "%2x", &v[i]) != 1) return false;
        }
        // sscanf's %2x also takes a leading space or sign, as in " f" or "+f", so each character
        // after the # must be a hex digit as well.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    // Alpha starts at 1 and stays so for a three-element array, since only j.size() floats are
    // read.
    float f[4] = {1, 1, 1, 1};
    if (j.is_array() && (j.size() == 3 || j.size() == 4) && ReadFloats(j, j.size(), f)) {
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

ValueSetter<Color> Codec<Color>::Compile(const Json& j, CompileContext&, std::string& err) {
    Color c;
    if (!ParseColor(j, c)) {
        err = "expected a colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]), got " + KindOf(j);
        return {};
    }
    return [c](Color& out, const InstanceNodes&) { out = c; };
}

// The result is an index that the reference codecs later use on the instance's node list, so they
// must stop on -1. They handle JSON null themselves before calling, as null is an error here.
int CompileNodePath(const Json& j, CompileContext& ctx, std::string& err) {
    if (!j.is_string()) {
        err = "expected a path inside the template, got " + KindOf(j);
        return -1;
    }
    int node = ctx.resolveNode(j.get<std::string>());
    if (node < 0) err = "no object at path \"" + j.get<std::string>() + "\"";
    return node;
}

}  // namespace lumi
