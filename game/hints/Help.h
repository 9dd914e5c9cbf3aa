#pragma once
// The help bubbles: HelpData's 21 messages in English and Russian, and the speech bubble `Help`
// that pages through the messages it is given. The codes in the code messages come from the keypad
// code table (game/core/KeypadCodes.h), the same one the keypads read.
//
// A bubble keeps its place for good: re-enabled after its last message, it shows that last message
// again (its index stays past the end, so a tap only closes it again).
#include <array>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "game/behaviours/ItemControl.h"
#include "game/core/RoomController.h"
#include "game/core/GameManager.h"

namespace lumi {

class GameManager;

struct HelpData {
    static constexpr int MESSAGE_COUNT = 21;
    static const std::array<std::string, MESSAGE_COUNT>& MESSAGES_EN();
    static const std::array<std::string, MESSAGE_COUNT>& MESSAGES_RU();
};

class Help : public ItemControl, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<int> messages;  // HelpData indices, in the order shown
    Ref<TextLabel> label;
    int msgIndex = 0;
    bool isClosable = true;     // after the last message a tap hides the bubble
    bool dontPlaySound = false; // otherwise every tap plays sndOkay

    // "" for an index outside the table.
    static std::string GetHelpMessage(int id);
    void Clicked();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeInfo<Help>& t);

private:
    void Show();
    GameManagerRef gameManager;
};

// Until the last room ships, the open doorway of the last room shipped says that more rooms are coming:
// this shows `bubble` while that room is on screen with its door open, and hides it otherwise.
class LastRoomHelp : public Component {
public:
    Ref<GameObject> bubble;
    void Update() override;
    static void Describe(TypeInfo<LastRoomHelp>& t);
};

}  // namespace lumi
