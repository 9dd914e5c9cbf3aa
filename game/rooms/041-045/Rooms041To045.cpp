/*
 * Runs the puzzles of rooms 41 to 45, where things are dragged, lit, levered, chopped or knocked
 * until SolveRoom is called with the room's number. Progress lives in small counters and in
 * whether objects are active: a log, tree or stone goes inactive first and a check then looks at
 * what is left, an order the checks rely on. Colliders act as locks between steps, off while a
 * piece must not be touched and on to free the next one. Tween callbacks hold a Ref and test it,
 * since the object may be gone when the tween ends.
 */
#include "game/rooms/041-045/Rooms041To045.h"

#include <array>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/InventoryController.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {

// Distance in x and y, with z left out. The positions are local, so the result means something
// only for objects whose parents share the same space. Offsets of 0.6 and 0.8 give 1.
float LocalDistance(GameObject* a, GameObject* b) {
    Vec3 p = a->transform().localPosition(), q = b->transform().localPosition();
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Fades the sprite but leaves the object active, so callers that need it gone switch it off in
// done. Without a sprite a plain delay of the same length stands in, and done still runs on time;
// with a null object done is never called.
void FadeOut(GameObject* o, float seconds, std::function<void()> done = {}) {
    if (!o) return;
    auto* s = o->GetComponent<SpriteRenderer>();
    Tween& t = s ? tween::Fade(s, 0, seconds) : tween::Delay(o, seconds);
    if (done) t.OnComplete(std::move(done));
}

void CleanUpInventory(GameManager* gm) {
    if (InventoryController* inv = gm ? gm->GetInventoryController() : nullptr) inv->CleanUp();
}

}  // namespace

// ---- Room 041 ----

void Door041Controller::Describe(TypeInfo<Door041Controller>& t) {
    t.Inherit<RoomScript>().Field("stone", &Door041Controller::stone).Field("flamebeau", &Door041Controller::flamebeau)
        .Method("CheckStone", &Door041Controller::CheckStone);
}

// Walks the pile from the top on each call and stops at the first stone still active. With stones
// 0 and 1 gone it frees stone 4 and leaves the guide at 3. A missing stone counts as gone, and
// once all six are, the torch can be taken.
void Door041Controller::CheckStone() {
    // The pile comes apart top first; each stone gone frees the next one and points the guide at it.
    static constexpr std::array<int, 6> ORDER{0, 1, 4, 2, 3, 5};
    for (size_t k = 0; k < ORDER.size(); ++k) {
        GameObject* s = ORDER[k] < static_cast<int>(stone.size()) ? stone[ORDER[k]].Get() : nullptr;
        if (s && s->activeSelf()) return;
        // The last stone has no next one to free, so the loop ends before ORDER[k + 1] would run
        // past the array.
        if (k + 1 == ORDER.size()) break;
        Tutorial(static_cast<int>(k) + 2);
        if (ORDER[k + 1] < static_cast<int>(stone.size())) EnableCollider(stone[ORDER[k + 1]].Get(), true);
    }
    Tutorial(7);
    EnableCollider(flamebeau.Get(), true);
}

void Door041Stone::Describe(TypeInfo<Door041Stone>& t) {
    t.Inherit<RoomScript>().Field("stoneController", &Door041Stone::stoneController)
        .Method("OnDown", &Door041Stone::OnDown).Method("OnRelease", &Door041Stone::OnRelease);
}

// Remembers the stone's place before any drag, as the spot OnRelease springs it back to.
void Door041Stone::Start() {
    RoomScript::Start();
    Vec3 p = transform().localPosition();
    transforms = {p.x, p.y};
}

void Door041Stone::OnDown() { Play(&GameManager::sndClick); }

void Door041Stone::OnRelease() {
    SpringBackToRow(gameObject(), transforms);
    // The callback holds the pile and not this stone, so it does not depend on the stone's script
    // when the fade ends. CheckStone goes by activeSelf, so the stone has to be inactive by then
    // to count as gone.
    Ref<Door041Controller> pile = stoneController;
    if (FadeIfDraggedAside(gameObject(), 2.5f, [pile] {
            if (pile) pile->CheckStone();
        }))
        Play(&GameManager::sndMagic);
}

