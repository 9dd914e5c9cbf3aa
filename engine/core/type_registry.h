#pragma once
// The type registry: each component type describes its fields and named methods once, next to its
// class, so templates can set fields and bindings can call methods by name.
//
//   static void Describe(TypeInfo<Door004Sosige>& t) {
//       t.Field("controller", &Door004Sosige::controller).Method("CutSosige", &Door004Sosige::CutSosige);
//   }
//   registry.Register<Door004Sosige>("Door004Sosige");   // in the folder's explicit registration list
//
// Field values are compiled once, when a template is parsed: a template with an unknown field, a wrong
// value kind or a path that leads nowhere is rejected before anything is built.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace lumi {

using Json = nlohmann::json;
using InstanceNodes = std::vector<GameObject*>;

// What a field compiler may ask about the template it is part of.
struct CompileContext {
    // Template node index for a path ("/" the root, "." the owner, "A/B" from the root, "./A" from the
    // owner); -1 when nothing is there.
    std::function<int(const std::string& path)> resolveNode;
    // Whether template node `node` carries a component for which `isA` holds.
    std::function<bool(int node, const std::function<bool(const Component*)>& isA)> nodeHas;
};

template <class V>
using ValueSetter = std::function<void(V&, const InstanceNodes&)>;
using FieldSetter = std::function<void(Component*, const InstanceNodes&)>;

// A field's current value, for tools that inspect a live component (the play-script driver).
struct FieldValue {
    Json value;                        // plain values as JSON
    std::vector<GameObject*> objects;  // references: the objects they point at (null when unset)
};

struct FieldInfo {
    std::string name;
    std::string kind;  // for messages: "int", "object reference", ...
    std::function<FieldSetter(const Json&, CompileContext&, std::string& error)> compile;
    std::function<void(const Component*, FieldValue&)> read;
};

struct MethodInfo {
    std::string name;
    std::function<void(Component*, const std::string& argument)> call;
};

struct TypeEntry {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component*)> isSelf;  // dynamic type is this type or derives from it
    bool hasUpdate = false;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Answers of CachedIsA: which types a component of this type is (or is not).
    mutable std::vector<std::pair<const std::type_info*, bool>> isA;

    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

// ---- value codecs: JSON → a setter of one field kind ----

template <class V, class = void>
struct Codec;

namespace codec_detail {
std::string KindOf(const Json& j);
bool ReadFloat(const Json& j, float& out);              // false also for a number beyond float's range
bool ReadInt(const Json& j, int& out, std::string& err);  // an integer that fits an int
}  // namespace codec_detail

// Plain values read back as JSON; the reference codecs below override this.
template <class V>
void ReadValue(const V& v, FieldValue& out) {
    if constexpr (std::is_same_v<V, Vec2>) out.value = Json::array({v.x, v.y});
    else if constexpr (std::is_same_v<V, Vec3>) out.value = Json::array({v.x, v.y, v.z});
    else if constexpr (std::is_same_v<V, Color>) out.value = Json::array({v.r, v.g, v.b, v.a});
    else if constexpr (std::is_enum_v<V>) out.value = static_cast<int>(v);
    else out.value = v;
}
inline void ReadValue(const Ref<GameObject>& v, FieldValue& out) { out.objects.push_back(v.Get()); }
template <class C, class = std::enable_if_t<std::is_base_of_v<Component, C>>>
void ReadValue(const Ref<C>& v, FieldValue& out) {
    out.objects.push_back(v ? v->gameObject() : nullptr);
}
template <class V>
void ReadValue(const std::vector<V>& v, FieldValue& out) {
    out.value = Json::array();
    for (const auto& x : v) {  // const auto&: std::vector<bool> hands out values
        FieldValue one;
        ReadValue(x, one);
        if (one.objects.empty()) out.value.push_back(one.value);
        for (auto* o : one.objects) out.objects.push_back(o);
    }
}

template <>
struct Codec<int> {
    static constexpr const char* kind = "int";
    static ValueSetter<int> Compile(const Json& j, CompileContext&, std::string& err);
};
template <>
struct Codec<float> {
    static constexpr const char* kind = "float";
    static ValueSetter<float> Compile(const Json& j, CompileContext&, std::string& err);
};
template <>
struct Codec<bool> {
    static constexpr const char* kind = "bool";
    static ValueSetter<bool> Compile(const Json& j, CompileContext&, std::string& err);
};
template <>
struct Codec<std::string> {
    static constexpr const char* kind = "string";
    static ValueSetter<std::string> Compile(const Json& j, CompileContext&, std::string& err);
};
template <>
struct Codec<Vec2> {
    static constexpr const char* kind = "2D vector";
    static ValueSetter<Vec2> Compile(const Json& j, CompileContext&, std::string& err);
};
template <>
struct Codec<Vec3> {
    static constexpr const char* kind = "3D vector";
    static ValueSetter<Vec3> Compile(const Json& j, CompileContext&, std::string& err);
};
template <>
struct Codec<Color> {
    static constexpr const char* kind = "colour";
    static ValueSetter<Color> Compile(const Json& j, CompileContext&, std::string& err);
};
bool ParseColor(const Json& j, Color& out);

// Enums: names registered once per enum type; a template may give the name or the number.
template <class E>
std::map<std::string, int>& EnumNames() {
    static std::map<std::string, int> names;
    return names;
}
template <class E>
void RegisterEnum(std::initializer_list<std::pair<const char*, E>> values) {
    for (auto& [n, v] : values) EnumNames<E>()[n] = static_cast<int>(v);
}
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kind = "enum";
    static ValueSetter<E> Compile(const Json& j, CompileContext&, std::string& err) {
        int v = 0;
        if (j.is_number_integer()) {
            if (!codec_detail::ReadInt(j, v, err)) return {};
        } else if (j.is_string() && EnumNames<E>().count(j.get<std::string>())) {
            v = EnumNames<E>().at(j.get<std::string>());
        } else {
            err = "expected one of the enum's names, got " + codec_detail::KindOf(j);
            return {};
        }
        return [v](E& out, const InstanceNodes&) { out = static_cast<E>(v); };
    }
};

