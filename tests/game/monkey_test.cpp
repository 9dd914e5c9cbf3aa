// Random taps, drags and back presses all over the screen, in every shipped room and from the menu:
// the game must never crash or log an error, stored progress never falls, at most one item is
// selected, the door is always in one of its states, and the menu can always be reached.
// LUMI_MONKEY_SEEDS and LUMI_MONKEY_EVENTS make a long run (tools/monkey.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"
#include "game/core/GameManager.h"
#include "game/consent/GDPR.h"
#include "game/core/Progress.h"
#include "game/game_setup.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"

namespace lumi {
namespace {

int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class Monkey {
public:
    Monkey(unsigned seed, int room) : rng_(seed) {
        EngineConfig config;
        config.drawEveryFrame = false;
        engine_ = std::make_unique<Engine>(config, nullptr, nullptr);
        // Every room unlocked and the one to play last opened: Continue leads there.
        for (int r = 1; r <= kAnyRoom; ++r) Prefs::SetInt(progress::RoomStateKey(r), 1);
        Prefs::SetInt(progress::LAST_OPENED_ROOM, room > 0 ? room : 1);
        GDPR::RememberConsent();  // a returning player: past the consent screen
        SetupGame(*engine_);
        Run(1.2f);
        errors_ = ErrorCount();
        progress_ = progress::Measure(Prefs::Store().All());
    }
    ~Monkey() {
        engine_.reset();
        Prefs::Open("");
    }
    static constexpr int kAnyRoom = 100;

    GameManager* gm() const { return GameManager::Instance; }
    bool InMenu() const { return gm() && gm()->GetActiveRoom() == gm()->menuRoom.Get(); }
    int Room() const { return gm() && gm()->GetActiveRoom() && !InMenu() ? gm()->GetActiveRoomId() : 0; }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine_->Frame(Time::kFixedStep);
    }
    // Runs until `done` holds, at most `seconds`.
    template <class F>
    bool RunUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) engine_->Frame(Time::kFixedStep);
        return done();
    }

    // What must hold after every event; "" when it does.
    std::string Broken() {
        if (ErrorCount() != errors_) return "an error was logged";
        long now = progress::Measure(Prefs::Store().All());
        if (now < progress_) return "stored progress fell from " + std::to_string(progress_) + " to " + std::to_string(now);
        progress_ = now;
        if (!gm()) return "the game manager is gone";
        if (gm()->GetDoorState() < GameManager::STATE_DOOR_CLOSED || gm()->GetDoorState() > GameManager::STATE_DOOR_OPENED)
            return "door state " + std::to_string(gm()->GetDoorState());
        int selected = 0;
        if (InventoryController* inv = gm()->GetInventoryController())
            for (auto& c : inv->cells)
                if (c && c->item && c->item->IsSelectedInInventory()) ++selected;
        if (selected > 1) return std::to_string(selected) + " items selected";
        return "";
    }

    // One random event: mostly taps, some drags, now and then the back key.
    void Event(int backPerMille) {
        std::uniform_real_distribution<float> x(0, 540), y(0, 960);
        int a = std::uniform_int_distribution<int>(0, 999)(rng_);
        if (a < backPerMille) {
            engine_->injected().back = true;
            engine_->Frame(Time::kFixedStep);
            return;
        }
        RawTouch t{0, x(rng_), y(rng_), true};
        bool drag = a % 100 >= 70;
        int hold = drag ? 20 : 2;
        float dx = drag ? x(rng_) - t.x : 0, dy = drag ? y(rng_) - t.y : 0;
        for (int i = 0; i <= hold; ++i) {
            engine_->injected().touches = {{0, t.x + dx * i / hold, t.y + dy * i / hold, true}};
            engine_->Frame(Time::kFixedStep);
        }
        engine_->injected().touches = {{0, t.x + dx, t.y + dy, false}};
        engine_->Frame(Time::kFixedStep);
        for (int i = 0; i < a % 20; ++i) engine_->Frame(Time::kFixedStep);
    }

    // The back key, pressed as often as overlays need, brings the menu.
    bool BackToMenu() {
        for (int press = 0; press < 4 && !InMenu(); ++press) {
            RunUntil([&] { return gm() && gm()->GetGameState() == GameManager::STATE_READY; }, 3);
            engine_->injected().back = true;
            RunUntil([&] { return InMenu(); }, 3);
        }
        return InMenu();
    }

    Engine& engine() { return *engine_; }

private:
    std::unique_ptr<Engine> engine_;
    std::mt19937 rng_;
    int errors_ = 0;
    long progress_ = 0;
};

// Plays `events` random events in `room` (0: from the menu), checking after each one.
void Play(unsigned seed, int room, int events) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", room " + std::to_string(room));
    Monkey m(seed, room);
    if (room > 0) {
        m.gm()->ContinueGame();  // what the menu's Continue does
        ASSERT_TRUE(m.RunUntil([&] { return m.Room() == room && m.gm()->GetGameState() == GameManager::STATE_READY; }, 5))
            << "room " << room << " was not reached";
    }
    for (int i = 0; i < events; ++i) {
        m.Event(room > 0 ? 3 : 20);  // rarely leave a room, often from the menu
        std::string broken = m.Broken();
        ASSERT_EQ(broken, "") << "after event " << i;
    }
    EXPECT_TRUE(m.BackToMenu()) << "the menu could not be reached: room " << m.Room() << ", door " << m.gm()->GetDoorState()
                                << ", game state " << m.gm()->GetGameState() << ", menu button "
                                << m.gm()->inventoryAnimator->IsInState(1, "MenuButtonShow");
    EXPECT_EQ(m.Broken(), "");
}

int ShippedRooms() {
    Monkey m(0, 0);
    return m.gm() ? m.gm()->MAX_ROOM : 0;
}

TEST(Monkey, RandomTouchesNeverBreakAnyShippedRoom) {
    RegisterGameTypes();
    const int seeds = EnvNumber("LUMI_MONKEY_SEEDS", 1);
    const int perSeed = EnvNumber("LUMI_MONKEY_EVENTS", 0);  // spread over the rooms and the menu
    const int rooms = ShippedRooms();
    ASSERT_GE(rooms, 15);
    const int each = perSeed > 0 ? std::max(1, perSeed / (rooms + 1)) : 150;
    for (int s = 1; s <= seeds; ++s) {
        Play(static_cast<unsigned>(s), 0, each * (perSeed > 0 ? 1 : 4));
        for (int room = 1; room <= rooms; ++room) Play(static_cast<unsigned>(s * 1000 + room), room, each);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace lumi
