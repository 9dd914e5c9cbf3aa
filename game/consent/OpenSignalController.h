#pragma once
// Push notifications: initialises the push service when the game scene starts, applies the tags an
// opened notification asks for, and a hidden gesture (five taps within a second on the room label)
// copies the player id to the clipboard with a small confirmation overlay.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/routines/routine.h"
#include "engine/sdk/push.h"

namespace lumi {

class OpenSignalController : public Component {
public:
    int clickCount = 0;
    bool isShowingGUI = false;

    static void HandleNotificationOpened(const PushService::Payload& additionalData);
    // One payload entry: "AddTag" sends the tag with "1", "DeleteTag" deletes it; other keys are ignored.
    static void ActiveData(const std::string& key, const std::string& value);
    static std::string GetPlayerId();
    static bool CopyToClipboardPlayerID();
    void CopyPlayerID();
    Routine PlayerID();

    void Start() override;
    void Update() override;  // draws the overlay while it is shown
    static void Describe(TypeInfo<OpenSignalController>& t);

    // The overlay's rectangles on a screen `width` pixels wide (x, y, w, h; origin top left).
    struct Rect {
        int x, y, w, h;
    };
    static Rect BoxRect(int width) { return {width / 2 - 150, 20, 300, 80}; }
    static Rect ButtonRect(int width) { return {width / 2 - 50, 50, 100, 20}; }
    static Rect VersionRect(int width) { return {width / 2 - 25, 75, 50, 20}; }
};

}  // namespace lumi