void Door041Flamebeau::Describe(TypeInfo<Door041Flamebeau>& t) {
    t.Inherit<RoomScript>().Field("bat", &Door041Flamebeau::bat).Field("bat1", &Door041Flamebeau::bat1)
        .Field("swithLevelRegion", &Door041Flamebeau::swithLevelRegion)
        .Method("OnDown", &Door041Flamebeau::OnDown).Method("OnUp", &Door041Flamebeau::OnUp)
        .Method("Delay", &Door041Flamebeau::Delay);
}

void Door041Flamebeau::OnDown() { isActive = true; }
void Door041Flamebeau::OnUp() { isActive = false; }

void Door041Flamebeau::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({-0.7f, 0.7f, 0});
}

void Door041Flamebeau::Update() {
    auto* lit = bat ? bat->GetComponent<SpriteRenderer>() : nullptr;
    if (!isActive || !lit) return;
    // The bat comes out of the dark as the flame nears; above 1 is kept as computed.
    lit->color = Color{1, 1, 1, 1.5f - LocalDistance(gameObject(), bat.Get())};
    // Alpha is 1.5 minus the distance, so 0.9 is reached when the flame comes within 0.6 of the
    // bat. Beyond that the bat only brightens or dims as the flame is moved.
    if (lit->alpha() < 0.9f) return;
    Tutorial(0);
    Play(&GameManager::sndSnake);
    // Collider, isActive and the script itself are all switched off, so the room is solved once
    // and the fading flame cannot be picked up again.
    EnableCollider(gameObject(), false);
    isActive = false;
    FadeOut(gameObject(), 0.5f);
    FadeOut(bat.Get(), 0.5f);
    if (bat1) bat1->SetActive(false);
    Delay();
    SetEnabled(false);
}

void Door041Flamebeau::Delay() { SolveRoom(controller.Get(), 41); }

// ---- Room 042 ----

void Door042Bonfire::Describe(TypeInfo<Door042Bonfire>& t) {
    t.Inherit<RoomScript>().Field("items", &Door042Bonfire::items).Field("sticks", &Door042Bonfire::sticks)
        .Field("swithLevelRegion", &Door042Bonfire::swithLevelRegion).Field("smoke", &Door042Bonfire::smoke)
        .Method("AddedStick", &Door042Bonfire::AddedStick).Method("Delay", &Door042Bonfire::Delay);
}

// The index k ties three lists together: piece k shows sticks[k], frees items[k + 1] and sets
// guide step k + 4. Laying "LeaftsItem", k = 2, shows sticks[2], frees items[3] and sets step 6.
// The burning torch is tried only when none of the four pieces is the selected item.
void Door042Bonfire::AddedStick() {
    if (!DoorClosed()) return;
    // Each piece laid on the fire frees the next one to take: it comes out of the shade.
    static constexpr std::array<const char*, 4> PIECES{"Stick1Item", "Stick2Item", "LeaftsItem", "Stick3Item"};
    for (size_t k = 0; k < PIECES.size(); ++k) {
        if (!UsingSelectedItem(PIECES[k])) continue;
        Play(&GameManager::sndTick);
        ConsumeSelectedItem();
        if (k + 1 < items.size() && items[k + 1]) {
            EnableCollider(items[k + 1].Get(), true);
            if (auto* s = items[k + 1]->GetComponent<SpriteRenderer>()) s->color = Color{1, 1, 1, 1};
        }
        if (k < sticks.size() && sticks[k]) sticks[k]->SetActive(true);
        Tutorial(static_cast<int>(k) + 4);
        return;
    }
    if (!UsingSelectedItem("Flamebaau")) return;
    Tutorial(0);
    Play(&GameManager::sndMatches);
    ConsumeSelectedItem();
    auto* flame = sticks.size() > 4 && sticks[4] ? sticks[4]->GetComponent<SpriteRenderer>() : nullptr;
    if (!flame) return;
    Ref<Door042Bonfire> self(this);
    // The flame takes half a second to appear and burns for one more before Delay clears the fire
    // and solves the room.
    tween::Fade(flame, 1, 0.5f).OnComplete([self] {
        if (self) self->Invoke("Delay", 1);
    });
}

