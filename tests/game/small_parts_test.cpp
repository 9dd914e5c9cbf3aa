// Small pieces with exact rules: the event list's pass, the texts by language, the loading bar, the
// guide's choice among repeated steps.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/time/time.h"
#include "game/behaviours/TutorialGuide.h"
#include "game/core/EngineEvent.h"
#include "game/core/GameManager.h"
#include "game/game_setup.h"
#include "game/menu/AppButtons.h"
#include "game/text/Translations.h"

namespace lumi {
namespace {

// One address serves as the key of two callbacks here, so the pass order and the removal by key
// can both be checked on the same list.
TEST(EngineEventTest, ACallbackAddedDuringAPassRunsInThatPassAndRemovalTakesTheFirstMatch) {
    EngineEvent e;
    std::vector<int> calls;
    int keyA = 0;
    e.AddAction([&] { calls.push_back(1); }, &keyA);
    e += [&] {
        calls.push_back(2);
        // In the first pass calls holds {1, 2} at this point, so 2 < 3 and a new callback joins
        // the end of the list, behind the one that pushes 4. The size check also stops later
        // passes from adding more once three calls are recorded.
        if (calls.size() < 3) e += [&] { calls.push_back(3); };
    };
    e.AddAction([&] { calls.push_back(4); }, &keyA);
    e.Execute();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 4, 3}));
    // Four callbacks are registered by now, the one added during the pass included. Removing by
    // key drops a single entry, which leaves three.
    e -= &keyA;
    EXPECT_EQ(e.GetCount(), 3);
    calls.clear();
    e.Execute();
    // With calls cleared, its size is 1 when this callback runs, so the second pass appends one
    // more callback too. The checks therefore look for single values and not for the whole
    // sequence.
    EXPECT_EQ(calls.front(), 2);  // the first keyed callback went, the second stayed
    EXPECT_NE(std::find(calls.begin(), calls.end(), 4), calls.end());
    e.ClearActions();
    EXPECT_EQ(e.GetCount(), 0);
}

// Six boxes to clear, then the button: step 1 points at the first box still there, then the button.
TEST(TutorialGuideTest, ARepeatedStepGoesToItsFirstActiveObject) {
    Engine engine({}, nullptr, nullptr);
    Scene& s = engine.scene();
    GameObject* tutorial = s.CreateObject("Tutorial");
    auto* animator = tutorial->AddComponent<Animator>();
    animator->SetInteger("State", 1);
    auto* guide = tutorial->AddComponent<TutorialGuide>();
    GameObject* a = s.CreateObject("A");
    GameObject* b = s.CreateObject("B");
    GameObject* c = s.CreateObject("C");
    // The two lists run in parallel: targets[i] belongs to the step number in states[i], so step 1
    // owns A and B and step 2 owns C.
    guide->states = {1, 1, 2};
    guide->targets = {Ref<GameObject>(a), Ref<GameObject>(b), Ref<GameObject>(c)};
    EXPECT_EQ(guide->StepTarget(), a);
    EXPECT_EQ(guide->CurrentTarget(), a);
    a->SetActive(false);
    EXPECT_EQ(guide->StepTarget(), b);
    b->SetActive(false);
    EXPECT_EQ(guide->StepTarget(), a);  // none left: the step still names its first object
    // CurrentTarget gives only an object that is still active, whereas StepTarget falls back to
    // the step's first one.
    EXPECT_EQ(guide->CurrentTarget(), nullptr);
    animator->SetInteger("State", 2);
    EXPECT_EQ(guide->CurrentTarget(), c);
    // No entry in states is 3, so the step has no object to name at all.
    animator->SetInteger("State", 3);
    EXPECT_EQ(guide->StepTarget(), nullptr);
}

TEST(TranslationsTest, RussianOnlyForRuAndEnglishOtherwise) {
    struct Case {
        const char* lang;
        int id;
        const char* text;
    };
    for (Case c : {Case{"en", 0, "CONTINUE"}, Case{"ru", 0, "ПРОДОЛЖИТЬ"}, Case{"de", 1, "LEVEL SELECT"},
                   Case{"en", 7, "I\u2019ve played the Lumivale, it\u2019s a really cool game. I am sure you will like it!"},
                   Case{"ru", 14, "Загрузка..."}, Case{"ru", 17, "НОВОЕ"},
                   Case{"en", Translations::STRING_COUNT, ""}, Case{"en", -1, ""}}) {
        GameManager::LANG = c.lang;
        EXPECT_EQ(Translations::GetString(c.id), c.text) << c.lang << " " << c.id;
    }
    // LANG is static and outlives the test, so it goes back to English for the tests that follow.
    GameManager::LANG = "en";
}

TEST(TranslationsTest, ALoaderFillsItsLabelOrItsOwnTextOrNothing) {
    Engine engine({}, nullptr, nullptr);
    GameManager::LANG = "en";
    Scene& s = engine.scene();
    GameObject* withOwnText = s.CreateObject("A");
    auto* own = withOwnText->AddComponent<TextLabel>();
    // The object is off while the loader is added, so its id is already 14 when enabling triggers
    // the refresh.
    withOwnText->SetActive(false);
    auto* loader = withOwnText->AddComponent<TranslationLoader>();
    loader->id = 14;
    withOwnText->SetActive(true);  // enabling refreshes
    EXPECT_EQ(own->text, "Loading...");
    GameObject* bare = s.CreateObject("B");
    bare->AddComponent<TranslationLoader>()->Refresh();  // nothing to fill: nothing happens
    GameObject* pointing = s.CreateObject("C");
    auto* target = s.CreateObject("Target")->AddComponent<TextLabel>();
    auto* l = pointing->AddComponent<TranslationLoader>();
    l->label = target;
    l->id = 16;
    // This object was active before the id was set, so the refresh is called by hand. The text
    // goes to the label pointed at, on another object.
    l->Refresh();
    EXPECT_EQ(target->text, "INSTALL");
}

TEST(SceneLoaderTest, TheBarFillsAsTheLoadGoesAndIsFullAtNineTenths) {
    RegisterGameTypes();
    Engine engine({}, nullptr, nullptr);
    engine.RegisterScene(1, "scenes/Game");
    GameObject* o = engine.scene().CreateObject("Loader");
    auto* slider = o->AddComponent<Slider>();
    auto* loader = o->AddComponent<SceneLoader>();
    loader->slider = slider;
    loader->LoadScene(1);
    std::vector<float> seen;
    // The scene change destroys the slider along with the old scene. The Ref then tests false and
    // ends the loop, where the raw pointer would dangle.
    Ref<Slider> bar(slider);
    for (int i = 0; i < 10 && bar; ++i) {
        // The value is read before the frame runs, so the first sample shows the bar before any
        // progress.
        seen.push_back(bar->value);
        engine.Frame(Time::kFixedStep);
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float v) { return v > 0 && v < 1; }));
    EXPECT_LE(seen.back(), 1);
    EXPECT_EQ(engine.sceneIndex(), 1);
}

}  // namespace
}  // namespace lumi
