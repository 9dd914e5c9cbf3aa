#pragma once
// Resumable routines (C++20 coroutines) and delayed calls by method name.
//
//   Routine Fade() { for (float t = 0; t < 1; t += Time::deltaTime) { ...; co_await NextFrame{}; } }
//   StartRoutine(this, Fade());
//
// Starting a routine runs it at once up to its first wait. It resumes in the frame's scheduling step,
// never in the step of the frame it waited in (so NextFrame is the next frame and Seconds{0.5} is 30
// frames on, wherever it was started), and is stopped when its owner is destroyed or its object is
// deactivated — even from inside its own body, which then ends at its next wait.
// Delayed calls fire in the first step at least `seconds` after the frame they were asked in.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace lumi {

struct NextFrame {};
struct Seconds {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frame, Seconds, Until } wait = Wait::None;
        float remaining = 0;
        std::function<bool()> condition;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always await_transform(NextFrame) {
            wait = Wait::Frame;
            return {};
        }
        std::suspend_always await_transform(Seconds s) {
            wait = Wait::Seconds;
            remaining = s.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitUntil u) {
            wait = Wait::Until;
            condition = std::move(u.condition);
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// Id of a running routine; 0 when it finished during its first run.
using RoutineId = long;

class Scheduler {
public:
    static Scheduler& Get();

    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineId id) const;

    void InvokeLater(Component* owner, std::function<void()> call, float seconds);
    void CancelInvokes(const Component* owner);

    // Frame step: due delayed calls, then every routine whose wait is over. Runs after Time::Advance.
    void Tick(float dt);
    void Clear();
    size_t RoutineCount() const { return routines_.size(); }
    // Scheduler seconds until something here is due: the next delayed call or a routine waiting out
    // Seconds; 0 while a routine waits a frame or a condition (it wants every frame); infinity when idle.
    double SecondsToNextWake() const;

private:
    struct Entry {
        RoutineId id;
        Ref<Component> owner;
        Routine::Handle handle;
        long waitedIn;   // frame of its last wait
        double wakeAt;   // Seconds: scheduler time it may resume at
    };
    struct Delayed {
        Ref<Component> owner;
        const Component* ownerKey;
        std::function<void()> call;
        double due;
        long order;
    };
    bool Resume(Routine::Handle h);  // false once finished or stopped
    void Kill(Routine::Handle& h);   // destroys, or marks it if it is running right now
    void NoteWait(Entry& e) const;
    double Now() const;

    std::vector<Entry> routines_;
    std::vector<Delayed> delayed_;
    // Routines being resumed (a routine may start another); stopping one of them waits for its wait.
    std::vector<std::pair<Routine::Handle, bool>> running_;
    RoutineId nextId_ = 1;
    long nextOrder_ = 0;
    double clock_ = 0;  // sum of the steps; double so whole seconds stay whole
    long tickFrame_ = 0;
};

inline RoutineId StartRoutine(Component* owner, Routine routine) {
    return Scheduler::Get().Start(owner, std::move(routine));
}

}  // namespace lumi