int CompileNodePath(const Json& j, CompileContext& ctx, std::string& err);

template <>
struct Codec<Ref<GameObject>> {
    static constexpr const char* kind = "object reference";
    static ValueSetter<Ref<GameObject>> Compile(const Json& j, CompileContext& ctx, std::string& err) {
        if (j.is_null()) return [](Ref<GameObject>& out, const InstanceNodes&) { out = nullptr; };
        int node = CompileNodePath(j, ctx, err);
        if (node < 0) return {};
        return [node](Ref<GameObject>& out, const InstanceNodes& nodes) { out = nodes[node]; };
    }
};

template <class C>
struct Codec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr const char* kind = "component reference";
    static ValueSetter<Ref<C>> Compile(const Json& j, CompileContext& ctx, std::string& err) {
        if (j.is_null()) return [](Ref<C>& out, const InstanceNodes&) { out = nullptr; };
        int node = CompileNodePath(j, ctx, err);
        if (node < 0) return {};
        if (!ctx.nodeHas(node, [](const Component* c) { return dynamic_cast<const C*>(c) != nullptr; })) {
            err = "the object at \"" + j.get<std::string>() + "\" has no component of the field's type";
            return {};
        }
        return [node](Ref<C>& out, const InstanceNodes& nodes) { out = nodes[node]->template GetComponent<C>(); };
    }
};

template <class V>
struct Codec<std::vector<V>> {
    static constexpr const char* kind = "array";
    static ValueSetter<std::vector<V>> Compile(const Json& j, CompileContext& ctx, std::string& err) {
        if (!j.is_array()) {
            err = "expected an array, got " + codec_detail::KindOf(j);
            return {};
        }
        std::vector<ValueSetter<V>> items;
        for (size_t i = 0; i < j.size(); ++i) {
            auto s = Codec<V>::Compile(j[i], ctx, err);
            if (!s) {
                err = "element " + std::to_string(i) + ": " + err;
                return {};
            }
            items.push_back(std::move(s));
        }
        return [items](std::vector<V>& out, const InstanceNodes& nodes) {
            out.assign(items.size(), V{});
            for (size_t i = 0; i < items.size(); ++i) {
                V v{};  // through a local: std::vector<bool> has no element to bind to
                items[i](v, nodes);
                out[i] = std::move(v);
            }
        };
    }
};

// ---- the builder a type's Describe receives ----

template <class T>
class TypeInfo {
public:
    explicit TypeInfo(TypeEntry& entry) : entry_(entry) {}

    template <class V, class C>
    TypeInfo& Field(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        entry_.fields.push_back({name, Codec<V>::kind,
                                 [member](const Json& j, CompileContext& ctx, std::string& err) -> FieldSetter {
                                     auto set = Codec<V>::Compile(j, ctx, err);
                                     if (!set) return {};
                                     return [member, set](Component* c, const InstanceNodes& nodes) {
                                         set(static_cast<C*>(c)->*member, nodes);
                                     };
                                 },
                                 [member](const Component* c, FieldValue& out) {
                                     ReadValue(static_cast<const C*>(c)->*member, out);
                                 }});
        return *this;
    }

    template <class C>
    TypeInfo& Method(const char* name, void (C::*method)()) {
        entry_.methods.push_back({name, [method](Component* c, const std::string&) { (static_cast<C*>(c)->*method)(); }});
        return *this;
    }
    template <class C>
    TypeInfo& Method(const char* name, void (C::*method)(int)) {
        entry_.methods.push_back({name, [method](Component* c, const std::string& arg) {
                                      (static_cast<C*>(c)->*method)(arg.empty() ? 0 : std::atoi(arg.c_str()));
                                  }});
        return *this;
    }
    template <class C>
    TypeInfo& Method(const char* name, void (C::*method)(const std::string&)) {
        entry_.methods.push_back({name, [method](Component* c, const std::string& arg) { (static_cast<C*>(c)->*method)(arg); }});
        return *this;
    }

    // Takes over the fields and methods a base class describes.
    template <class B>
    TypeInfo& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        TypeInfo<B> base(entry_);
        B::Describe(base);
        return *this;
    }

private:
    TypeEntry& entry_;
};

class TypeRegistry {
public:
    static TypeRegistry& Global();

    template <class T>
    TypeEntry& Register(const std::string& name) {
        auto entry = std::make_unique<TypeEntry>();
        entry->name = name;
        entry->type = typeid(T);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            entry->create = [] { return std::unique_ptr<Component>(new T()); };
        entry->isSelf = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        if constexpr (!std::is_abstract_v<T>) entry->hasUpdate = OverridesUpdate<T>();
        if constexpr (requires(TypeInfo<T>& ti) { T::Describe(ti); }) {
            TypeInfo<T> info(*entry);
            T::Describe(info);
        }
        return Add(std::move(entry));
    }

    const TypeEntry* Find(const std::string& name) const;
    const TypeEntry* Find(const std::type_info& type) const;
    std::vector<std::string> Names() const;

private:
    TypeEntry& Add(std::unique_ptr<TypeEntry> entry);
    std::vector<std::unique_ptr<TypeEntry>> entries_;
    std::unordered_map<std::string, TypeEntry*> byName_;
    std::unordered_map<std::type_index, TypeEntry*> byType_;
};

}  // namespace lumi
