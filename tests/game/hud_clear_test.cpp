// Nothing a player must see or tap sits under the HUD (the room label, the coin pill, the bulb and the
// bottom bar) while a room is at rest: over every room, every collider the player can touch, and every
// object waiting hidden for a step to reveal it, lies clear of the HUD's rectangles on screen.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/TutorialGuide.h"
#include "tests/game/launched_game.h"

namespace lumi {
namespace {

// Screen pixels, y up.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    float Area() const { return (x1 - x0) * (y1 - y0); }
};

Rect OnScreen(const Camera& cam, Vec3 centre, Vec2 halfWorld) {
    Vec3 c = cam.WorldToScreenPoint(centre);
    float ppu = cam.PixelsPerUnit(centre.z);
    return {c.x - halfWorld.x * ppu, c.y - halfWorld.y * ppu, c.x + halfWorld.x * ppu, c.y + halfWorld.y * ppu};
}

Rect SpriteRect(const Camera& cam, GameObject* o) {
    auto* s = o->GetComponent<SpriteRenderer>();
    Vec3 scale = o->transform().lossyScale();
    return OnScreen(cam, o->transform().position(), {s->size.x * std::fabs(scale.x) / 2, s->size.y * std::fabs(scale.y) / 2});
}

Rect ColliderRect(const Camera& cam, Collider2D* c) { return OnScreen(cam, c->BoundsCenter(), c->BoundsExtents()); }

// Something the player touches: clicked, pressed or dragged (a bare collider is a wall or a trigger).
bool Touchable(GameObject* o) {
    for (auto& c : o->components())
        if (dynamic_cast<Clickable*>(c.get()) || dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

class HudClear : public LaunchedGame {
protected:
    // The HUD pieces as they stand over a room at rest.
    std::vector<std::pair<std::string, Rect>> Hud() {
        std::vector<std::pair<std::string, Rect>> hud;
        GameObject* ui = engine_->scene().FindByName("UI");
        for (const char* path : {"RoomLabel/Pill", "StoreButton", "TutorialButton", "Cells/Bar"})
            if (GameObject* o = ui ? ui->Find(path) : nullptr) hud.push_back({path, SpriteRect(engine_->uiCamera(), o)});
        return hud;
    }
};

// Colliders this much of the screen or larger are tap areas (a field, a wall to swipe), not things to see.
constexpr float AREA_SHARE = 0.3f;

TEST_F(HudClear, NoRoomPutsWhatThePlayerMustTapOrSeeUnderTheHud) {
    std::ostringstream faults;
    const Camera& world = engine_->worldCamera();
    float screenArea = static_cast<float>(world.pixelHeight()) * world.pixelHeight() * 9 / 16;
    for (int n = 1; n <= GameManager::Instance->MAX_ROOM; ++n) {
        EnterRoom(n);
        auto hud = Hud();
        ASSERT_EQ(hud.size(), 4u);
        GameObject* room = GameManager::Instance->GetActiveRoom();
        auto check = [&](GameObject* o, const Rect& r, const char* what) {
            for (auto& [name, h] : hud)
                if (r.Overlaps(h)) faults << "room " << n << ": " << o->name() << " (" << what << ") under " << name << "\n";
        };
        std::vector<TutorialGuide*> guides;
        std::function<void(GameObject*)> each = [&](GameObject* o) {
            for (size_t i = 0; i < o->ChildCount(); ++i) each(o->GetChild(i));
            if (auto* g = o->GetComponent<TutorialGuide>()) guides.push_back(g);
            if (o->name() == "SwithLevelRegion") return;  // the doorway's own region, drawn by the door
            auto* c = o->GetComponent<Collider2D>();
            if (o->activeInHierarchy()) {
                if (c && c->enabled() && Touchable(o)) {
                    Rect r = ColliderRect(world, c);
                    if (r.Area() < AREA_SHARE * screenArea) check(o, r, "to tap");
                }
            } else if (!o->activeSelf() && o->parent() && o->parent()->activeInHierarchy()) {
                // Hidden until a step shows it for the player to take or touch: where it will stand.
                if (c && Touchable(o)) {
                    Rect r = ColliderRect(world, c);
                    if (r.Area() < AREA_SHARE * screenArea) check(o, r, "revealed");
                }
            }
        };
        each(room);
        // What the guide's hand points at, step by step: the player must see each of them.
        for (auto* guide : guides)
            for (auto& target : guide->targets)
                if (GameObject* o = target.Get(); o && o->name() != "SwithLevelRegion") {
                    auto* c = o->GetComponent<Collider2D>();
                    Rect r = c ? ColliderRect(world, c) : o->GetComponent<SpriteRenderer>() ? SpriteRect(world, o) : Rect{};
                    if (r.Area() < AREA_SHARE * screenArea) check(o, r, "guided");
                }
        GameManager::Instance->OnShowMenu();
        Run(1.5f);
    }
    EXPECT_EQ(faults.str(), "");
}

}  // namespace
}  // namespace lumi
