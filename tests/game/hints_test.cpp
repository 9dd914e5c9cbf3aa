// The hint catalogue, its coin purchases, the help bubbles and the keypad codes they give.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/event_log.h"
#include "engine/engine.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/KeypadCodes.h"
#include "game/core/Progress.h"
#include "game/core/RoomController.h"
#include "game/game_setup.h"
#include "game/hints/Help.h"
#include "game/hints/Store.h"
#include "game/hints/Tips.h"
#include "game/inventory/Keyboard.h"
#include "tests/game/launched_game.h"

namespace lumi {
namespace {

// Checks the hint system at two levels. The Catalogue tests read the hint records, bubble messages
// and keypad codes from the resource folder, and one of them also instantiates the door templates
// to compare their keypads with the code table. The HintsInGame tests run on the launched game, so
// that purchases can be checked against stored coins and the balance label, and bubbles against
// animator states and logged sounds. GameManager::LANG is shared by the whole process, so a test
// that switches it sets it back to "en" before it ends.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { TemplateLibrary::Get().SetRoot(LUMI_RESOURCE_DIR); }
};

TEST_F(Catalogue, EveryRoomHasARecordInBothLanguagesWithExactlyTheEmptyTextsListed) {
    struct Span {
        const char* lang;
        int from, to;
        bool title, help;
    };
    // For each language the spans cover rooms 1 to 100 with no gap or overlap, so a text gained or
    // lost in one room fails. Room 44, for example, must have a help text in English but only a
    // title in Russian. Adding texts means moving these bounds.
    for (Span s : {Span{"en", 1, 1, true, false}, Span{"en", 2, 45, true, true}, Span{"en", 46, 65, true, false},
                   Span{"en", 66, 100, false, false}, Span{"ru", 1, 43, true, true}, Span{"ru", 44, 65, true, false},
                   Span{"ru", 66, 100, false, false}}) {
        for (int room = s.from; room <= s.to; ++room) {
            SCOPED_TRACE(std::string(s.lang) + " room " + std::to_string(room));
            const RoomTips* t = Tips::GetRoomTips(room, s.lang);
            // ASSERT leaves the test on a missing record, because the lines below dereference it.
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetRoomID(), room);
            EXPECT_EQ(!t->GetTip().empty(), s.title);
            EXPECT_EQ(!t->GetHelp().empty(), s.help);
            // The costs are the same for rooms without any text. The outer parentheses keep the
            // macro from splitting its arguments at the commas inside the braces.
            EXPECT_EQ((std::array<int, 3>{t->GetTipCost(), t->GetHelpCost(), t->GetSkipCost()}), (std::array<int, 3>{10, 60, 150}));
        }
    }
    EXPECT_EQ(Tips::TIPS_EN().size(), 100u);
    EXPECT_EQ(Tips::TIPS_RU().size(), 100u);
    EXPECT_EQ(Tips::TIPS_EN()[69].GetRoomID(), 70);  // room order
}

TEST_F(Catalogue, OnlyExactlyRuChoosesRussianAndUnknownRoomsHaveNoRecord) {
    // Comparing addresses proves that the very same table is returned, not an equal copy of it.
    EXPECT_EQ(&Tips::GetTipsByLang("de"), &Tips::TIPS_EN());
    EXPECT_EQ(&Tips::GetTipsByLang("RU"), &Tips::TIPS_EN());
    EXPECT_EQ(&Tips::GetTipsByLang("ru"), &Tips::TIPS_RU());
    EXPECT_EQ(Tips::GetRoomTips(12, "de"), &Tips::TIPS_EN()[11]);
    // The overload without a language follows GameManager::LANG. The check uses EXPECT, which
    // carries on after a failure, so the line that restores "en" is still reached.
    GameManager::LANG = "ru";
    EXPECT_EQ(Tips::GetRoomTips(12), &Tips::TIPS_RU()[11]);
    GameManager::LANG = "en";
    // Room 70 has a record whose texts are empty, which callers must tell apart from the null
    // given for rooms 0 and 101.
    const RoomTips* r70 = Tips::GetRoomTips(70);
    ASSERT_NE(r70, nullptr);
    EXPECT_EQ(r70->GetTip(), "");
    EXPECT_EQ(r70->GetHelp(), "");
    EXPECT_EQ(Tips::GetRoomTips(0), nullptr);
    EXPECT_EQ(Tips::GetRoomTips(101), nullptr);
    // a scan, not an index: the first record with the id wins wherever it stands
    std::vector<RoomTips> odd = {RoomTips(5, "a", ""), RoomTips(3, "first", ""), RoomTips(3, "second", "", std::array<int, 3>{1, 2, 3})};
    EXPECT_EQ(Tips::GetRoomTipsByID(3, odd)->GetTip(), "first");
    // The three costs are given in the order tip, help, skip, so the middle number is the help
    // cost.
    EXPECT_EQ(odd[2].GetHelpCost(), 2);
}

