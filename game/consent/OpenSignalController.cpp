/*
 * Connects the game to the push service and runs the hidden player id gesture. Start registers a
 * static handler that turns an opened notification's data into tag changes. Separately, taps are
 * counted while a one-second routine waits, and that routine alone decides whether Update begins
 * drawing the confirmation.
 */
#include "game/consent/OpenSignalController.h"

#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/debug_overlay.h"
#include "engine/sdk/sdk_settings.h"

namespace lumi {

void OpenSignalController::Describe(TypeInfo<OpenSignalController>& t) {
    t.Method("CopyPlayerID", &OpenSignalController::CopyPlayerID);
}

void OpenSignalController::Start() {
    if (!PushSupported()) return;  // no notifications on this device: nothing is offered or registered
    PushService& push = PushService::Get();
    Engine* engine = Engine::Current();
    // Without a running engine the service gets an empty data directory.
    push.StartInit(SdkSettings::Get().pushAppId, engine ? engine->config().dataDir : "");
    push.SetNotificationOpenedHandler(HandleNotificationOpened);
    // Notifications arriving while the game is in front show as system notifications.
    push.SetInFocusDisplaysNotification(true);
    push.EndInit();
}

void OpenSignalController::HandleNotificationOpened(const PushService::Payload& additionalData) {
    // The key is the command and the value names the tag: "AddTag" with "vip" sets the tag "vip"
    // to "1".
    for (const auto& [key, value] : additionalData) ActiveData(key, value);
}

void OpenSignalController::ActiveData(const std::string& key, const std::string& value) {
    if (key == "AddTag") PushService::Get().SendTag(value, "1");
    else if (key == "DeleteTag") PushService::Get().DeleteTag(value);
}

std::string OpenSignalController::GetPlayerId() { return PushService::Get().PlayerId(); }

// Success is judged by reading the clipboard back; if it is empty, PlayerID leaves the overlay
// hidden.
bool OpenSignalController::CopyToClipboardPlayerID() {
    SetClipboardText(GetPlayerId());
    return !GetClipboardText().empty();
}

// Only the first tap starts the routine; later ones just raise the count, so a single timer runs
// per burst.
void OpenSignalController::CopyPlayerID() {
    if (clickCount == 0) {
        StartRoutine(this, PlayerID());
        clickCount = 1;
    } else {
        ++clickCount;
    }
}

Routine OpenSignalController::PlayerID() {
    co_await Seconds{1};
    // Checked once the second is over, so the overlay appears then and not on the fifth tap. The
    // reset lets the next tap open a new window, whatever the outcome.
    if (clickCount > 4 && CopyToClipboardPlayerID()) isShowingGUI = true;
    clickCount = 0;
}

void OpenSignalController::Update() {
    if (!isShowingGUI) return;
    Engine* engine = Engine::Current();
    // With the fallback width of 540 the box starts at x 120 and the button at 220.
    int width = engine && engine->render() ? engine->render()->Width() : 540;
    Rect box = BoxRect(width), button = ButtonRect(width), version = VersionRect(width);
    DebugOverlay::Box(box.x, box.y, box.w, box.h, {0.1f, 0.1f, 0.15f, 0.9f});
    DebugOverlay::Label(box.x + 12, box.y + 14, "Player ID is copied to clipboard!", 16);
    // The button is drawn and polled in the same call, so it must run every frame while the
    // overlay shows.
    if (DebugOverlay::Button(button.x, button.y, button.w, button.h, "OK!")) isShowingGUI = false;
    DebugOverlay::Label(version.x, version.y + 10, std::string("v.") + LUMI_VERSION, 12);
}

}  // namespace lumi
