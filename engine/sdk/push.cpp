/*
 * Keeps this device's player id and tags in memory and mirrors them to push.json in the data
 * folder. StartInit points the service at a folder, then EndInit loads or makes the id and
 * delivers the notifications that had to wait. A payload is parsed before it is queued and again
 * when the queue is drained, so the handler only gets checked ones.
 */
#include "engine/sdk/push.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/event_log.h"
#include "engine/core/log.h"
#include "engine/io/file_io.h"
#include "engine/sdk/sdk_settings.h"

namespace lumi {

namespace {
using OrderedJson = nlohmann::ordered_json;

// A payload value's text form: strings as they are, everything else as JSON.
std::string TextForm(const OrderedJson& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

bool BadTagName(const std::string& name, std::string& why) {
    // The result is read from `why`, so it must come in empty. The limit counts bytes: 128 pass,
    // 129 do not. Reading them as unsigned char lets UTF-8 bytes from 0x80 up through; as negative
    // chars they would fall below 0x20.
    if (name.empty()) why = "an empty tag name";
    else if (name.size() > PushService::kMaxTagLength) why = "a tag name longer than 128 characters";
    else
        for (unsigned char c : name)
            if (c < 0x20 || c == 0x7F) why = "a tag name with control characters";
    return !why.empty();
}

std::string NewPlayerId() {
    std::random_device rd;
    std::mt19937_64 rng(rd());
    const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        // `i` counts hex digits, not positions in the text, so hyphens before digits 8, 12, 16 and
        // 20 give groups of 8-4-4-4-12, 36 characters in all.
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += hex[rng() % 16];
    }
    return id;
}
}  // namespace

PushService& PushService::Get() {
    static PushService service;
    return service;
}

// Drops the handler and the waiting notifications too; push.json stays as it is.
void PushService::Reset() { *this = PushService(); }

void PushService::StartInit(const std::string& appId, const std::string& dataDir) {
    // A new game (a new data folder) starts from what that folder holds.
    appId_ = appId;
    validId_ = IsPushAppId(appId);
    if (!validId_) LogError("push: the application id \"" + appId + "\" is not a UUID; the device is not registered");
    playerId_.clear();
    tags_.clear();
    initialised_ = false;
    // An empty path turns Load and Store into no-ops, so the id and tags then live in memory only.
    // The handler and the waiting notifications are kept across a new start.
    file_ = dataDir.empty() ? "" : (std::filesystem::path(dataDir) / "push.json").string();
}

void PushService::EndInit() {
    if (!validId_) return;  // notifications opened meanwhile keep waiting
    Load();
    // Still empty when the file was missing, damaged or held no id. If Load gave up on an
    // unavailable file, Store does nothing and the new id lasts for this session only.
    if (playerId_.empty()) {
        playerId_ = NewPlayerId();
        Store();
    }
    // Must be set before the loop below, or Open would queue each notification again instead of
    // handling it.
    initialised_ = true;
    EventLog::Get().Record("push", {{"init", appId_}});
    std::vector<std::string> waiting;
    waiting.swap(pending_);
    for (const std::string& json : waiting) Open(json);
}

void PushService::SendTag(const std::string& name, const std::string& value) {
    tags_[name] = value;
    EventLog::Get().Record("push", {{"tag", name}, {"value", value}});
    Store();
}

void PushService::DeleteTag(const std::string& name) {
    tags_.erase(name);
    EventLog::Get().Record("push", {{"untag", name}});
    Store();
}

bool PushService::Parse(const std::string& json, Payload& out, std::string& why) const {
    if (json.size() > kMaxPayloadBytes) {
        why = "larger than 4 KB";
        return false;
    }
    // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
    OrderedJson root = OrderedJson::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        why = "not a JSON object";
        return false;
    }
    const OrderedJson& data = root.contains("additionalData") ? root["additionalData"] : root;
    if (!data.is_object()) {
        why = "its additional data is not an object";
        return false;
    }
    for (auto& [key, value] : data.items()) {
        std::string text = TextForm(value);
        // The value, not the key, is the tag's name here. `out` may already hold earlier entries
        // on failure, so the caller must not use it.
        if ((key == "AddTag" || key == "DeleteTag") && BadTagName(text, why)) return false;
        out.emplace_back(key, text);
    }
    return true;
}

bool PushService::Open(const std::string& json) {
    Payload payload;
    std::string why;
    if (!Parse(json, payload, why)) {
        Log(LogLevel::Warning, "push: a notification was dropped: " + why);
        return false;
    }
    // Checked above already, so true means accepted, though the handler runs only at EndInit.
    if (!initialised_) {
        pending_.push_back(json);
        return true;
    }
    EventLog::Get().Record("push", {{"opened", payload.size()}});
    if (handler_) handler_(payload);
    return true;
}

void PushService::Load() {
    if (file_.empty()) return;
    fileio::RemoveStaleTemps(file_);  // left by a write cut short
    fileio::ReadResult file = fileio::ReadFile(file_, {.maxBytes = fileio::MAX_PUSH_BYTES, .followLinks = false});
    if (file.status == fileio::ReadStatus::Missing) return;
    if (file.status == fileio::ReadStatus::Unavailable) {
        // It may hold a good id: never replace it this session.
        Log(LogLevel::Warning, "push: " + file_ + " cannot be read (" + file.why + "); nothing is stored this session");
        file_.clear();
        return;
    }
    nlohmann::json j = file.ok() ? nlohmann::json::parse(file.bytes, nullptr, false) : nlohmann::json();
    // A failed read arrives here as a null value. The path is kept, so EndInit's Store replaces
    // the damaged file.
    if (!j.is_object()) {
        Log(LogLevel::Warning, "push: " + file_ + " is unreadable (" + (file.ok() ? "not a JSON object" : file.why) +
                                   "); a new player id is made");
        return;
    }
    if (j.contains("playerId") && j["playerId"].is_string()) playerId_ = j["playerId"];
    if (j.contains("tags") && j["tags"].is_object())
        for (auto& [k, v] : j["tags"].items())
            if (v.is_string()) tags_[k] = v;
}

// Written whole beside the old file and renamed over it only once every byte is on disk, so neither a
// kill nor a full disk ever leaves half a file or an empty one.
void PushService::Store() const {
    if (file_.empty()) return;
    nlohmann::json j{{"playerId", playerId_}, {"tags", tags_}};
    // Without the replace handler, dump would throw on a tag that is not valid UTF-8.
    if (std::string why = fileio::WriteFileAtomic(file_, j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"); !why.empty())
        Log(LogLevel::Warning, "push: cannot save " + file_ + " (" + why + ")");
}

}  // namespace lumi
