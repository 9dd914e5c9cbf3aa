#pragma once
// Interface texts in English and Russian, by id; GameManager::LANG picks the column.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"

namespace lumi {

class Translations {
public:
    // Ids 0..16 are the menu, store and promo texts; 17 on are the bonus badges and the house ads.
    static constexpr int STRING_COUNT = 22;
    static const char* const STRINGS_EN[STRING_COUNT];
    static const char* const STRINGS_RU[STRING_COUNT];
    // Ids outside the table give "".
    static std::string GetString(int id);
    // Said at the doorway of the last room shipped, until the rooms after it ship.
    static std::string MoreRoomsComing();
    static std::string RateOnPhoneOnly();  // the rate button where no store could be opened
    // F12's answer: the folder the picture went to, or that it could not be saved.
    static std::string ScreenshotSaved(const std::string& folder, bool saved);
    // The room-key tab in the last room, which has no room after it to open.
    static std::string NoNextRoom();
};

// Puts the text of its id into its label whenever it is enabled.
class TranslationLoader : public Component {
public:
    Ref<TextLabel> label;
    int id = 0;
    void Refresh();
    void OnEnable() override { Refresh(); }
    static void Describe(TypeInfo<TranslationLoader>& t);
};

}  // namespace lumi