TEST_F(Catalogue, AFileWithBadLinesKeepsTheGoodOnesAndSaysWhatItSkipped) {
    std::vector<std::string> errors;
    auto tips = Tips::Parse("# a comment\n002\tKey\tUse it\n2\tshort number\tx\n003\tno help field\n002\tagain\tx\n101\tfar\tx\r\n", &errors);
    // The result has a slot for every room however few lines were good, so index 1 is room 2. Room
    // 3 keeps its slot with an empty tip although its line was rejected.
    ASSERT_EQ(tips.size(), 100u);
    EXPECT_EQ(tips[1].GetTip(), "Key");
    EXPECT_EQ(tips[1].GetHelp(), "Use it");
    EXPECT_EQ(tips[2].GetTip(), "");
    ASSERT_GE(errors.size(), 4u);
    EXPECT_EQ(errors[0], "line 3: expected a three-digit room number and a tab");
    EXPECT_EQ(errors[1], "line 4: expected exactly three fields");
    EXPECT_EQ(errors[2], "line 5: room given twice");
    EXPECT_EQ(errors[3], "line 6: room out of 1-100");
    // Room 3 is reported twice, once for its bad line and once as missing, which makes 103 errors
    // in all.
    EXPECT_EQ(errors.size(), 4u + 99u);  // every room but 2 reported missing
}

// Both languages give each code in its message, and every keypad room that ships takes that code.
TEST_F(Catalogue, EveryKeypadTakesTheCodeItsBubbleGives) {
    for (const KeypadCode& c : KEYPAD_CODES) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        for (const auto* messages : {&HelpData::MESSAGES_EN(), &HelpData::MESSAGES_RU()}) {
            const std::string& m = (*messages)[c.message];
            size_t at = m.find(std::string(c.code));
            ASSERT_NE(at, std::string::npos) << m;
            // The code must stand alone in the message: 2748 inside 12748 would be found but would
            // mislead the player. The cast is needed because isdigit is undefined for negative
            // values, and the Russian text has bytes above 127.
            EXPECT_TRUE(at == 0 || !std::isdigit(static_cast<unsigned char>(m[at - 1]))) << m;
            size_t end = at + c.code.size();
            EXPECT_TRUE(end == m.size() || !std::isdigit(static_cast<unsigned char>(m[end]))) << m;
        }
    }
    EXPECT_EQ(HelpData::MESSAGES_EN()[0], "Valid password: 2748.");
    EXPECT_EQ(HelpData::MESSAGES_EN()[12], "Valid password: 417");
    // The leading zero has to survive, so codes are compared as text and not as numbers.
    EXPECT_EQ(HelpData::MESSAGES_EN()[18], "Valid password: 04815.");
    EXPECT_NE(HelpData::MESSAGES_EN()[2].find("password: 18125. When"), std::string::npos);

    RegisterGameTypes();
    Engine engine(EngineConfig{}, nullptr, nullptr);
    TemplateLibrary::Get().SetRoot(LUMI_RESOURCE_DIR);
    int shipped = 0;
    for (const auto& path : TemplateLibrary::Get().AllTemplatePaths()) {
        if (path.rfind("Doors/Door", 0) != 0) continue;
        GameObject* room = TemplateLibrary::Get().Instantiate(path, engine.scene());
        ASSERT_NE(room, nullptr) << path;
        std::vector<KeyboardController*> keypads;
        // A std::function lets the lambda call itself by name to walk the whole tree below the
        // room.
        std::function<void(GameObject*)> collect = [&](GameObject* o) {
            if (auto* k = o->GetComponent<KeyboardController>()) keypads.push_back(k);
            for (GameObject* c : o->Children()) collect(c);
        };
        collect(room);
        for (auto* keypad : keypads) {
            SCOPED_TRACE(path);
            // "Doors/Door" is ten characters long, so the rest of the path starts with the room
            // number, and stoi stops at the first character that is not a digit. This runs only
            // for rooms that hold a keypad.
            int n = std::stoi(path.substr(10));
            const KeypadCode* code = nullptr;
            for (const KeypadCode& c : KEYPAD_CODES)
                if (c.room == n) code = &c;
            ASSERT_NE(code, nullptr) << "a keypad room missing from the code table";
            EXPECT_EQ(keypad->codeMessage, code->message);
            EXPECT_EQ(keypad->validValue, code->code);
            ++shipped;
        }
        // Each room is removed before the next is instantiated, so they don't pile up in the
        // scene.
        engine.scene().DestroyImmediate(room);
    }
    // Without this the loop would pass even if no keypad had been found.
    EXPECT_GE(shipped, 1);  // room 15 at least
}

// The launched game, for purchases (balanceControllers[0]) and bubbles (sndOkay).
using HintsInGame = LaunchedGame;

