#pragma once
// The advertising facade. So far it records what it is asked for (banner, interstitial) in the event
// log and draws nothing; callers skip ads altogether when Instance is null.
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class AdsManager : public Component {
public:
    static AdsManager* Instance;
    void ShowBanner();
    void ShowIterstitial();
    void Awake() override;
    void OnDestroy() override;
    static void Describe(TypeInfo<AdsManager>&) {}
};

}  // namespace lumi
