#pragma once
// GameObject, Transform and Component.
//
// Lifecycle rules (the ones a mobile-engine developer expects):
//  - Awake runs once, when the object is first active in hierarchy (at instantiation if it is active,
//    otherwise at its first activation), for every component, enabled or not.
//  - OnEnable runs each time a component is enabled while its object is active in hierarchy (right
//    after Awake the first time); OnDisable mirrors it when either stops being true.
//  - Start runs once, before the component's first Update, in the frame's update step.
//  - Update runs every frame for enabled components of active objects — only for types that override it.
//  - Destroy takes effect at the end of the frame: OnDisable (if enabled), OnDestroy, then the object
//    and its children are freed and every Ref to them reads null.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace lumi {

class GameObject;
class Component;
class Scene;
struct TypeEntry;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Quat localRotation() const { return localRotation_; }

    Vec3 position() const;           // world
    void SetPosition(Vec3 world);
    Quat rotation() const;           // world
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 worldDegrees);
    Vec3 lossyScale() const;

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

private:
    GameObject* owner_;
    Vec3 localPosition_;
    Vec3 localEuler_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
};

class GameObject final : public Object {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Re-parents; worldPositionStays keeps the world position (and rotation), else the local values.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    size_t ChildCount() const { return children_.size(); }
    GameObject* GetChild(size_t i) const { return children_[i].get(); }
    size_t childCount() const { return children_.size(); }
    std::vector<GameObject*> Children() const;  // a snapshot, safe to iterate while re-parenting
    // A descendant by name or by "a/b/c" path; nullptr when there is none.
    GameObject* Find(std::string_view path) const;
    // "Root/Child/Leaf".
    std::string Path() const;
    bool IsChildOf(const GameObject* ancestor) const;

    // Components.
    template <class T>
    T* AddComponent();
    Component* AddComponentOfType(const TypeEntry& type);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Camera selection: objects under a UI root are drawn and hit-tested by the UI camera.
    bool isUiRoot = false;
    bool OnUiLayer() const;

private:
    friend class Scene;
    friend class TemplateInstantiator;
    Component* AttachComponent(std::unique_ptr<Component> c, const TypeEntry* type, bool hasUpdate);

    Scene* scene_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{this};
};

class Component : public Object {
public:
    ~Component() override;
    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    const std::string& name() const { return gameObject_->name(); }
    const TypeEntry* type() const { return type_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

    template <class T>
    T* GetComponent() const { return gameObject_->GetComponent<T>(); }

    // Calls the named method (see Describe) after `seconds`. Runs even if this component or its object
    // is disabled meanwhile; dropped if the component is destroyed.
    void Invoke(const std::string& method, float seconds);
    void CancelInvoke();
    // Calls a named method at once; false when this type has no such method.
    bool CallMethod(const std::string& method);

    virtual void Awake() {}
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Update() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class TemplateInstantiator;
    GameObject* gameObject_ = nullptr;
    const TypeEntry* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool hasUpdate_ = false;
    int updateIndex_ = -1;
};

// GetComponent asks "is this component a T?" many times per frame (drawing, hit tests). The answer
// depends only on the component's registered type, so it is kept per type: 1 yes, 0 no, -1 not asked.
int CachedIsA(const TypeEntry* type, const std::type_info& target);
void RememberIsA(const TypeEntry* type, const std::type_info& target, bool yes);

template <class T>
T* AsComponent(Component* c) {
    const TypeEntry* type = c->type();
    int known = type ? CachedIsA(type, typeid(T)) : -1;
    if (known == 0) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (known == 1) return static_cast<T*>(c);
    }
    T* t = dynamic_cast<T*>(c);
    if (type) RememberIsA(type, typeid(T), t != nullptr);
    return t;
}

// True when T declares its own Update (only those are visited every frame).
template <class T>
constexpr bool OverridesUpdate() {
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
}

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AttachComponent(std::make_unique<T>(), nullptr, OverridesUpdate<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = AsComponent<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = AsComponent<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace lumi
