// The game's spine driven in process: launch, continue, switching rooms, the escape key, solving,
// the inventory bar and the finger-follow mechanism.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/event_log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/settings/prefs.h"
#include "engine/templates/template.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/core/Progress.h"
#include "game/core/RoomController.h"
#include "engine/sdk/house_ads.h"
#include "game/consent/GDPR.h"
#include "game/game_setup.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"
#include "game/menu/AppButtons.h"
#include "game/menu/MenuController.h"
#include "game/rooms/001-005/Rooms001To005.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Each test gets its own engine and data directory, and moves time on only by calling Run. SetUp
// stops short of building the game, so a test can store prefs that the launch will read; Launch
// then builds it, and EnterRoom, MakeItem and gm() work only after that. What happened is read
// back from prefs, live objects and the recorded event log.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. The path is the same each time
        // SetUp runs within one test, so the directory is removed first and nothing stored earlier
        // carries over.
        dir_ = fs::temp_directory_path() / ("lumi_flow_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        RegisterGameTypes();
        EngineConfig config;
        config.dataDir = dir_.string();
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
        // The log is shared by the whole process, so events from an earlier test, or from building
        // the engine, are dropped before recording starts.
        EventLog::Get().Clear();
        EventLog::Get().SetRecording(true);
    }
    // Launch overrides ad readiness through a static call that would outlive the engine, so it is
    // reset here. The engine goes before its directory, so it never runs on without its data.
    void TearDown() override {
        HouseAds::ResetReadiness();
        EventLog::Get().SetRecording(false);
        engine_.reset();
        fs::remove_all(dir_);
    }
    // Launches the game and lets the menu settle.
    void Launch() {
        GDPR::RememberConsent();  // a returning player: past the consent screen
        // No interstitial ready, as in the play scripts: one on the menu would take the back key.
        HouseAds::SetReady(AD_INTERSTITIAL, false);
        // Consent and ad readiness have to be settled before this call, since the frames that
        // follow already run the menu. The ASSERT below ends only Launch when it fails, not the
        // test that called it.
        SetupGame(*engine_);
        Run(1.2f);
        ASSERT_NE(GameManager::Instance, nullptr);
    }
    // Counts 60 frames to the second. Adding 0.5 rounds to the nearest frame, so a product just
    // under a whole number loses none: 1.2 s gives 72 frames, 0.3 s gives 18 and 0.05 s gives 3.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->Frame(Time::kFixedStep);
    }
    // Dereferences the instance without a check, so it needs a successful Launch first.
    GameManager& gm() { return *GameManager::Instance; }
    // Enters room N the way a level button does, and waits for the switch.
    void EnterRoom(int n) {
        // The room is stored as open first, because a fresh install opens only room 1 and tests
        // jump straight to later ones.
        Prefs::SetInt(progress::RoomStateKey(n), 1);
        gm().ContinueGame(progress::DoorPath(n));
        Run(1.2f);
        ASSERT_EQ(gm().GetActiveRoomId(), n);
    }
    // An empty key counts every event of the type. Otherwise the key is compared with the event's
    // "clip" if it has one, else with its "key"; an event with neither compares as an empty string
    // and does not match.
    int Count(const std::string& type, const std::string& key = "") const {
        int n = 0;
        for (auto& e : EventLog::Get().events())
            if (e["type"] == type && (key.empty() || e.value("clip", e.value("key", std::string())) == key)) ++n;
        return n;
    }
    // Builds a pickable object in the active room, so a room must be entered first. All items land
    // on the same spot, which is why tests call Click on them directly instead of sending touches.
    // Callers run a few frames before the first click.
    PickedItem* MakeItem(const std::string& name, Vec2 size) {
        GameObject* o = engine_->scene().CreateObject(name, gm().GetActiveRoom());
        o->transform().SetLocalPosition({0, -2, -0.5f});
        o->AddComponent<SpriteRenderer>()->size = size;
        o->AddComponent<Collider2D>()->size = size;
        o->AddComponent<Clickable>();
        auto* item = o->AddComponent<PickedItem>();
        // An arbitrary number that a test can recognise later as the "State" of the room's
        // tutorial animator.
        item->stateOnPickup = 7;
        item->controller = gm().GetActiveRoom()->GetComponent<RoomController>();
        return item;
    }

    fs::path dir_;
    // Held by pointer so that TearDown can destroy it before the directory is removed, and so that
    // SetUp can build another within the same test.
    std::unique_ptr<Engine> engine_;
};

