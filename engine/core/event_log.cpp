/*
 * Builds one stamped JSON event, shows it to the listener, then stores it.
 */
#include "engine/core/event_log.h"

#include <cmath>

#include "engine/time/time.h"

namespace lumi {

EventLog& EventLog::Get() {
    static EventLog log;
    return log;
}

void EventLog::Record(const std::string& type, nlohmann::json fields) {
    if (!recording_ && !listener) return;
    nlohmann::json e = {{"frame", Time::frameCount}, {"t", std::round(Time::time * 1000.0) / 1000.0}, {"type", type}};
    // A field named frame, t or type overwrites the stamp.
    for (auto& [k, v] : fields.items()) e[k] = v;
    if (listener) listener(e);
    // Comes last because the move empties e.
    if (recording_) events_.push_back(std::move(e));
}

}  // namespace lumi
