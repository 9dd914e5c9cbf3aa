/*
 * Polls the preferences on every update for a save problem and turns one into a two-line message
 * on a panel that hides itself again. A new notice replaces the text and restarts the countdown,
 * so the latest trouble gets its full time.
 */
#include "game/menu/ProgressNotice.h"

#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"

namespace lumi {

namespace {

std::string NoticeText(Settings::Trouble trouble) {
    bool ru = GameManager::LANG == "ru";
    if (trouble == Settings::Trouble::InUse)
        return ru ? "Игра уже открыта в другом окне.\nЗдесь прогресс не сохраняется."
                  : "The game is already open elsewhere.\nProgress here is not saved.";
    return ru ? "Прогресс сейчас не сохраняется.\nИгра продолжается." : "Progress cannot be saved right now.\nPlay goes on.";
}

}  // namespace

void ProgressNotice::Update() {
    PrefsNotice notice = Prefs::TakeNotice();
    if (notice.trouble != Settings::Trouble::None) {
        if (label) label->SetText(NoticeText(notice.trouble));
        if (panel) panel->SetActive(true);
        left_ = showSeconds;
        return;
    }
    if (left_ <= 0) return;
    // Unscaled time lets the countdown run on while the game's clock is slowed or stopped. The
    // panel is switched off once, as the value reaches zero.
    left_ -= Time::unscaledDeltaTime;
    if (left_ <= 0 && panel) panel->SetActive(false);
}

void ProgressNotice::Describe(TypeInfo<ProgressNotice>& t) {
    t.Field("panel", &ProgressNotice::panel).Field("label", &ProgressNotice::label).Field("showSeconds", &ProgressNotice::showSeconds);
}

}  // namespace lumi
