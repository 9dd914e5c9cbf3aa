/*
 * Keeps callbacks in the order they were added and runs them by index, not by iterator, so a
 * callback that adds another and makes the vector reallocate does not break the pass.
 */
#include "game/core/EngineEvent.h"

#include <algorithm>

#include "engine/core/scene.h"

namespace lumi {

void EngineEvent::AddAction(Action action, const void* key) { actions_.emplace_back(key, std::move(action)); }

void EngineEvent::RemoveAction(const void* key) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](auto& a) { return a.first == key; });
    if (it != actions_.end()) actions_.erase(it);
}

void EngineEvent::Execute() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        Action a = actions_[i].second;  // a copy: the callback may remove itself
        Guarded("event", a);
    }
}

}  // namespace lumi