TEST_F(HintsInGame, PurchasesChargeTheFirstBalanceAndStoreTheirStatus) {
    struct Case {
        const char* what;
        int room, coins;
        bool bought;
        int left;
        const char* key;  // the status key written, "" for none
    };
    // Both sides of the help price are tried: 60 coins buy it and leave 0, while 59 buy nothing
    // and stay 59. A skip at 200 leaves 50. Every case has its own room, so a status key written
    // by an earlier case cannot satisfy a later one.
    for (Case c : {Case{"help", 7, 60, true, 0, "HelpStatus"}, Case{"help", 8, 59, false, 59, ""},
                   Case{"tip", 9, 10, true, 0, "TipStatus"}, Case{"skip", 10, 200, true, 50, ""},
                   Case{"skip", 11, 149, false, 149, ""}}) {
        SCOPED_TRACE(std::string(c.what) + " with " + std::to_string(c.coins));
        Prefs::SetInt(progress::COINS, c.coins);
        std::string w = c.what;
        bool bought = w == "help" ? Tips::BuyHelp(c.room) : w == "tip" ? Tips::BuyTip(c.room) : Tips::BuySkip(c.room);
        EXPECT_EQ(bought, c.bought);
        EXPECT_EQ(Prefs::GetInt(progress::COINS), c.left);
        for (std::string k : {"HelpStatus", "TipStatus"}) {
            // Both keys are checked in every case. An empty expected key equals neither, so a
            // refused purchase and a skip must leave both unwritten.
            EXPECT_EQ(Prefs::HasKey("Room" + progress::RoomDigits(c.room) + k), k == c.key) << k;
        }
        if (c.bought) {
            // The label is compared only after a sale, since the coins were put straight into
            // Prefs above.
            EXPECT_EQ(GameManager::Instance->balanceControllers[0]->label->text, std::to_string(c.left));
        }
    }
    // The last case left 149 coins, more than the 60 a help costs, so the refusal comes from the
    // missing record and not from the price.
    EXPECT_FALSE(Tips::BuyHelp(101));  // no record, nothing sold
}

TEST_F(HintsInGame, ABubblePagesThroughItsMessagesAndHidesAfterTheLast) {
    struct Case {
        bool closable, silent;
    };
    for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.closable) + std::to_string(c.silent));
        GameObject* o = TemplateLibrary::Get().Instantiate("HelpBubble", engine_->scene());
        // The bubble is kept inactive while its messages and flags are set, so that activating it
        // starts from these values.
        o->SetActive(false);
        Help* help = o->GetComponent<Help>();
        help->messages = {3, 7};
        help->isClosable = c.closable;
        help->dontPlaySound = c.silent;
        o->SetActive(true);
        Run(0.3f);
        EXPECT_EQ(help->label->text, Help::GetHelpMessage(3));
        // The event log keeps growing over the cases, so sounds are counted as a difference from
        // here.
        int before = Sounds("sndOkay");
        help->Clicked();
        EXPECT_EQ(help->label->text, HelpData::MESSAGES_EN()[7]);
        Run(0.3f);
        help->Clicked();
        Run(0.3f);
        // The second click comes after the last message and hides only a closable bubble. The
        // click sound is still expected when the bubble stays, hence 2 for both cases that are not
        // silent.
        EXPECT_EQ(o->GetComponent<Animator>()->IsInState(0, "BubbleHide"), c.closable);
        EXPECT_EQ(Sounds("sndOkay") - before, c.silent ? 0 : 2);
        // back after its last message: the last message again
        o->SetActive(false);
        o->SetActive(true);
        // With two messages the index rests at 2, one past the last entry, so showing the bubble
        // again must not use it directly to pick a message.
        EXPECT_EQ(help->msgIndex, 2);
        EXPECT_EQ(help->label->text, HelpData::MESSAGES_EN()[7]);
        engine_->scene().DestroyImmediate(o);
    }
    GameManager::LANG = "ru";
    EXPECT_EQ(Help::GetHelpMessage(0), "Верный пароль: 2748.");
    GameManager::LANG = "en";
    EXPECT_EQ(Help::GetHelpMessage(21), "");
}

TEST_F(HintsInGame, TheLastRoomShippedSaysMoreRoomsAreComingOnceItsDoorIsOpen) {
    GameManager& gm = *GameManager::Instance;
    EnterRoom(3);
    GameObject* bubble = engine_->scene().FindByName("LastRoomHelp", true)->GetChild(0);
    int maxRoom = gm.MAX_ROOM;
    // Lowering the limit to the current room makes room 3 the last one. The old value is put back
    // later as part of the test, to see the bubble go away again.
    gm.MAX_ROOM = 3;
    Run(0.1f);
    EXPECT_FALSE(bubble->activeSelf());  // door still closed
    gm.GetActiveRoom()->GetComponent<RoomController>()->OpenDoor();
    Run(0.1f);
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_EQ(bubble->GetComponent<Help>()->label->text, HelpData::MESSAGES_EN()[3]);
    gm.MAX_ROOM = maxRoom;
    Run(0.1f);
    EXPECT_FALSE(bubble->activeSelf());  // not the last room any more
}

}  // namespace
}  // namespace lumi
