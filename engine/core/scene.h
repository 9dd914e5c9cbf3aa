#pragma once
// The scene: owner of every root object, and of the lifecycle bookkeeping (Start queue, Update list,
// end-of-frame destruction). Changing the tree during Update is safe: new components join the Update
// list and run from the next frame; destruction is deferred to the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace lumi {

class Scene {
public:
    explicit Scene(std::string name = "Scene");
    ~Scene();

    const std::string& name() const { return name_; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    std::vector<GameObject*> Roots() const;

    // Deferred to the end of the frame.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // At once (scene teardown and tests).
    void DestroyImmediate(GameObject* object);

    // Active objects only, in tree order.
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindObjectsWithTag(const std::string& tag) const;
    // Search every object (inactive too) in tree order.
    GameObject* FindByName(const std::string& name, bool includeInactive = false) const;
    void ForEachObject(const std::function<void(GameObject*)>& fn, bool includeInactive = true) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;

    // Moves a root object of another scene into this one (objects that survive a scene load).
    void Adopt(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> Release(GameObject* root);

    // Frame steps.
    void RunStarts();
    void RunUpdates();
    void FlushDestroyed();
    // Components visited by RunUpdates: enabled, in an active object, and overriding Update.
    size_t UpdaterCount() const;

    // Lifecycle hooks used by GameObject/Component.
    void OnBecameActive(GameObject* object);
    void OnBecameInactive(GameObject* object);
    void OnComponentEnabledChanged(Component* component);
    void OnComponentAttached(Component* component);
    void OnComponentDeleted(Component* component);

    // Error sink for a callback that threw: the frame goes on, like a mobile engine's log.
    static void ReportError(const std::string& where, const std::exception& e);

private:
    void QueueStart(Component* c);
    void DeliverEnable(Component* c);
    void DeliverDisable(Component* c);
    void FinishDestroy(GameObject* object);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> updaters_;
    bool updatersHaveHoles_ = false;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(
        [&](GameObject* o) {
            if (!found) found = o->GetComponent<T>();
        },
        includeInactive);
    return found;
}

// Runs fn and reports (does not propagate) an exception, so one broken callback never stops the game.
template <class F>
void Guarded(const char* where, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Scene::ReportError(where, e);
    }
}

}  // namespace lumi
