#pragma once
// The push-notification service, as the game talks to it: initialised with the game's push app id and
// an opened-notification handler, tags sent and deleted for this device, and the device's player id.
// This desktop back end keeps a stable player id and the tags in the data folder (push.json), and takes
// opened notifications from the script driver, a launch option or a launcher, as JSON payloads.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lumi {

class PushService {
public:
    // The additional data of an opened notification, in the payload's order, each value in its text form.
    using Payload = std::vector<std::pair<std::string, std::string>>;
    using OpenedHandler = std::function<void(const Payload&)>;
    static constexpr size_t kMaxPayloadBytes = 4096;
    static constexpr size_t kMaxTagLength = 128;

    static PushService& Get();

    // Start, handler and display option, end: the device is registered (its player id made or read).
    void StartInit(const std::string& appId, const std::string& dataDir);
    void SetNotificationOpenedHandler(OpenedHandler handler) { handler_ = std::move(handler); }
    void SetInFocusDisplaysNotification(bool on) { inFocusNotification_ = on; }
    void EndInit();

    void SendTag(const std::string& name, const std::string& value);
    void DeleteTag(const std::string& name);
    std::string PlayerId() const { return playerId_; }
    const std::map<std::string, std::string>& Tags() const { return tags_; }
    bool initialised() const { return initialised_; }

    // An opened notification's JSON: {"additionalData": {...}} or the data object itself. A payload
    // that is not a JSON object, is too large or names a bad tag is dropped whole with one log line;
    // false then. One opened before the game has initialised waits for EndInit.
    bool Open(const std::string& json);

    // Forgets everything in memory (tests; a new data folder).
    void Reset();

private:
    bool Parse(const std::string& json, Payload& out, std::string& why) const;
    void Load();
    void Store() const;

    std::string appId_, file_, playerId_;
    bool validId_ = false;
    std::map<std::string, std::string> tags_;
    OpenedHandler handler_;
    bool inFocusNotification_ = false, initialised_ = false;
    std::vector<std::string> pending_;
};

}  // namespace lumi