void Door042Bonfire::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({-0.9f, 0.8f, 0});
}

void Door042Bonfire::Delay() {
    for (const Ref<GameObject>& s : sticks) FadeOut(s.Get(), 0.5f);
    Puff(smoke.Get(), 20);
    SolveRoom(controller.Get(), 42);
    SetEnabled(false);
}

// ---- Room 043 ----

void Door043Tree::Describe(TypeInfo<Door043Tree>& t) {
    t.Inherit<RoomScript>().Field("stick", &Door043Tree::stick).Field("i", &Door043Tree::i)
        .Method("TouchTree", &Door043Tree::TouchTree);
}

// The collider is off during the wobble, so a tap in the middle of a shake is not counted. It
// comes back on after the second shake too, and the test of i then turns taps away until the stick
// has landed.
void Door043Tree::TouchTree() {
    if (i > 1) return;
    EnableCollider(gameObject(), false);
    Play(&GameManager::sndTick);
    Ref<Door043Tree> self(this);
    Wobble(gameObject(), {-3, 3, 0}, 0.1f, [self] {
        if (!self) return;
        EnableCollider(self->gameObject(), true);
        if (++self->i < 2 || !self->stick) return;
        // The second shake drops the stick out of the crown.
        tween::LocalMoveY(self->stick.Get(), 0, 0.1f).OnComplete([self] {
            if (!self) return;
            self->Play(&GameManager::sndTick);
            self->Tutorial(2);
            // The stick becomes takeable only after it has come down, and the tree is closed to
            // touch for good.
            EnableCollider(self->stick.Get(), true);
            EnableCollider(self->gameObject(), false);
        });
    });
}

void Door043Controller::Describe(TypeInfo<Door043Controller>& t) {
    t.Inherit<RoomScript>().Field("log", &Door043Controller::log).Field("stick2", &Door043Controller::stick2)
        .Field("swithLevelRegion", &Door043Controller::swithLevelRegion).Field("i", &Door043Controller::i)
        .Method("CheckLogs", &Door043Controller::CheckLogs).Method("Delay", &Door043Controller::Delay);
}

// Called each time a log has gone. With the first one away the second lever is freed, and i
// becomes the guide step that Door043Stick shows when that lever is pressed; with both away the
// room is solved. A log missing from the list counts as gone.
void Door043Controller::CheckLogs() {
    auto gone = [this](size_t k) { return k >= log.size() || !log[k] || !log[k]->activeSelf(); };
    if (!gone(0)) return;
    EnableCollider(stick2.Get(), true);
    i = 6;
    if (!gone(1)) return;
    Delay();
    CleanUpInventory(gameManager.Get());
}

void Door043Controller::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({-0.2f, 0.4f, -2});
}

void Door043Controller::Delay() {
    SolveRoom(controller.Get(), 43);
    SetEnabled(false);
}

void Door043Stick::Describe(TypeInfo<Door043Stick>& t) {
    t.Inherit<FingerFollow>().Field("log", &Door043Stick::log).Field("stick", &Door043Stick::stick)
        .Field("stickItem", &Door043Stick::stickItem);
}

// The two levers share this class and are told apart by object name alone. Renaming the object in
// the scene would give the second lever the first one's direction, window and drop.
bool Door043Stick::IsSecond() const { return gameObject()->name() == "Stick2Wrapper"; }

