#pragma once
// The advertising facade. Only its entry points exist so far; the scene holds no ads manager yet, and
// every caller skips ads when Instance is null.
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
