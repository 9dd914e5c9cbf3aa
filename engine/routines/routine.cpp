#include "engine/routines/routine.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

namespace lumi {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

Scheduler& Scheduler::Get() {
    static Scheduler scheduler;
    return scheduler;
}

bool Scheduler::Resume(Routine::Handle h) {
    h.promise().wait = Routine::promise_type::Wait::None;
    h.resume();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            Scene::ReportError("routine", e);
        }
        return false;
    }
    return !h.done();
}

RoutineId Scheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!Resume(h)) {
        h.destroy();
        return 0;
    }
    RoutineId id = nextId_++;
    routines_.push_back({id, owner, h});
    return id;
}

void Scheduler::Stop(RoutineId id) {
    for (auto& e : routines_)
        if (e.id == id && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& e : routines_)
        if (e.handle && e.owner.Get() == owner) {
            e.handle.destroy();
            e.handle = {};
        }
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (auto& e : routines_)
        if (e.id == id && e.handle) return true;
    return false;
}

void Scheduler::InvokeLater(Component* owner, std::function<void()> call, float seconds) {
    delayed_.push_back({owner, owner, std::move(call), clock_ + seconds, nextOrder_++});
}

void Scheduler::CancelInvokes(const Component* owner) {
    std::erase_if(delayed_, [&](const Delayed& d) { return d.ownerKey == owner; });
}

void Scheduler::Tick(float dt) {
    clock_ += dt;
    // Delayed calls due by now, oldest first; calls scheduled meanwhile wait for a later frame.
    std::vector<Delayed> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (it->due <= clock_ + 1e-6f) {
            due.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& d : due)
        if (d.owner) Guarded("delayed call", d.call);

    size_t count = routines_.size();  // routines started during this pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Entry& e = routines_[i];
        if (!e.handle) continue;
        Component* owner = e.owner.Get();
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = true;
        switch (p.wait) {
            case Routine::promise_type::Wait::Seconds:
                p.remaining -= dt;
                ready = p.remaining <= 1e-6f;
                break;
            case Routine::promise_type::Wait::Until: {
                bool ok = false;
                Guarded("routine condition", [&] { ok = p.condition(); });
                ready = ok;
                break;
            }
            default:
                break;
        }
        if (!ready) continue;
        Routine::Handle h = e.handle;
        if (!Resume(h)) {
            // The entry may have moved if the routine started others; find it by id.
            for (auto& x : routines_)
                if (x.handle == h) x.handle = {};
            h.destroy();
        }
    }
    std::erase_if(routines_, [](const Entry& e) { return !e.handle; });
}

void Scheduler::Clear() {
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    delayed_.clear();
    clock_ = 0;
}

// Component's named delayed calls live here, next to the scheduler they use.
void Component::Invoke(const std::string& method, float seconds) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) {
        LogError("Invoke: " + (type_ ? type_->name : std::string("component")) + " has no method \"" + method + "\"");
        return;
    }
    auto call = m->call;
    Scheduler::Get().InvokeLater(this, [this, call] { call(this, ""); }, seconds);
}

void Component::CancelInvoke() { Scheduler::Get().CancelInvokes(this); }

bool Component::CallMethod(const std::string& method) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) return false;
    m->call(this, "");
    return true;
}

}  // namespace lumi
