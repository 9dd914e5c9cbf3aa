/*
 * Places objects in a tree and keeps transforms, activity and ownership consistent as that tree
 * changes. World position, rotation and scale are not stored: reading them walks up the parent
 * chain, and the world setters convert back into local values. A parent owns its children and the
 * scene owns objects without a parent, so re-parenting moves the owning pointer from one to the
 * other. Flags and links change first and the scene is told afterwards, because it picks the
 * lifecycle callbacks from the state it finds.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace lumi {

// ---- Transform ----

void Transform::SetLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    // Angles and quaternion are kept side by side and must change together: localEulerAngles()
    // returns the angles as given, while world rotation is built from the quaternion alone.
    localRotation_ = Quat::FromEuler(e);
}

Quat Transform::rotation() const {
    GameObject* p = owner_->parent();
    return p ? p->transform().rotation() * localRotation_ : localRotation_;
}

// Multiplies axis by axis and ignores rotation between the levels, so a rotated child of an
// unevenly scaled parent gets only an approximation.
Vec3 Transform::lossyScale() const {
    GameObject* p = owner_->parent();
    if (!p) return localScale_;
    Vec3 ps = p->transform().lossyScale();
    return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 s = lossyScale();
    // Scale, then rotate, then move; InverseTransformPoint undoes these in the opposite order.
    return position() + rotation().Rotate({local.x * s.x, local.y * s.y, local.z * s.z});
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 v = rotation().Inverse().Rotate(world - position());
    // An axis of scale 0 has no inverse and maps to 0. With this object at x = 10, scale 2 and no
    // rotation, world x = 14 gives (14 - 10) / 2 = 2.
    auto safe = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

Vec3 Transform::position() const {
    GameObject* p = owner_->parent();
    return p ? p->transform().TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
    GameObject* p = owner_->parent();
    localPosition_ = p ? p->transform().InverseTransformPoint(world) : world;
}

void Transform::SetEulerAngles(Vec3 worldDegrees) {
    GameObject* p = owner_->parent();
    Quat target = Quat::FromEuler(worldDegrees);
    if (!p) {
        // Without a parent, world and local agree, so the caller's angles are kept exactly instead
        // of being recovered from a quaternion.
        SetLocalEulerAngles(worldDegrees);
        return;
    }
    localRotation_ = p->transform().rotation().Inverse() * target;
    localEuler_ = localRotation_.ToEuler();
}

// ---- GameObject ----

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    children_.clear();
    // The scene's update list holds raw pointers, so a component's slot must be emptied before the
    // component is freed.
    if (scene_)  // a tree built ahead is in no scene until it is placed
        for (auto& c : components_) scene_->OnComponentDeleted(c.get());
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    // Under an inactive ancestor both values are false: the flag is remembered, but no callback
    // runs until the ancestor wakes.
    if (was == now) return;
    if (now)
        scene_->OnBecameActive(this);
    else
        scene_->OnBecameInactive(this);
}

bool GameObject::OnUiLayer() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->isUiRoot) return true;
    return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // refusing a cycle
    // Read while the old parent is still linked, since world values are computed through it.
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();
    bool wasActive = activeInHierarchy();

    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = scene_->Release(this);
    }
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        scene_->Adopt(std::move(self));

    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        Quat local = newParent ? newParent->transform().rotation().Inverse() * worldRot : worldRot;
        Vec3 e = local.ToEuler();
        transform_.SetLocalEulerAngles(e);
        Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3{1, 1, 1};
        // A parent axis of scale 0 cannot be divided out, so the world scale is stored as it is.
        // Otherwise world scale 6 under parent scale 2 becomes local 3.
        auto safe = [](float a, float b) { return b == 0 ? a : a / b; };
        transform_.SetLocalScale({safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z)});
    }
    // Comes last so that callbacks see the object linked and placed. A move between two active
    // parents triggers none.
    bool now = activeInHierarchy();
    if (wasActive != now) now ? scene_->OnBecameActive(this) : scene_->OnBecameInactive(this);
}

std::vector<GameObject*> GameObject::Children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

// Each segment is matched against direct children only, and the first of several equal names wins
// without a second try. Empty segments and "." are skipped, so an empty path returns this object.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// An object counts as its own child here; a null ancestor gives false.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, const TypeEntry* type, bool hasUpdate) {
    Component* raw = c.get();
    // The back pointer, type and update flag must be set before the scene is told, because that
    // call may run Awake and OnEnable at once.
    raw->gameObject_ = this;
    raw->type_ = type;
    raw->hasUpdate_ = hasUpdate;
    components_.push_back(std::move(c));
    scene_->OnComponentAttached(raw);
    return raw;
}

Component* GameObject::AddComponentOfType(const TypeEntry& type) {
    return AttachComponent(type.create(), &type, type.hasUpdate);
}

// ---- Component ----

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the call, since the scene reads the new value to choose between OnEnable and
    // OnDisable.
    enabled_ = enabled;
    gameObject_->scene()->OnComponentEnabledChanged(this);
}

}  // namespace lumi