TEST_F(GameFlow, FreshInstallSeedsProgressAndShowsTheMenu) {
    Launch();
    EXPECT_EQ(Prefs::GetInt("Room001State"), 1);
    EXPECT_EQ(Prefs::GetInt("PlayerCoinsBalance"), 60);
    EXPECT_FALSE(Prefs::HasKey("LastOpenedRoomID"));
    EXPECT_EQ(Prefs::GetInt("Room002State"), 0);
    EXPECT_EQ(gm().GetActiveRoom(), gm().menuRoom.Get());
    EXPECT_EQ(gm().GetGameState(), GameManager::STATE_READY);
}

// The launch stores room 35 locked while room 34 is, but never locks a room the player has open.
TEST_F(GameFlow, LaunchNeverLocksAnOpenRoom35AndKeepsABalance) {
    struct Case {
        bool room34Open;
        int stored35;  // -1: missing
        int expected35;
    };
    for (Case c : {Case{false, 1, 1}, Case{true, 1, 1}, Case{false, -1, 0}}) {
        SCOPED_TRACE(std::to_string(c.room34Open) + " " + std::to_string(c.stored35));
        // The fixture has already set up once, so each case tears that down and starts from an
        // empty directory. Prefs are written after SetUp and before Launch, so the launch finds
        // them as a returning player's.
        TearDown();
        SetUp();
        if (c.room34Open) Prefs::SetInt("Room034State", 1);
        if (c.stored35 >= 0) Prefs::SetInt("Room035State", c.stored35);
        // A stored balance of 0 differs from having none: a fresh install is given 60 coins, but a
        // player who has spent everything must stay at 0.
        Prefs::SetInt("PlayerCoinsBalance", 0);
        Launch();
        // The default of -1 tells a missing key from a stored 0, so the third case passes only if
        // the launch really wrote the lock.
        EXPECT_EQ(Prefs::GetInt("Room035State", -1), c.expected35);
        EXPECT_EQ(Prefs::GetInt("PlayerCoinsBalance"), 0);
    }
}

TEST_F(GameFlow, ContinueWithNothingStoredLoadsRoomOneAndASecondTapIsIgnored) {
    Launch();
    auto* cont = gm().menuRoom->Find("MainMenu/Continue")->GetComponent<MenuContinueButton>();
    cont->Click();
    // No frame runs between the two taps, so the second arrives while the first has only just
    // begun the switch. The child count is read before any frame too, which shows that the room is
    // created within the click itself.
    cont->Click();
    EXPECT_EQ(gm().doors->ChildCount(), 2u);  // the menu and one room, not two
    Run(1.2f);
    EXPECT_EQ(gm().GetActiveRoomId(), 1);
    EXPECT_EQ(gm().GetDoorState(), GameManager::STATE_DOOR_CLOSED);
    EXPECT_EQ(gm().uiRoomIDLabel->text, "ROOM 001");
    ASSERT_TRUE(gm().backRoom);
    // Entering a room also builds the next one and parks it behind, at z 50, ready for the door to
    // open on it.
    EXPECT_EQ(gm().backRoom->GetComponent<RoomController>()->roomID, 2);
    EXPECT_EQ(gm().backRoom->transform().localPosition(), (Vec3{0, 1, 50}));
    EXPECT_FALSE(gm().menuRoom->activeSelf());
}

// Every template the game builds from its first screen into room 2 was read ahead on the worker (given
// the time a phone's frames leave it), bar the first screen itself: no frame read one from disk. Each
// room it builds found its tree built ahead: room 1 behind the menu, rooms 2 and 3 behind the ones before.
TEST_F(GameFlow, FromTheFirstScreenIntoRoomTwoNoFrameReadsATemplate) {
    // Templates cached by earlier tests in this process would hide a read, so the cache is
    // emptied. The library's counters keep running, so the checks below compare differences from a
    // starting value.
    TemplateLibrary& lib = TemplateLibrary::Get();
    lib.ClearCache();
    size_t read = lib.CompiledOnTheSpot();
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            engine_->Frame(Time::kFixedStep);
            // Letting the worker finish after each frame makes the counts independent of disk
            // speed. Launch is not used in this test because its frames lack this wait.
            lib.WaitForReads();
        }
    };
    GDPR::RememberConsent();
    HouseAds::SetReady(AD_INTERSTITIAL, false);
    SetupGame(*engine_);
    run(1.2f);
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(lib.CompiledOnTheSpot() - read, 1u) << "only the first screen";
    // Sampled once the menu has settled and before Continue is tapped, so the three trees counted
    // at the end are those of rooms 1, 2 and 3.
    size_t taken = lib.TakenFromAhead();
    gm().menuRoom->Find("MainMenu/Continue")->GetComponent<MenuContinueButton>()->Click();
    run(1.2f);
    ASSERT_EQ(gm().GetActiveRoomId(), 1);
    SolveRoom(gm().GetActiveRoom()->GetComponent<RoomController>(), 1);
    gm().GoToNextRoom();
    run(1.2f);
    ASSERT_EQ(gm().GetActiveRoomId(), 2);
    EXPECT_EQ(lib.CompiledOnTheSpot() - read, 1u);
    EXPECT_EQ(lib.TakenFromAhead() - taken, 3u);
}

