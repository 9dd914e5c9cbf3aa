/*
 * Decides at start whether the player still has to consent. A stored consent key sends them on to
 * scene 1; otherwise the labels are filled in one language and the screen waits for its buttons.
 * The texts sit in one flat list, three per language, and currentLanguage holds the position of a
 * language's first text, which the derived screen reuses to pick its own link text. Accepting
 * stores the key that later starts look for.
 */
#include "game/consent/GDPR.h"

#include <algorithm>
#include <cctype>

#include "engine/core/probes.h"
#include "engine/engine.h"
#include "engine/platform/platform.h"
#include "engine/settings/prefs.h"

namespace lumi {

namespace {
void Open(const std::string& url) {
    if (Engine* e = Engine::Current()) e->OpenURL(url);
}

// The device language as the consent screen reads it: the script driver's or launcher's choice first.
std::string DeviceLanguageCode() {
    // A reader that returns an empty string counts as no choice, so the platform's language is
    // used.
    const Probes::Reader* override = Probes::GetReader("device-language");
    std::string code = override ? (*override)() : "";
    return code.empty() ? DeviceLanguage() : code;
}
}  // namespace

// Each language takes three entries in the order message, accept button, terms button. The numbers
// returned by LanguageIndex are positions in this list, so a new language goes at the end, with
// its own return value there and an entry in AD_PRIVACY_TEXTS.
GDPR::GDPR()
    : languages{
          "<b>Important information!</b>\n\nBy clicking the \"Accept\" button, I agree to the Privacy Policy and the Terms of Use.",
          "ACCEPT",
          "TERMS OF USE",
          "<b>Важная информация!</b>\n\nНажимая кнопку \"Принять\", я соглашаюсь с Политикой конфиденциальности и Условиями пользования.",
          "<b>ПРИНЯТЬ</b>",
          "УСЛОВИЯ ПОЛЬЗОВАНИЯ",
          "<b>Wichtige Information!</b>\n\nDurch Klicken auf die Schaltfläche \"Akzeptieren\" stimme ich der Datenschutzrichtlinie und den Nutzungsbedingungen zu.",
          "Akzeptieren",
          "Nutzungsbedingungen",
          "<b>重要信息！</b>\n\n通过点击“接受”按钮，我将同意隐私政策和使用条款。",
          "接受",
          "使用条款",
      } {}

void GDPR::Describe(TypeInfo<GDPR>& t) {
    t.Field("sceneLoader", &GDPR::sceneLoader).Field("message", &GDPR::message).Field("btnAccept", &GDPR::btnAccept)
        .Field("btnPolicy", &GDPR::btnPolicy)
        .Method("ShowPolicy", &GDPR::ShowPolicy).Method("AcceptPolicy", &GDPR::AcceptPolicy);
}

// Only the part before the first "-" or "_" counts, in lower case: "de-AT" becomes "de" and gives
// 6. A code without a separator is taken whole. Ukrainian and Belarusian share the Russian texts,
// and an unknown or empty code falls back to English at 0.
int GDPR::LanguageIndex(const std::string& deviceLanguage) {
    std::string code = deviceLanguage.substr(0, deviceLanguage.find_first_of("-_"));
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    if (code == "ru" || code == "uk" || code == "be") return 3;
    if (code == "de") return 6;
    if (code == "zh") return 9;
    return 0;
}

std::string GDPR::TermsUrl() { return std::string("http://") + LUMI_TERMS_HOST + "/legal.html"; }

void GDPR::Start() {
    // The key's presence decides, not its value.
    if (Prefs::HasKey(kConsentKey)) {
        if (sceneLoader) sceneLoader->LoadScene(1);
        Scene::Destroy(gameObject());
        return;
    }
    currentLanguage = LanguageIndex(DeviceLanguageCode());
    // The offset picks one text of the triple: German starts at 6, so its accept button reads
    // entry 7. Labels that aren't set are skipped.
    auto set = [&](Ref<TextLabel>& label, int offset) {
        if (label) label->SetText(languages[static_cast<size_t>(currentLanguage + offset)]);
    };
    set(message, 0);
    set(btnAccept, 1);
    set(btnPolicy, 2);
    if (auto* group = GetComponent<CanvasGroup>()) group->alpha = 1;
}

void GDPR::RememberConsent() { Prefs::SetInt(kConsentKey, 1); }

void GDPR::ShowPolicy() { Open(TermsUrl()); }

// Consent is stored even when no sceneLoader is set.
void GDPR::AcceptPolicy() {
    if (sceneLoader) sceneLoader->LoadScene(1);
    RememberConsent();
    Scene::Destroy(gameObject());
}

const char* const TavrinGDPR::AD_PRIVACY_TEXTS[4] = {
    "Ad network privacy policy",
    "Политика конфиденциальности рекламной сети",
    "Datenschutzrichtlinie des Werbenetzwerks",
    "广告网络隐私政策",
};

void TavrinGDPR::Start() {
    // The base must run first, because it sets currentLanguage. Dividing by three turns the
    // position in the flat list into a language number: 6 for German gives 2.
    GDPR::Start();
    if (adPrivacyLink) adPrivacyLink->SetText(AD_PRIVACY_TEXTS[currentLanguage / 3]);
}

void TavrinGDPR::Describe(TypeInfo<TavrinGDPR>& t) {
    t.Inherit<GDPR>().Field("adPrivacyLink", &TavrinGDPR::adPrivacyLink).Method("AdNetworkPrivacyPolicyClick", &TavrinGDPR::AdNetworkPrivacyPolicyClick);
}

std::string TavrinGDPR::AdNetworkPrivacyUrl() { return std::string("https://") + LUMI_ADNET_HOST + "/privacy-policy"; }

void TavrinGDPR::AdNetworkPrivacyPolicyClick() { Open(AdNetworkPrivacyUrl()); }

void GDPR_button::ShowPolicy() { Open(GDPR::TermsUrl()); }

}  // namespace lumi
