/*
 * Owns the root objects and drives component lifecycles: waking, enabling, starting, updating and
 * destroying. Activity changes arrive from GameObject and Component, and flags on each component
 * make repeated deliveries harmless. Enabling puts a component in the update list and the start
 * queue; RunStarts must come before RunUpdates, which passes over components not yet started.
 * Destroy only queues, and FlushDestroyed later runs the final callbacks, frees the targets and
 * closes gaps in the update list. Since callbacks can change the tree while it is being walked,
 * the walks re-check state or work from snapshots.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/routines/routine.h"

namespace lumi {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Tear down without lifecycle calls beyond OnDestroy; the scene is going away as a whole.
    while (!roots_.empty()) DestroyImmediate(roots_.back().get());
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(this, std::move(name));
    GameObject* raw = obj.get();
    // The object becomes a root first even when a parent is given, because SetParent takes an
    // object without a parent out of the root list.
    roots_.push_back(std::move(obj));
    if (parent) raw->SetParent(parent, false);
    return raw;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroying_) return;
    // The flag keeps an object from being queued twice. It goes to the queue of the scene it
    // belongs to.
    object->destroying_ = true;
    object->scene_->destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component) return;
    // No flag guards against duplicates here: the queue is resolved through handles, so a second
    // entry reads null once the first has freed the component.
    component->gameObject()->scene()->componentDestroyQueue_.push_back(component);
}

void Scene::ForEachObject(const std::function<void(GameObject*)>& fn, bool includeInactive) const {
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        // Skips the whole subtree, not just this object. As the walk starts at the roots, whatever
        // it reaches is active in hierarchy.
        if (!includeInactive && !o->activeSelf()) return;
        fn(o);
        for (size_t i = 0; i < o->ChildCount(); ++i) walk(o->GetChild(i));
    };
    for (auto* r : Roots()) walk(r);
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    GameObject* found = nullptr;
    // The first match in parent-before-child order wins, but the walk still visits the rest of the
    // active tree.
    ForEachObject([&](GameObject* o) { if (!found && o->tag() == tag) found = o; }, false);
    return found;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject* o) { if (o->tag() == tag) out.push_back(o); }, false);
    return out;
}

GameObject* Scene::FindByName(const std::string& name, bool includeInactive) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject* o) { if (!found && o->name() == name) found = o; }, includeInactive);
    return found;
}

void Scene::Adopt(std::unique_ptr<GameObject> root) {
    root->parent_ = nullptr;
    if (Scene* old = root->scene_; old != this) {
        // The whole tree changes hands, with its place in the Update list and the Start queue, so it
        // keeps running after the old scene is gone.
        std::function<void(GameObject*)> move = [&](GameObject* o) {
            o->scene_ = this;
            for (auto& owned : o->components_) {
                Component* c = owned.get();
                // Empties the slot in the old scene's update list and resets the index, which
                // would otherwise point into the wrong list.
                old->OnComponentDeleted(c);
                if (c->hasUpdate_ && c->enableDelivered_) {
                    c->updateIndex_ = static_cast<int>(updaters_.size());
                    updaters_.push_back(c);
                }
                // The old scene's queue may still hold this component too; the started_ check in
                // RunStarts keeps Start to a single call.
                if (c->startQueued_ && !c->started_) startQueue_.push_back(c);
            }
            for (auto& ch : o->children_) move(ch.get());
        };
        move(root.get());
    }
    roots_.push_back(std::move(root));
}

// Hands ownership to the caller, or returns null when the object is not a root. Dropping the
// result frees the object.
std::unique_ptr<GameObject> Scene::Release(GameObject* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == root; });
    if (it == roots_.end()) return nullptr;
    auto out = std::move(*it);
    roots_.erase(it);
    return out;
}

// ---- lifecycle ----

void Scene::ReportError(const std::string& where, const std::exception& e) {
    LogError(where + ": " + e.what());
}

void Scene::QueueStart(Component* c) {
    // A component switched off and on again before its Start keeps its one place in the queue.
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    startQueue_.push_back(c);
}

void Scene::DeliverEnable(Component* c) {
    if (c->enableDelivered_ || !c->enabled_) return;
    // Flag and update slot are set before the callback, so an OnEnable that disables its own
    // component finds them in place and DeliverDisable can undo both.
    c->enableDelivered_ = true;
    if (c->hasUpdate_ && c->updateIndex_ < 0) {
        c->updateIndex_ = static_cast<int>(updaters_.size());
        updaters_.push_back(c);
    }
    Guarded("OnEnable", [&] { c->OnEnable(); });
    QueueStart(c);
}

void Scene::DeliverDisable(Component* c) {
    if (!c->enableDelivered_) return;
    c->enableDelivered_ = false;
    if (c->updateIndex_ >= 0) {
        // The slot is emptied rather than erased, so the indices stored in other components and a
        // running RunUpdates loop stay valid. FlushDestroyed packs the list later.
        updaters_[c->updateIndex_] = nullptr;
        c->updateIndex_ = -1;
        updatersHaveHoles_ = true;
    }
    Guarded("OnDisable", [&] { c->OnDisable(); });
}

namespace {
// The children a walk visits, as they were when it reached their parent (a callback may re-parent).
// One stack for every walk: each pushes its node's children, visits them by index and pops them, so
// waking or putting to sleep a room of objects allocates nothing.
class ChildSnapshot {
public:
    // Positions are kept as indices because a nested walk may grow the shared vector and move its
    // storage. If an outer walk holds slots 0 to 2, a nested one starts at 3 and its destructor
    // cuts the stack back to 3. Snapshots must therefore end in the reverse order of their
    // creation, which local variables ensure.
    explicit ChildSnapshot(const GameObject* o) : base_(Stack().size()) {
        for (size_t i = 0; i < o->childCount(); ++i) Stack().push_back(o->GetChild(i));
        end_ = Stack().size();
    }
    ~ChildSnapshot() { Stack().resize(base_); }
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;
    size_t size() const { return end_ - base_; }
    GameObject* operator[](size_t i) const { return Stack()[base_ + i]; }

private:
    static std::vector<GameObject*>& Stack() {
        static std::vector<GameObject*> stack;
        return stack;
    }
    size_t base_, end_;
};
}  // namespace

void Scene::OnBecameActive(GameObject* object) {
    Ref<GameObject> self(object);
    // Awake/OnEnable per component, object by object; a callback may change the tree, so re-check.
    for (size_t i = 0; i < object->components_.size(); ++i) {
        if (!self || !object->activeInHierarchy()) return;
        Component* c = object->components_[i].get();
        if (!c->awoken_) {
            // Set before the call so that a callback which toggles the object cannot run Awake a
            // second time.
            c->awoken_ = true;
            Guarded("Awake", [&] { c->Awake(); });
        }
        // Awake may have switched the object off; OnEnable then waits for the next activation.
        if (self && object->activeInHierarchy()) DeliverEnable(c);
    }
    ChildSnapshot children(object);
    for (size_t i = 0; i < children.size(); ++i) {
        if (!self || !object->activeInHierarchy()) return;
        GameObject* child = children[i];
        // A child moved elsewhere by a callback is left out, since SetParent has already dealt
        // with its change of activity.
        if (child->activeSelf() && child->parent() == object) OnBecameActive(child);
    }
}

void Scene::OnBecameInactive(GameObject* object) {
    for (size_t i = 0; i < object->components_.size(); ++i) {
        DeliverDisable(object->components_[i].get());
        Scheduler::Get().StopAll(object->components_[i].get());  // deactivation stops routines; disabling does not
    }
    ChildSnapshot children(object);
    // Children that were themselves inactive had their OnDisable earlier, so their subtrees are
    // skipped.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf()) OnBecameInactive(children[i]);
}

void Scene::OnComponentEnabledChanged(Component* c) {
    // Nothing is lost by returning early: the next activation reads enabled_ and delivers OnEnable
    // then.
    if (!c->gameObject_->activeInHierarchy() || !c->awoken_) return;
    if (c->enabled_)
        DeliverEnable(c);
    else
        DeliverDisable(c);
}

void Scene::OnComponentAttached(Component* c) {
    // AddComponent<T>() passes no type entry, so it is looked up here by the component's dynamic
    // type.
    if (!c->type_) c->type_ = TypeRegistry::Global().Find(typeid(*c));
    // While a template is being built its root is held inactive, so nothing wakes before the tree is whole.
    if (c->gameObject_->activeInHierarchy()) {
        c->awoken_ = true;
        Guarded("Awake", [&] { c->Awake(); });
        if (c->gameObject_->activeInHierarchy()) DeliverEnable(c);
    }
}

// Needed before a component is freed or changes scene, as the update list holds raw pointers. The
// start queue holds handles and needs no such care.
void Scene::OnComponentDeleted(Component* c) {
    if (c->updateIndex_ >= 0) {
        updaters_[c->updateIndex_] = nullptr;
        c->updateIndex_ = -1;
        updatersHaveHoles_ = true;
    }
}

void Scene::RunStarts() {
    // A Start may create objects whose Start must also run before their first Update.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        if (!c || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            c->startQueued_ = false;  // queued again on its next enable
            continue;
        }
        // Marked before the call, so a Start that disables and re-enables its component does not
        // queue it again.
        c->started_ = true;
        Guarded("Start", [&] { c->Start(); });
    }
    startQueue_.clear();
}

void Scene::RunUpdates() {
    // The count is fixed up front, so components enabled during this pass wait for a later one.
    // Slots are read afresh by index, since a callback may empty one or make the vector
    // reallocate.
    size_t count = updaters_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updaters_[i];
        if (!c || !c->started_) continue;
        Guarded("Update", [&] { c->Update(); });
    }
}

size_t Scene::UpdaterCount() const {
    return static_cast<size_t>(std::count_if(updaters_.begin(), updaters_.end(), [](Component* c) { return c != nullptr; }));
}

void Scene::FinishDestroy(GameObject* object) {
    // Deactivating first delivers OnDisable and stops routines across the subtree before any
    // OnDestroy runs here.
    if (object->activeInHierarchy()) OnBecameInactive(object);
    std::function<void(GameObject*)> notify = [&](GameObject* o) {
        for (auto& c : o->components_)
            if (c->awoken_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
        for (auto& ch : o->children_) notify(ch.get());
    };
    notify(object);
    // The parent is read after the callbacks, so an object that a handler re-parented is removed
    // from its current owner.
    if (GameObject* p = object->parent_) {
        auto& siblings = p->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == object; });
        if (it != siblings.end()) siblings.erase(it);
    } else {
        // The returned pointer is discarded, which frees the object and its children right here.
        Release(object);
    }
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    object->destroying_ = true;
    FinishDestroy(object);
}

void Scene::FlushDestroyed() {
    // OnDestroy handlers may destroy more; loop until quiet.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // The queue is moved into a local first, because handlers may append to the member while
        // this batch is processed.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : comps) {
            Component* c = ref.Get();
            if (!c) continue;
            DeliverDisable(c);
            if (c->awoken_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
            auto& list = c->gameObject_->components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            // OnDestroy may have enabled the component again and given it a new update slot, so
            // the slot is cleared once more before the component is freed.
            OnComponentDeleted(c);
            if (it != list.end()) list.erase(it);
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        // If a parent and its child are both queued and the parent goes first, the child's handle
        // reads null and is skipped.
        for (auto& ref : objs)
            if (GameObject* o = ref.Get()) FinishDestroy(o);
    }
    if (updatersHaveHoles_) {
        std::vector<Component*> packed;
        packed.reserve(updaters_.size());
        for (Component* c : updaters_)
            if (c) {
                // Packing keeps the update order and must renumber as it goes: [A, null, C]
                // becomes [A, C] and C's index drops from 2 to 1. With a stale index, disabling C
                // would empty the wrong slot.
                c->updateIndex_ = static_cast<int>(packed.size());
                packed.push_back(c);
            }
        updaters_ = std::move(packed);
        updatersHaveHoles_ = false;
    }
}

}  // namespace lumi
