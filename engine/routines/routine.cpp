/*
 * Runs coroutines and delayed calls on a clock that Tick advances. Start runs a routine at once up
 * to its first wait; after that Tick resumes it whenever its wait is over, and NoteWait records
 * the next one. The scheduler owns the handles it lists: Kill destroys a suspended routine, while
 * one stopped during its own run is destroyed by whoever called Resume. Since routines can start
 * and stop others, Stop and StopAll only blank entries, and Tick erases those at its end.
 */
#include "engine/routines/routine.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/time/time.h"

namespace lumi {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        // The source must be emptied, or both destructors would destroy the same coroutine.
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

// With clock_ at 5 and deltaTime 0.02, a wait begun before Tick counts from 5.02; counted from 5
// it would end a step early.
double Scheduler::Now() const {
    // Asked during a frame whose step has not run yet: that frame's time.
    return Time::frameCount == tickFrame_ ? clock_ : clock_ + Time::deltaTime;
}

void Scheduler::Kill(Routine::Handle& h) {
    if (!h) return;
    for (auto& [running, stopped] : running_)
        if (running == h) {
            // Destroying a coroutine while it runs is undefined; Resume destroys it when it next waits.
            stopped = true;
            h = {};
            return;
        }
    h.destroy();
    h = {};
}

// Returns false when the routine has finished, failed or been stopped while running; the caller
// must then destroy the handle.
bool Scheduler::Resume(Routine::Handle h) {
    h.promise().wait = Routine::promise_type::Wait::None;
    // This is a stack because a routine may start another from its own body. The flag is how Kill
    // reports a stop back to this call.
    running_.push_back({h, false});
    h.resume();
    bool stopped = running_.back().second;
    running_.pop_back();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            Scene::ReportError("routine", e);
        }
        return false;
    }
    return !stopped && !h.done();
}

void Scheduler::NoteWait(Entry& e) const {
    e.waitedIn = Time::frameCount;
    const auto& p = e.handle.promise();
    if (p.wait == Routine::promise_type::Wait::Seconds) e.wakeAt = Now() + p.remaining;
}

RoutineId Scheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    // A routine that ends before its first wait never gets an entry, and its caller gets id 0.
    if (!Resume(h)) {
        h.destroy();
        return 0;
    }
    Entry e{nextId_++, owner, h, 0, 0};
    NoteWait(e);
    routines_.push_back(e);
    return e.id;
}

void Scheduler::Stop(RoutineId id) {
    for (auto& e : routines_)
        if (e.id == id) Kill(e.handle);
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& e : routines_)
        if (e.handle && e.owner.Get() == owner) Kill(e.handle);
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (auto& e : routines_)
        if (e.id == id && e.handle) return true;
    return false;
}

void Scheduler::InvokeLater(Component* owner, std::function<void()> call, float seconds) {
    // The owner is stored twice: Tick checks the reference before calling, and CancelInvokes
    // compares the plain key.
    delayed_.push_back({owner, owner, std::move(call), Now() + seconds, nextOrder_++});
}

void Scheduler::CancelInvokes(const Component* owner) {
    std::erase_if(delayed_, [&](const Delayed& d) { return d.ownerKey == owner; });
}

void Scheduler::Tick(float dt) {
    clock_ += dt;
    tickFrame_ = Time::frameCount;
    // Summed steps can land a hair short of the due time; the slack keeps that from costing a
    // whole extra frame.
    constexpr double kSlack = 1e-6;
    // Delayed calls due by now, oldest first; calls scheduled meanwhile wait for a later frame.
    std::vector<Delayed> due;
    // Due calls are moved out before any of them runs, because a call may add to delayed_ and
    // upset the iteration.
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (it->due <= clock_ + kSlack) {
            due.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    // The owner is checked just before its call, as an earlier call in the batch may have
    // destroyed it.
    for (auto& d : due)
        if (d.owner) Guarded("delayed call", d.call);

    size_t count = routines_.size();  // routines started during this pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Entry& e = routines_[i];
        if (!e.handle) continue;
        Component* owner = e.owner.Get();
        // An inactive owner ends its routines for good; they are not paused and do not resume on
        // reactivation.
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            Kill(e.handle);
            continue;
        }
        // A wait begun in this frame, for instance by a routine that a delayed call above started,
        // lasts at least until the next one.
        if (e.waitedIn == Time::frameCount) continue;
        auto& p = e.handle.promise();
        bool ready = true;
        switch (p.wait) {
            case Routine::promise_type::Wait::Seconds:
                ready = clock_ + kSlack >= e.wakeAt;
                break;
            case Routine::promise_type::Wait::Until: {
                // Starting from false, a condition that gives no answer counts as not ready.
                bool ok = false;
                Guarded("routine condition", [&] { ok = p.condition(); });
                ready = ok;
                break;
            }
            default:
                break;
        }
        if (!ready) continue;
        // Copied because e may dangle once Resume has let the list grow.
        Routine::Handle h = e.handle;
        RoutineId id = e.id;
        bool alive = Resume(h);
        // The list may have grown (and moved) while it ran; find the entry again.
        Entry* self = nullptr;
        for (auto& x : routines_)
            if (x.id == id) self = &x;
        if (alive && self && self->handle) {
            NoteWait(*self);
        } else {
            // A routine that stopped itself already has a blank entry, yet its coroutine still
            // exists, so the copy h is what gets destroyed.
            if (self) self->handle = {};
            h.destroy();
        }
    }
    std::erase_if(routines_, [](const Entry& e) { return !e.handle; });
}

double Scheduler::SecondsToNextWake() const {
    double next = std::numeric_limits<double>::infinity();
    for (auto& d : delayed_) next = std::min(next, d.due - clock_);
    for (auto& e : routines_) {
        if (!e.handle) continue;
        // A wait without a set time has to be checked every frame, hence 0. With nothing waiting
        // at all the result is infinity.
        if (e.handle.promise().wait != Routine::promise_type::Wait::Seconds) return 0;
        next = std::min(next, e.wakeAt - clock_);
    }
    return std::max(0.0, next);
}

void Scheduler::Clear() {
    for (auto& e : routines_) Kill(e.handle);
    routines_.clear();
    delayed_.clear();
    clock_ = 0;
    // Marks this frame as already stepped, so Now() gives 0 at once instead of adding deltaTime.
    tickFrame_ = Time::frameCount;
}

// Component's named delayed calls live here, next to the scheduler they use.
void Component::Invoke(const std::string& method, float seconds) {
    // The name is resolved now, so a wrong one is logged at the request and not when the delay
    // ends.
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) {
        LogError("Invoke: " + (type_ ? type_->name : std::string("component")) + " has no method \"" + method + "\"");
        return;
    }
    auto call = m->call;
    // The captured this relies on the owner passed beside it: Tick skips the call once that
    // reference is null.
    Scheduler::Get().InvokeLater(this, [this, call] { call(this, ""); }, seconds);
}

void Component::CancelInvoke() { Scheduler::Get().CancelInvokes(this); }

bool Component::CallMethod(const std::string& method) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    // Unlike Invoke, an unknown name is not logged but left to the caller.
    if (!m) return false;
    m->call(this, "");
    return true;
}

}  // namespace lumi