// Brings the angle into one turn from 0 to 360, since fmod keeps the sign: -25 becomes 335. The
// limits in ApplyClamp and ReachedEnd are written for this range.
float Door043Stick::Angle() const {
    float a = std::fmod(transform().localEulerAngles().z, 360.0f);
    return a < 0 ? a + 360 : a;
}

// Half a degree per pixel of finger travel; pulled down, the first lever turns counter-clockwise and
// "Stick2Wrapper" clockwise. The window and the snap back are the member's own (ApplyClamp, ReachedEnd).
FollowRules Door043Stick::Rules() const {
    return FollowRules::Turn({.finger = FollowFinger::Y, .divisor = 2, .reversed = !IsSecond()});
}

// The first press needs the stick item selected. After that the stick shows as a handle on the
// lever, and its being active is enough to pull again.
bool Door043Stick::TakesPress() const {
    if (!gameManager || gameManager->GetDoorState() != GameManager::STATE_DOOR_CLOSED) return false;
    return UsingSelectedItem("StickItem") || (stick && stick->activeSelf());
}

void Door043Stick::OnButtonDown() {
    // The stick goes onto the lever as a handle; the item stays in the bar for the second lever.
    InventoryController* inv = gameManager ? gameManager->GetInventoryController() : nullptr;
    if (PickedItem* held = inv ? inv->GetActiveItem() : nullptr) held->Deselect();
    if (stick) stick->SetActive(true);
    auto* room = controller ? controller->GetComponent<Door043Controller>() : nullptr;
    SetTutorialState(controller.Get(), room ? room->i : 0);
    if (gameManager) PlayOnce(gameManager->sndClick);
}

// Snaps the lever back to 0 when it leaves its working range. The first may stand between 0 and
// 35, so a turn the wrong way, read as 350, also resets it; the second may stand above 320 or at
// 0.
void Door043Stick::ApplyClamp() {
    float a = Angle();
    bool back = IsSecond() ? (a > 0 && a <= 320) : a > 35;
    if (back) transform().SetLocalEulerAngles({0, 0, 0});
}

// The first lever is done from 15 up to 25 degrees, the second from 330 up to 340, which is 20 to
// 30 degrees the other way. At half a degree per pixel the first needs 30 pixels of travel.
bool Door043Stick::ReachedEnd() const {
    float a = Angle();
    return IsSecond() ? (a >= 330 && a < 340) : (a >= 15 && a < 25);
}

void Door043Stick::Complete() {
    ButtonRelease();
    // Off at once so a second press cannot pull it again while its log goes.
    EnableCollider(gameObject(), false);
    SetTutorialState(controller.Get(), 0);
    if (!IsSecond()) {
        // For the first lever only: the stick item gets a new guide step for its next selection,
        // as it is still needed for the second lever.
        if (auto* item = stickItem ? stickItem->GetComponent<PickedItem>() : nullptr) item->stateOnSelect = 5;
        SetTutorialState(controller.Get(), 7);
    }
    Ref<Door043Stick> self(this);
    Ref<GameObject> bar = log;
    if (!bar) return;
    tween::LocalMoveY(bar.Get(), IsSecond() ? 0 : 0.2f, 0.2f).OnComplete([self, bar] {
        if (!bar) return;
        if (GameManager* gm = GameManager::Instance) PlayOnce(gm->sndMagic);
        // Copied out now because the lever is switched off below, well before the half-second fade
        // ends and the controller has to be found.
        Ref<RoomController> room = self ? self->controller : Ref<RoomController>();
        FadeOut(bar.Get(), 0.5f, [bar, room] {
            // Must come before CheckLogs, which takes a log as gone only when it is inactive.
            if (bar) bar->SetActive(false);
            if (auto* c = room ? room->GetComponent<Door043Controller>() : nullptr) c->CheckLogs();
        });
        if (!self) return;
        self->SetEnabled(false);
        self->gameObject()->SetActive(false);
    });
}

// ---- Room 044 ----

void Door044Tree::Describe(TypeInfo<Door044Tree>& t) {
    t.Inherit<RoomScript>().Field("i", &Door044Tree::i).Field("chips", &Door044Tree::chips).Field("axe", &Door044Tree::axe)
        .Method("HitTree", &Door044Tree::HitTree);
}