TEST_F(GameFlow, ContinueThatLoadsNoRoomLeavesTheMenuUsable) {
    Launch();
    auto* menu = gm().menuRoom->GetComponent<MenuController>();
    GameObject* mainMenu = gm().menuRoom->Find("MainMenu");
    EXPECT_FALSE(gm().ContinueGame("Doors/Door999"));  // no such room: a clear error, nothing moves
    menu->ShowLevelsMenu();
    Run(1);
    auto* level = gm().menuRoom->Find("LevelsMenu/Viewport/Content")->GetChild(0)->GetComponent<MenuLevelButton>();
    level->levelName = "999";  // as a broken button would ask
    // Stored as open so that a lock cannot be what stops the tap; the load itself has to fail.
    Prefs::SetInt("Room999State", 1);
    level->Click();
    Run(1);
    EXPECT_TRUE(gm().menuRoom->Find("LevelsMenu")->activeSelf()) << "the level select stays";
    menu->ShowMainMenu();
    Run(1);
    EXPECT_EQ(gm().GetGameState(), GameManager::STATE_READY);
    EXPECT_EQ(gm().GetDoorState(), GameManager::STATE_DOOR_CLOSED);
    EXPECT_TRUE(mainMenu->activeSelf());
    // Only the menu is left under the doors, so the failed loads leave no half-built room behind.
    EXPECT_EQ(gm().doors->ChildCount(), 1u);
    mainMenu->Find("Continue")->GetComponent<MenuContinueButton>()->Click();
    Run(1.2f);
    EXPECT_EQ(gm().GetActiveRoomId(), 1) << "and Continue still works";
}

TEST_F(GameFlow, RoomLabelAndPathsUseThreeDigits) {
    struct Case {
        int room;
        const char* digits;
    };
    for (Case c : {Case{1, "001"}, Case{12, "012"}, Case{100, "100"}}) {
        EXPECT_EQ(progress::RoomDigits(c.room), c.digits);
        EXPECT_EQ(progress::DoorPath(c.room), std::string("Doors/Door") + c.digits);
        EXPECT_EQ(progress::RoomStateKey(c.room), std::string("Room") + c.digits + "State");
    }
}

TEST_F(GameFlow, SolvingOpensTheDoorOnceAndNeverLowersTheLastRoom) {
    Launch();
    // Higher than the room about to be solved: solving room 3 must open room 4 yet leave this at
    // 10.
    Prefs::SetInt("LastOpenedRoomID", 10);
    EnterRoom(3);
    auto* rc = gm().GetActiveRoom()->GetComponent<RoomController>();
    // Cleared after entering, so only sounds from the two solves are counted. The second solve
    // must add none.
    EventLog::Get().Clear();
    SolveRoom(rc, 3);
    SolveRoom(rc, 3);
    EXPECT_EQ(gm().GetDoorState(), GameManager::STATE_DOOR_OPENED);
    EXPECT_EQ(Count("sound", "sndMachineOpen"), 1);
    EXPECT_EQ(Prefs::GetInt("LastOpenedRoomID"), 10);
    EXPECT_EQ(Prefs::GetInt("Room004State"), 1);
    Run(1.1f);
    EXPECT_FALSE(rc->doorControl->gameObject()->activeSelf());
    // activeSelf is each child's own flag and ignores the parent, so this shows the children were
    // switched off themselves and not merely hidden with the door.
    for (GameObject* child : rc->doorControl->gameObject()->Children()) EXPECT_FALSE(child->activeSelf());
}

