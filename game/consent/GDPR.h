#pragma once
// The privacy consent screen of the first start: a notice in the device's language (English, Russian,
// German or Chinese), an accept button that remembers the consent and loads the game, and links to the
// terms of use (and, on TavrinGDPR, the ad network's privacy policy). Once accepted, later starts pass
// straight through.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite_renderer.h"
#include "game/menu/AppButtons.h"

namespace lumi {

class GDPR : public Component {
public:
    Ref<SceneLoader> sceneLoader;
    Ref<TextLabel> message, btnAccept, btnPolicy;
    int currentLanguage = 0;
    std::vector<std::string> languages;

    static constexpr const char* kConsentKey = "GDPR_info";
    // Stores the consent, as accepting does (also for tests and tools that start as a returning player).
    static void RememberConsent();

    GDPR();
    void ShowPolicy();
    void AcceptPolicy();
    // The first of the three texts for a device language ("ru", "uk", "de-AT", "zh_TW", ...).
    static int LanguageIndex(const std::string& deviceLanguage);
    static std::string TermsUrl();

    void Start() override;
    static void Describe(TypeInfo<GDPR>& t);
};

class TavrinGDPR : public GDPR {
public:
    Ref<TextLabel> adPrivacyLink;
    // The link's text per language, in the order of the notice's languages (English, Russian, German, Chinese).
    static const char* const AD_PRIVACY_TEXTS[4];

    void Start() override;
    void AdNetworkPrivacyPolicyClick();
    static std::string AdNetworkPrivacyUrl();
    static void Describe(TypeInfo<TavrinGDPR>& t);
};

class GDPR_button : public Component {
public:
    void ShowPolicy();
    static void Describe(TypeInfo<GDPR_button>& t) { t.Method("ShowPolicy", &GDPR_button::ShowPolicy); }
};

}  // namespace lumi
