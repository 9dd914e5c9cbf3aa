#pragma once
// An ordered list of parameterless callbacks. Execute re-reads the count before each call, so a
// callback added during a pass runs in that same pass.
#include <functional>
#include <vector>

namespace lumi {

using Action = std::function<void()>;

class EngineEvent {
public:
    // Callbacks compare equal by their key; a component passes itself so that it can remove its own.
    void AddAction(Action action, const void* key = nullptr);
    void RemoveAction(const void* key);
    void Execute();
    int GetCount() const { return static_cast<int>(actions_.size()); }
    void ClearActions() { actions_.clear(); }

    friend EngineEvent& operator+=(EngineEvent& e, Action a) {
        e.AddAction(std::move(a));
        return e;
    }
    // Removes the first callback added under this key.
    friend EngineEvent& operator-=(EngineEvent& e, const void* key) {
        e.RemoveAction(key);
        return e;
    }

private:
    std::vector<std::pair<const void*, Action>> actions_;
};

}  // namespace lumi