TEST_F(GameFlow, EscapeIsIgnoredDuringASwitchAndReturnsToTheMenuFromARoom) {
    Launch();
    Prefs::SetInt(progress::RoomStateKey(2), 1);
    // EnterRoom would wait for the switch to finish, so the room is opened directly here and the
    // key arrives 18 frames in, midway through.
    gm().ContinueGame(progress::DoorPath(2));
    Run(0.3f);
    engine_->injected().back = true;
    Run(1.0f);
    EXPECT_EQ(gm().GetActiveRoomId(), 2);
    Run(0.5f);  // the menu button has slid in
    engine_->injected().back = true;
    Run(0.1f);
    // Six frames after the key the game is busy, which shows that this press was accepted and
    // started the switch to the menu.
    EXPECT_EQ(gm().GetGameState(), GameManager::STATE_BUSY);
    Run(1.2f);
    EXPECT_EQ(gm().GetActiveRoom(), gm().menuRoom.Get());
    EXPECT_TRUE(gm().inventoryAnimator->IsInState(1, "MenuButtonHide"));
    EXPECT_TRUE(gm().inventoryAnimator->IsInState(2, "RoomIDHide"));
    EXPECT_EQ(gm().GetDoorState(), GameManager::STATE_DOOR_CLOSED);
    EXPECT_EQ(gm().doors->ChildCount(), 1u);  // the room and its back room are gone
    engine_->injected().back = true;  // on the main menu the key does nothing
    Run(0.2f);
    EXPECT_EQ(gm().GetGameState(), GameManager::STATE_READY);
}

// Found by the monkey: a tap on the menu button while it was hidden, or during a switch into a room,
// made the button vanish in the room arriving, taking the way back to the menu with it.
TEST_F(GameFlow, TheMenuButtonTappedWhileHiddenStillShowsInTheNextRoom) {
    Launch();
    EnterRoom(2);
    Run(0.5f);
    auto* button = engine_->scene().FindObjectOfType<BackToMenuButtonControl>(true);
    ASSERT_NE(button, nullptr);
    button->Click();
    Run(0.1f);
    // The first tap has begun the return to the menu, so this one must neither start another
    // switch nor leave the button's hidden state behind for the next room.
    button->Click();  // now hidden, or on its way out
    Run(1.5f);
    ASSERT_EQ(gm().GetActiveRoom(), gm().menuRoom.Get());
    button->Click();  // in the menu
    Run(0.2f);
    EnterRoom(3);
    Run(0.5f);
    EXPECT_TRUE(gm().inventoryAnimator->IsInState(1, "MenuButtonShow"));
    engine_->injected().back = true;
    Run(1.5f);
    EXPECT_EQ(gm().GetActiveRoom(), gm().menuRoom.Get()) << "the back key leads to the menu again";

    // From the level select (where the button shows, to lead back) into a room, tapped on the way.
    auto* levels = engine_->scene().FindObjectOfType<MenuLevelsButton>(true);
    ASSERT_NE(levels, nullptr);
    levels->Click();
    Run(1);
    ASSERT_TRUE(gm().inventoryAnimator->IsInState(1, "MenuButtonShow"));
    gm().ContinueGame(progress::DoorPath(2));
    Run(0.3f);
    button->Click();
    Run(1.2f);
    ASSERT_EQ(gm().GetActiveRoomId(), 2);
    EXPECT_TRUE(gm().inventoryAnimator->IsInState(1, "MenuButtonShow")) << "a tap during the switch hid it";
}

TEST_F(GameFlow, ArrivingInRoomsFromFifteenOnEveryFifthShowsAnInterstitial) {
    Launch();
    EXPECT_EQ(Count("ad"), 2);  // the banner at launch, and the menu's interstitial
    // 5 and 10 are multiples of five but below fifteen, 14 is neither, and 15 is the first room to
    // meet both conditions.
    for (int room : {5, 10, 14, 15}) {
        SCOPED_TRACE(room);
        // Cleared on each pass so that an ad logged on the way back to the menu is not counted for
        // the next room.
        EventLog::Get().Clear();
        EnterRoom(room);
        EXPECT_EQ(Count("ad"), room == 15 ? 1 : 0);
        gm().ShowMenu();
        Run(1.2f);
    }
}

