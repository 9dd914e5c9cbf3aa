#pragma once
// The record of what mattered in a run — sounds, stored settings, door states, rooms, ads, URLs, log
// lines — one JSON object per event, stamped with the frame and time. Play scripts write it out and
// read it back; in normal play nothing listens and recording costs a branch.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumi {

class EventLog {
public:
    static EventLog& Get();
    void Record(const std::string& type, nlohmann::json fields = nlohmann::json::object());
    void SetRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    const std::vector<nlohmann::json>& events() const { return events_; }
    void Clear() { events_.clear(); }
    std::function<void(const nlohmann::json&)> listener;  // also told of each event

private:
    bool recording_ = false;
    std::vector<nlohmann::json> events_;
};

}  // namespace lumi