// Takes three blows: the first two wobble the tree and raise i to 2, the third fells it. During a
// wobble the collider is off and i is raised only at its end, so quick taps count as one blow.
void Door044Tree::HitTree() {
    if (i > 2 || !UsingSelectedItem("Axe")) return;
    EnableCollider(gameObject(), false);
    Puff(chips.Get(), 10);
    Ref<Door044Tree> self(this);
    if (i < 2) {
        Play(&GameManager::sndTick);
        Wobble(gameObject(), {3, 0}, 0.1f, [self] {
            if (!self) return;
            EnableCollider(self->gameObject(), true);
            ++self->i;
        });
        return;
    }
    ++i;  // falling: a further blow is no blow
    // On again because the fallen tree is dragged by the same collider. With i now at 3, further
    // blows return at the top of the method.
    EnableCollider(gameObject(), true);
    Tutorial(0);
    tween::RotateZ(gameObject(), 60, 0.5f).OnComplete([self] {
        if (!self) return;
        self->Play(&GameManager::sndTouch);
        self->Tutorial(4);
        if (auto* item = self->axe ? self->axe->GetComponent<PickedItem>() : nullptr) {
            item->stateOnSelect = 5;
            item->Deselect();
        }
        // Hands the object over to its sliding script once it lies on the ground, and this script
        // then switches itself off.
        if (auto* slide = self->GetComponent<Door044SlideTree>()) slide->SetEnabled(true);
        self->SetEnabled(false);
    });
}

void Door044SlideTree::Describe(TypeInfo<Door044SlideTree>& t) {
    t.Inherit<FingerFollow>().Field("stoneController", &Door044SlideTree::stoneController);
}

// The felled tree slides left only: never right of x -1.1, away once past -1.7.
FollowRules Door044SlideTree::Rules() const {
    // The current y and z go into the clamp position, so holding the tree at -1.1 moves it along x
    // alone.
    Vec3 p = transform().localPosition();
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -1.1f, .clampPosition = {-1.1f, p.y, p.z},
                               .endAt = -1.7f, .restAt = -2.7f, .restTime = 0.5f});
}

// The tree is out of the finger's hands from here while it slides off to its resting place.
void Door044SlideTree::OnCompleteStart() { EnableCollider(gameObject(), false); }

void Door044SlideTree::OnTweenEnd() {
    // Has to precede Check, which would otherwise still see the tree as active and leave the room
    // unsolved.
    gameObject()->SetActive(false);
    if (stoneController) stoneController->Check();
    SetTutorialState(controller.Get(), 2);
}

void Door044Stone::Describe(TypeInfo<Door044Stone>& t) {
    t.Inherit<RoomScript>().Field("car", &Door044Stone::car).Field("tree", &Door044Stone::tree)
        .Field("switchLevelRegion", &Door044Stone::switchLevelRegion).Field("chips", &Door044Stone::chips)
        .Method("HitStone", &Door044Stone::HitStone).Method("Check", &Door044Stone::Check)
        .Method("OpenThisDoor", &Door044Stone::OpenThisDoor);
}

void Door044Stone::HitStone() {
    if (!UsingSelectedItem("Axe")) return;
    // One blow breaks it: no second blow while it crumbles.
    EnableCollider(gameObject(), false);
    Tutorial(0);
    Play(&GameManager::sndBlow);
    Puff(chips.Get(), 18);
    tween::ShakeScale(gameObject(), 0.3f, 0.15f);
    Ref<Door044Stone> self(this);
    FadeOut(gameObject(), 0.5f, [self] {
        if (!self) return;
        self->gameObject()->SetActive(false);
        self->Check();
    });
}

void Door044Stone::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.6f, 0.8f, 0});
}