TEST_F(GameFlow, ItemsFlyIntoFreeCellsAndAFullBarLeavesTheItemInTheRoom) {
    Launch();
    EnterRoom(1);
    std::vector<PickedItem*> items;
    // One item more than the bar's three cells, so the last one finds no free cell.
    for (int i = 0; i < 4; ++i) items.push_back(MakeItem("Item" + std::to_string(i), {0.5f, 0.5f}));
    Run(0.05f);
    items[0]->Click();
    EXPECT_EQ(items[0]->currentState, PickedItem::STATE_MOVING_TO_INVENTORY);
    items[0]->Click();  // taps during the fly-in do nothing
    EXPECT_EQ(items[0]->currentState, PickedItem::STATE_MOVING_TO_INVENTORY);
    Run(0.3f);
    for (int i = 1; i < 4; ++i) {
        items[i]->Click();
        Run(0.3f);
    }
    auto* inv = gm().GetInventoryController();
    EXPECT_EQ(inv->ItemNames(), (std::vector<std::string>{"Item0", "Item1", "Item2"}));
    EXPECT_EQ(items[3]->currentState, PickedItem::STATE_ON_SCENE);
    // The 7 set by MakeItem has travelled from the picked item through its room controller to the
    // tutorial animator.
    EXPECT_EQ(gm().GetActiveRoom()->GetComponent<RoomController>()->tutorialAnimator->GetInteger("State"), 7);
    EXPECT_NEAR(items[0]->transform().localPosition().z, -5, 1e-4);
    EXPECT_NEAR(items[1]->transform().position().x, 0, 1e-3);  // Cell2 sits at x 0
}

TEST_F(GameFlow, SelectingDeselectsTheOtherAndTappingTheSelectedOneDeselectsIt) {
    Launch();
    EnterRoom(1);
    PickedItem* a = MakeItem("A", {0.5f, 0.5f});
    PickedItem* b = MakeItem("B", {0.5f, 0.5f});
    Run(0.05f);
    a->Click();
    Run(0.3f);
    b->Click();
    Run(0.3f);
    auto* inv = gm().GetInventoryController();
    // Click depends on the item's state: the first one picked it up from the room, and now that it
    // lies in a cell the same call selects it.
    a->Click();
    EXPECT_EQ(inv->GetActiveItem(), a);
    EXPECT_EQ(a->currentCell->wrapperAnimator->GetInteger("State"), 1);
    b->Click();
    EXPECT_EQ(inv->GetActiveItem(), b);
    EXPECT_FALSE(a->IsSelectedInInventory());
    EXPECT_EQ(a->currentCell->wrapperAnimator->GetInteger("State"), 0);
    b->Click();
    EXPECT_EQ(inv->GetActiveItem(), nullptr);
}

TEST_F(GameFlow, AWideItemFitsTheCellWidthAndATallOneItsHeight) {
    Launch();
    EnterRoom(1);
    PickedItem* wide = MakeItem("Wide", {2.0f, 0.5f});
    PickedItem* tall = MakeItem("Tall", {0.4f, 1.6f});
    Run(0.05f);
    wide->Click();
    tall->Click();
    Run(0.3f);
    // Cells are 1.1 units square: the longer side ends at 1.1.
    EXPECT_NEAR(wide->GetComponent<SpriteRenderer>()->HalfExtents().x, 0.55f, 1e-3);
    EXPECT_NEAR(tall->GetComponent<SpriteRenderer>()->HalfExtents().y, 0.55f, 1e-3);
    // A tilted item fits by the bounds it has turned (a knife lying askew stays inside its cell).
    PickedItem* tilted = MakeItem("Tilted", {1.6f, 0.3f});
    tilted->transform().SetLocalEulerAngles({0, 0, 30});
    Run(0.05f);
    tilted->Click();
    Run(0.3f);
    Vec3 scale = tilted->transform().lossyScale();
    // Half sizes 0.8 and 0.15 turned by 30 degrees span 0.8 × 0.866 + 0.15 × 0.5 = 0.768 across,
    // so a scale of about 0.716 brings the half width to 0.55. Fitting the unturned 1.6 would give
    // 0.6875, and the check would fail.
    float hx = 0.8f * std::fabs(scale.x), hy = 0.15f * std::fabs(scale.y);
    float c = std::cos(30 * kDeg2Rad), sn = std::sin(30 * kDeg2Rad);
    EXPECT_NEAR(hx * c + hy * sn, 0.55f, 1e-3) << "the turned width is what meets the cell";
}

