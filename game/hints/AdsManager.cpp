#include "game/hints/AdsManager.h"

#include "engine/core/event_log.h"

namespace lumi {

AdsManager* AdsManager::Instance = nullptr;

void AdsManager::Awake() {
    if (!Instance) Instance = this;
}

void AdsManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void AdsManager::ShowBanner() { EventLog::Get().Record("ad", {{"kind", "banner"}}); }
void AdsManager::ShowIterstitial() { EventLog::Get().Record("ad", {{"kind", "interstitial"}}); }

}  // namespace lumi