// Called when the tree has slid away and when the stone has crumbled. Whichever comes last finds
// both inactive, lets the car roll and solves the room, so the order of the two does not matter.
// An unset tree counts as cleared.
void Door044Stone::Check() {
    if ((tree && tree->activeSelf()) || gameObject()->activeSelf()) return;
    if (car) tween::LocalMove(car.Get(), {-1.8f, -1.8f, 0}, 1);
    CleanUpInventory(gameManager.Get());
    OpenThisDoor();
}

void Door044Stone::OpenThisDoor() {
    SolveRoom(controller.Get(), 44);
    SetEnabled(false);
}

// ---- Room 045 ----

void Door045Stone::Describe(TypeInfo<Door045Stone>& t) {
    t.Inherit<RoomScript>().Field("chain", &Door045Stone::chain).Field("sparks", &Door045Stone::sparks)
        .Field("i", &Door045Stone::i)
        .Method("OnDown", &Door045Stone::OnDown).Method("OnRelease", &Door045Stone::OnRelease)
        .Method("OpenThisDoor", &Door045Stone::OpenThisDoor);
}

void Door045Stone::Start() {
    RoomScript::Start();
    Vec3 p = transform().localPosition();
    transforms = {p.x, p.y};
}

void Door045Stone::OnDown() {
    Play(&GameManager::sndClick);
    isActive = true;
}

// Clearing isActive stops the contact test, so the stone cannot strike the lock while it springs
// back to its place.
void Door045Stone::OnRelease() {
    isActive = false;
    SpringBackToRow(gameObject(), transforms);
}

// Counts blows of the held stone against the lock. isUsed stays set while the two are within 1 of
// each other, so resting the stone there is one blow and not one per frame.
void Door045Stone::Update() {
    if (!isActive || !chain) return;
    // Each contact counts once: the stone has to leave the lock and come back.
    if (LocalDistance(chain.Get(), gameObject()) >= 1) {
        isUsed = false;
        return;
    }
    if (isUsed) return;
    isUsed = true;
    Play(&GameManager::sndBlow);
    Puff(sparks.Get(), 16);
    Ref<Door045Stone> self(this);
    Wobble(chain.Get(), {2, -2, 0}, 0.1f, [self] {
        if (self) self->Knocked();
    });
}

// Runs at the end of each wobble and acts on exactly the second blow; a later call raises i past 2
// and returns, so the lock cannot fall twice.
void Door045Stone::Knocked() {
    if (++i != 2) return;
    // The drag and the stone's own tweens are ended before it is switched off, so that neither
    // goes on moving a hidden stone.
    if (auto* drag = GetComponent<DragItem>()) drag->dragging = false;
    isActive = false;
    TweenManager::Get().Kill(gameObject());
    gameObject()->SetActive(false);
    if (!chain) return;
    FadeOut(chain.Get(), 0.4f);
    Ref<Door045Stone> self(this);
    Ref<GameObject> lock = chain;
    // The fall takes 0.5 seconds and the fade 0.4, so the lock is invisible before it is switched
    // off and the door opens.
    tween::LocalMoveY(chain.Get(), -1, 0.5f).OnComplete([self, lock] {
        if (lock) lock->SetActive(false);
        if (self) self->OpenThisDoor();
    });
}

void Door045Stone::OpenThisDoor() { SolveRoom(controller.Get(), 45); }

void RegisterRooms041To045(TypeRegistry& r) {
    r.Register<Door041Controller>("Door041Controller");
    r.Register<Door041Stone>("Door041Stone");
    r.Register<Door041Flamebeau>("Door041Flamebeau");
    r.Register<Door042Bonfire>("Door042Bonfire");
    r.Register<Door043Tree>("Door043Tree");
    r.Register<Door043Controller>("Door043Controller");
    r.Register<Door043Stick>("Door043Stick");
    r.Register<Door044Tree>("Door044Tree");
    r.Register<Door044SlideTree>("Door044SlideTree");
    r.Register<Door044Stone>("Door044Stone");
    r.Register<Door045Stone>("Door045Stone");
}

}  // namespace lumi