TEST_F(GameFlow, AnItemTurnedIntoAnotherKeepsTheNewDrawingsProportions) {
    Launch();
    EnterRoom(5);
    GameObject* room = gm().GetActiveRoom();
    auto* handle = room->Find("Handle")->GetComponent<PickedItem>();
    handle->Click();
    Run(0.3f);
    handle->Click();  // selected
    room->Find("HammerHead")->GetComponent<Door005Hummer>()->MakeHummer();
    // The selected item itself is changed and renamed, so the pointer taken before the call still
    // refers to it.
    ASSERT_EQ(handle->name(), "Hummer");
    auto* sprite = handle->GetComponent<SpriteRenderer>();
    Vec2 own = TemplateLibrary::Get().SpriteSize("Door005", "hammer_all");
    ASSERT_GT(own.x, 0);
    // Compares ratios rather than sizes, because the sprite is scaled to the cell; keeping the old
    // handle's proportions would stretch the new drawing.
    EXPECT_NEAR(sprite->size.x / sprite->size.y, own.x / own.y, 1e-3);
    Vec2 half = sprite->HalfExtents();
    EXPECT_LE(std::max(half.x, half.y), 0.55f + 1e-3) << "still inside its cell";
}

TEST_F(GameFlow, ExtractingWithoutDestroyKeepsTheItemAndLeavingDestroysTheRest) {
    Launch();
    EnterRoom(1);
    PickedItem* kept = MakeItem("Kept", {0.5f, 0.5f});
    PickedItem* carried = MakeItem("Carried", {0.5f, 0.5f});
    Run(0.05f);
    kept->Click();
    Run(0.3f);
    carried->Click();
    Run(0.3f);
    // Refs turn false once their object is destroyed, so they can be tested after the room is
    // left, when the raw pointers may no longer be used.
    Ref<PickedItem> keptRef(kept), carriedRef(carried);
    // Passing false empties the cell but leaves the object alive; both halves are checked below.
    kept->currentCell->ExtractItem(false);
    Run(0.1f);
    EXPECT_TRUE(keptRef);
    EXPECT_TRUE(gm().GetInventoryController()->GetFreeCell() != nullptr);
    SolveRoom(gm().GetActiveRoom()->GetComponent<RoomController>(), 1);
    gm().GoToNextRoom();
    Run(1.2f);
    EXPECT_EQ(gm().GetActiveRoomId(), 2);
    EXPECT_FALSE(carriedRef);
    EXPECT_TRUE(gm().GetInventoryController()->ItemNames().empty());
}

TEST_F(GameFlow, HideObjectsKeepsTheFrameFadesSpritesAndSwitchesOffTheRest) {
    Launch();
    EnterRoom(1);
    GameObject* room = gm().GetActiveRoom();
    // Has no sprite to fade, so it must be switched off outright, unlike the button, which stays
    // active at zero alpha.
    GameObject* plain = engine_->scene().CreateObject("Plain", room);
    room->GetComponent<RoomController>()->HideObjects();
    Run(0.6f);
    EXPECT_FALSE(plain->activeSelf());
    GameObject* button = room->Find("Button");
    EXPECT_TRUE(button->activeSelf());
    EXPECT_NEAR(button->GetComponent<SpriteRenderer>()->color.a, 0, 1e-4);
    for (const char* kept : {"Room", "Tutorial", "SwithLevelRegion"}) {
        GameObject* o = room->Find(kept);
        EXPECT_TRUE(o->activeSelf()) << kept;
        if (auto* s = o->GetComponent<SpriteRenderer>()) {
            EXPECT_NEAR(s->color.a, 1, 1e-4) << kept;
        }
    }
}

TEST_F(GameFlow, AFingerFollowMemberDisabledWhileHeldStopsFollowing) {
    Launch();
    EnterRoom(3);
    auto* picture = gm().GetActiveRoom()->Find("Picture")->GetComponent<Door003SwipePicture>();
    // Other objects may be listening already, so the count is compared with this starting value.
    // Pressing adds one listener, and disabling must remove it at once, with no frame run in
    // between; otherwise finger movement would keep reaching a disabled member.
    size_t before = Input::Get().OnInputUpdate.Count();
    picture->ButtonDown();
    EXPECT_TRUE(picture->isBtnActive);
    EXPECT_EQ(Input::Get().OnInputUpdate.Count(), before + 1);
    picture->SetEnabled(false);
    EXPECT_FALSE(picture->isBtnActive);
    EXPECT_EQ(Input::Get().OnInputUpdate.Count(), before);
}

}  // namespace
}  // namespace lumi
