/*
 * Runs the puzzles of rooms 021 to 025 as small components. Each step checks what the player has
 * done or holds, plays a sound, tweens something, and switches on the collider or component of the
 * step that follows; the last step of a room calls SolveRoom with its number. Progress lives in
 * flags and in what is visible, such as a sprite's alpha or an active object, so components read
 * each other's state through Ref fields. Tween callbacks capture a Ref to their owner and test it
 * first, because the owner may be gone when the tween ends. Describe and the registration function
 * at the end tie names to this code.
 */
#include "game/rooms/021-025/Rooms021To025.h"

#include <cmath>
#include <string>

#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "game/behaviours/BehaviourClips.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

namespace {
// Angles as a turned part reads them: 0 up to, not including, 360.
float Degrees360(float degrees) {
    // fmod keeps the sign of its first argument, so -450 gives -90 here and the next line lifts it
    // to 270, while 360 gives 0.
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360 : a;
}

// A missing sprite counts as dark, and so does one still fading up: at alpha 0.8 a lamp is not lit
// yet.
bool Lit(const SpriteRenderer* s) { return s && s->alpha() >= 1; }
}  // namespace

// ---- Room 021 ----

void Door021Box::Describe(TypeInfo<Door021Box>& t) {
    // Positions, isShow and isZooming_ are left out because they are run-time state, set by Start
    // and the zoom tweens.
    t.Inherit<RoomScript>().Field("cupBoard3", &Door021Box::cupBoard3).Field("backBox", &Door021Box::backBox)
        .Field("isUsed", &Door021Box::isUsed).Field("isShowTutorial", &Door021Box::isShowTutorial)
        .Method("ClickBox", &Door021Box::ClickBox);
}

// Remembers the small closed pose, which HideBox tweens back to; it has to be taken before ShowBox
// first moves the object.
void Door021Box::Start() {
    RoomScript::Start();
    startPos = transform().localPosition();
    startScale = transform().localScale();
    RasteriseForCloseUp(gameObject());
}

// Chooses the direction from isShow, which flips only when a zoom has finished. Taps during a zoom
// are dropped, and once isUsed is set the cupboard stays as it is.
void Door021Box::ClickBox() {
    if (isUsed || isZooming_) return;
    isShow ? HideBox() : ShowBox();
    Play(&GameManager::sndPushToInventory);
}

// Brings the cupboard to the local origin at full scale. Both tweens last 0.5 s, so the end of the
// move also stands for the end of the scaling, and only then do the colliders come on and the hint
// appear.
void Door021Box::ShowBox() {
    Tutorial(0);
    EnableCollider(backBox.Get(), false);
    Play(&GameManager::sndPushToInventory);
    isZooming_ = true;
    tween::Scale(gameObject(), Vec3{1, 1, 1}, 0.5f);
    Ref<Door021Box> self(this);
    tween::LocalMove(gameObject(), {0, 0, 0}, 0.5f).OnComplete([self] {
        if (!self) return;
        GameObject* board = self->cupBoard3.Get();
        // The exact comparison with 0 works because ApplyClamp writes a plain 0 whenever it puts
        // the board back upright.
        bool upright = board && board->transform().localEulerAngles().z == 0;
        // A board already turned and slid aside leaves the scrap bar as the next step.
        auto* turn = board ? board->GetComponent<Door021RotateItem>() : nullptr;
        auto* slide = board ? board->GetComponent<Door021Slide>() : nullptr;
        // Turning disables Door021RotateItem and enables Door021Slide; sliding then disables
        // Door021Slide too. Both disabled therefore means both steps are done, while only the
        // first disabled means the board is turned but still in the way.
        bool slid = turn && slide && !turn->enabled() && !slide->enabled();
        // State 2 asks for the turn, 3 for the slide and 4 for the scrap bar, so reopening the
        // cupboard resumes the hint at the step that was reached.
        self->Tutorial(upright ? 2 : slid ? 4 : 3);
        self->isShow = true;
        self->isZooming_ = false;
        for (GameObject* o : {board, self->gameObject(), self->backBox.Get()}) EnableCollider(o, true);
    });
}

// Reverse of ShowBox, reached from ClickBox and from CloseOverlay. isShow stays true until the
// move ends.
void Door021Box::HideBox() {
    Tutorial(0);
    EnableCollider(backBox.Get(), false);
    Play(&GameManager::sndPushToInventory);
    isZooming_ = true;
    tween::Scale(gameObject(), startScale, 0.5f);
    Ref<Door021Box> self(this);
    tween::LocalMove(gameObject(), startPos, 0.5f).OnComplete([self] {
        if (!self) return;
        // The hint to open the cupboard returns only while the scrap bar has not been taken;
        // Door021Scrap sets isShowTutorial before it closes the box.
        if (!self->isShowTutorial) self->Tutorial(1);
        self->isShow = false;
        self->isZooming_ = false;
        // When closed, the board and the cupboard stop taking touches and backBox takes them
        // instead, the opposite of the way out.
        EnableCollider(self->cupBoard3.Get(), false);
        EnableCollider(self->gameObject(), false);
        EnableCollider(self->backBox.Get(), true);
    });
}

void Door021RotateItem::Describe(TypeInfo<Door021RotateItem>& t) { t.Inherit<FingerFollow>(); }

// One degree per 5 pixels of vertical finger travel; free between 18 and 25 degrees clockwise.
FollowRules Door021RotateItem::Rules() const {
    // At 5 pixels a degree, the 18 degrees of endAt need 90 pixels of travel.
    return FollowRules::Turn({.finger = FollowFinger::Y, .divisor = 5, .clampAt = 0, .endAt = -18});
}

// Replaces the usual clamp: an angle out of range does not stop at the limit but loses the whole
// turn. With z at -20 the board stays, at -26 or at 3 it goes to 0.
void Door021RotateItem::ApplyClamp() {
    // Counter-clockwise, or more than 25 degrees clockwise: back upright.
    float z = Coordinate();
    if (z > 0 || z < -25) transform().SetLocalEulerAngles({0, 0, 0});
}

void Door021RotateItem::OnButtonDown() { PlayGameClip(&GameManager::sndBeep); }

// Hands the same board over from turning to sliding. The sibling component is enabled before this
// one is disabled, and ShowBox later reads that pair of enabled flags as progress.
void Door021RotateItem::Complete() {
    SetTutorialState(controller.Get(), 3);
    if (auto* slide = GetComponent<Door021Slide>()) slide->SetEnabled(true);
    SetEnabled(false);
}

void Door021Slide::Describe(TypeInfo<Door021Slide>& t) {
    t.Inherit<FingerFollow>().Field("items", &Door021Slide::items).Field("scrap", &Door021Slide::scrap);
}

FollowRules Door021Slide::Rules() const {
    // The board starts from the clamp at x -1.66 and is done at -1, so 0.66 units of travel are
    // enough.
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -1.66f, .clampPosition = {-1.66f, 0, -1}, .endAt = -1});
}

// Clears the jars and frees the scrap bar. The bar's collider comes on at once, without waiting
// for the jars to fade.
void Door021Slide::Complete() {
    PlayGameClip(&GameManager::sndMagic);
    SetTutorialState(controller.Get(), 4);
    for (const Ref<GameObject>& item : items) {
        if (!item) continue;
        // The callback runs long after this loop has ended, so it holds its own Ref rather than
        // the loop's reference. An item without a sprite waits the same 0.5 s through a delay, so
        // all go inactive together.
        Ref<GameObject> gone = item;
        auto* s = item->GetComponent<SpriteRenderer>();
        (s ? tween::Fade(s, 0, 0.5f) : tween::Delay(item.Get(), 0.5f)).OnComplete([gone] {
            if (gone) gone->SetActive(false);
        });
    }
    EnableCollider(scrap.Get(), true);
    // With this component off as well, ShowBox takes the board for slid aside.
    SetEnabled(false);
}

void Door021Scrap::Describe(TypeInfo<Door021Scrap>& t) {
    t.Field("boxController", &Door021Scrap::boxController).Field("button", &Door021Scrap::button)
        .Method("OnUp", &Door021Scrap::OnUp);
}

void Door021Scrap::OnUp() {
    // A later release on the bar, in the inventory, finds the cabinet used: only the first counts.
    if (Door021Box* box = boxController.Get()) {
        // The order matters. isShowTutorial comes first so that the closing zoom does not bring
        // back hint 1; ClickBox must run before isUsed is set, since it returns at once when the
        // box is used.
        box->isShowTutorial = true;
        box->ClickBox();
        box->isUsed = true;
        box->SetEnabled(false);
    }
    if (button) button->SetActive(false);
    SetEnabled(false);
}

void Door021Button::Describe(TypeInfo<Door021Button>& t) {
    t.Inherit<RoomScript>().Field("light", &Door021Button::light).Method("PressButton", &Door021Button::PressButton);
}

// Flashes the light to 1, down to 0.5, up to 1 and out to 0, each fade started by the end of the
// one before. The four take 0.5 + 0.3 + 0.3 + 0.5 = 1.6 s, and isPressed ignores further presses
// for that time.
void Door021Button::PressButton() {
    if (isPressed || !light) return;
    isPressed = true;
    Play(&GameManager::sndDz);
    Ref<Door021Button> self(this);
    // The callbacks carry this raw pointer, so each one that uses it first checks that self and
    // its light still exist.
    SpriteRenderer* s = light.Get();
    tween::Fade(s, 1, 0.5f).OnComplete([self, s] {
        if (!self || !self->light) return;
        tween::Fade(s, 0.5f, 0.3f).OnComplete([self, s] {
            if (!self || !self->light) return;
            tween::Fade(s, 1, 0.3f).OnComplete([self, s] {
                if (!self || !self->light) return;
                tween::Fade(s, 0, 0.5f).OnComplete([self] {
                    if (self) self->isPressed = false;
                });
            });
        });
    });
}

void Door021OpenThisDoor::Describe(TypeInfo<Door021OpenThisDoor>& t) {
    t.Inherit<RoomScript>().Method("OpenThisDoor", &Door021OpenThisDoor::OpenThisDoor);
}

// Works only with the scrap bar selected; otherwise the tap changes nothing. The component
// disables itself after solving, so the room is solved once.
void Door021OpenThisDoor::OpenThisDoor() {
    if (!UsingSelectedItem("Scrap")) return;
    Tutorial(0);
    ConsumeSelectedItem();
    SolveRoom(controller.Get(), 21);
    SetEnabled(false);
}

// ---- Room 022 ----

void Door022Box::Describe(TypeInfo<Door022Box>& t) {
    t.Inherit<RoomScript>().Field("leverItem", &Door022Box::leverItem).Field("chips", &Door022Box::chips)
        .Method("TouchBox", &Door022Box::TouchBox);
}

// Takes two blows with the hammer selected, counted in i. The first only changes the sprite and
// leaves the hammer in the inventory; the second uses it up and drops the boards.
void Door022Box::TouchBox() {
    if (!UsingSelectedItem("Hummer")) return;
    Play(&GameManager::sndBlow);
    ++i;
    // Each blow shakes the boards and knocks splinters off.
    tween::ShakeScale(gameObject(), 0.25f, 0.12f, 12, 90, true);
    if (chips) chips->Burst(14);
    if (i == 1) {
        SetSprite(gameObject(), "broken-door");
        return;
    }
    // Reached on the second blow. Collider and component go off before the boards start to fall,
    // so a third tap during the half second does not count as a blow.
    Tutorial(0);
    ConsumeSelectedItem();
    EnableCollider(gameObject(), false);
    SetEnabled(false);
    Ref<Door022Box> self(this);
    tween::LocalMoveY(gameObject(), -1.2f, 0.5f).OnComplete([self] {
        if (!self) return;
        self->Tutorial(4);
        // The lever's collider is switched on only when the boards have finished dropping.
        EnableCollider(self->leverItem.Get(), true);
    });
}

void Door022Hummer::Describe(TypeInfo<Door022Hummer>& t) { t.Method("OnUp", &Door022Hummer::OnUp); }

// The first release swaps the picture for the inventory one; disabling the component afterwards
// keeps it a one-time change.
void Door022Hummer::OnUp() {
    SetSprite(gameObject(), "hummer_invetary");
    SetEnabled(false);
}

void Door022Lever::Describe(TypeInfo<Door022Lever>& t) {
    t.Inherit<RoomScript>().Method("TouchLever", &Door022Lever::TouchLever).Method("OpenThisDoor", &Door022Lever::OpenThisDoor);
}

// Serves two taps on the same slot. The first, with the lever selected, makes the slot's own
// sprite visible and uses up the item; a later one pulls the lever. The renderer's enabled flag is
// what tells the two stages apart.
void Door022Lever::TouchLever() {
    if (!DoorClosed()) return;
    auto* s = GetComponent<SpriteRenderer>();
    if (UsingSelectedItem("Lever")) {
        Play(&GameManager::sndTouch);
        ShowRenderer(gameObject(), true);
        ConsumeSelectedItem();
        return;
    }
    // A hidden sprite means the slot is still empty, so a tap without the lever in hand ends here.
    if (!s || !s->enabled()) return;
    Play(&GameManager::sndTouch2);
    s->SetSprite("on");
    OpenThisDoor();
    EnableCollider(gameObject(), false);
}

void Door022Lever::OpenThisDoor() { SolveRoom(controller.Get(), 22); }

// ---- Room 023 ----

void Door023Field::Describe(TypeInfo<Door023Field>& t) {
    t.Inherit<RoomScript>().Field("plase", &Door023Field::plase).Field("parts", &Door023Field::parts)
        .Field("doorController", &Door023Field::doorController)
        .Method("Show", &Door023Field::Show).Method("Hide", &Door023Field::Hide);
}

void Door023Field::Start() {
    RoomScript::Start();
    // This is the field's own position, not that of plase: the panel shrinks back to where the
    // field stands.
    startPos = transform().localPosition();
    RasteriseForCloseUp(plase.Get());
}

// Opens the tile panel. isShow is set before the tweens start, so a second call during the zoom
// returns at the first line.
void Door023Field::Show() {
    if (isShow || !plase) return;
    EnableCollider(gameObject(), false);
    isShow = true;
    Tutorial(0);
    Play(&GameManager::sndPushToInventory);
    tween::LocalMove(plase.Get(), {0, 0, 0}, 0.5f);
    Ref<Door023Field> self(this);
    tween::Scale(plase.Get(), Vec3{1, 1, 0}, 0.5f).OnComplete([self] {
        if (!self) return;
        // Tiles that already stand right must count without being touched, so each one checks
        // itself once the panel is open. That may reach CheckParts and sets the hint to the first
        // tile still wrong.
        for (const Ref<Door023RotatePart>& part : self->parts)
            if (part) part->CheckPosition();

    });
    plase->SetActive(true);
}

// Shrinks the panel to 0.17 and puts it away. isShow and the field's collider change only at the
// end of the move, so the panel cannot be reopened while it is closing.
void Door023Field::Hide() {
    if (!isShow || !plase) return;
    Tutorial(0);
    Play(&GameManager::sndPushToInventory);
    tween::Scale(plase.Get(), Vec3{0.17f, 0.17f, 0}, 0.5f);
    Ref<Door023Field> self(this);
    tween::LocalMove(plase.Get(), startPos, 0.5f).OnComplete([self] {
        if (!self) return;
        if (self->plase) self->plase->SetActive(false);
        self->isShow = false;
        EnableCollider(self->gameObject(), true);
        // CheckParts sets isEnd before it calls Hide, so hint 9 comes back only after closing an
        // unfinished panel.
        if (!self->doorController || !self->doorController->isEnd) self->Tutorial(9);
    });
}

void Door023RotatePart::Describe(TypeInfo<Door023RotatePart>& t) {
    t.Inherit<RoomScript>().Field("rightPos1", &Door023RotatePart::rightPos1).Field("rightPos2", &Door023RotatePart::rightPos2)
        .Field("isWorking", &Door023RotatePart::isWorking).Field("doorController", &Door023RotatePart::doorController)
        .Field("isRight", &Door023RotatePart::isRight)
        .Method("Rotate", &Door023RotatePart::Rotate).Method("CheckPosition", &Door023RotatePart::CheckPosition);
}

void Door023RotatePart::Start() {
    RoomScript::Start();
    // posZ is the tile's logical angle, kept apart from the transform so that Rotate and
    // CheckPosition work from one normalised value.
    posZ = Degrees360(transform().localEulerAngles().z);
}

// One turn at a time: isUsed is set here and cleared when the tween has ended and the angle has
// been checked.
void Door023RotatePart::Rotate() {
    if (isUsed) return;
    isUsed = true;
    Play(&GameManager::sndClick2);
    // A quarter turn clockwise from where it stands, never the long way round.
    float from = transform().localEulerAngles().z;
    Ref<Door023RotatePart> self(this);
    // The remainder removes any offset from posZ while keeping the full turns the transform has
    // made. With posZ 270 and a transform reading -90, the difference is -360, its remainder 0,
    // and the target -180, a quarter turn on; it is then stored as 180.
    tween::RotateZ(gameObject(), from - std::fmod(from - posZ, 360.0f) - 90, 0.5f).OnComplete([self] {
        if (!self) return;
        Transform& t = self->transform();
        float z = Degrees360(t.localEulerAngles().z);
        t.SetLocalEulerAngles({0, 0, z});
        self->posZ = std::floor(z);
        if (self->isWorking) self->CheckPosition();
        self->isUsed = false;
    });
}

// Snaps a tile near 0 or 90 degrees to the exact angle, then decides whether it is right. An angle
// that came out as 89.99 was floored to 89, lies between 85 and 105, and becomes 90; 180 passes
// through unchanged.
void Door023RotatePart::CheckPosition() {
    if (!isWorking) return;
    if (posZ >= 360 || posZ <= 10) {
        transform().SetLocalEulerAngles({0, 0, 0});
        posZ = 0;
    } else if (posZ >= 85 && posZ <= 105) {
        transform().SetLocalEulerAngles({0, 0, 90});
        posZ = 90;
    }
    // The comparison is exact, which is why the snapping above comes first. Either of the two
    // positions counts.
    isRight = posZ == static_cast<float>(rightPos1) || posZ == static_cast<float>(rightPos2);
    // Only a right tile asks the controller. Turning a tile away clears isRight but leaves the
    // hint alone until the next check.
    if (isRight && doorController) doorController->CheckParts();
}

void Door023Controller::Describe(TypeInfo<Door023Controller>& t) {
    // CheckParts starts OpenThisDoor through Invoke by this name, so the two strings have to
    // agree.
    t.Field("fieldController", &Door023Controller::fieldController).Field("icons", &Door023Controller::icons)
        .Field("controller", &Door023Controller::controller).Field("isEnd", &Door023Controller::isEnd)
        .Method("CheckParts", &Door023Controller::CheckParts).Method("OpenThisDoor", &Door023Controller::OpenThisDoor);
}

// Walks the eight tiles in order and stops at the first wrong one, leaving the hint on its number.
// With tiles 0 to 2 right and 3 wrong, the state ends at 4. A missing tile or a list shorter than
// eight counts as wrong.
void Door023Controller::CheckParts() {
    // A tile turned while the finished panel closes must not solve the room twice.
    if (isEnd || !fieldController) return;
    const auto& parts = fieldController->parts;
    for (size_t k = 0; k < 8; ++k) {
        SetTutorialState(controller.Get(), static_cast<int>(k) + 1);
        if (k >= parts.size() || !parts[k] || !parts[k]->isRight) return;
    }
    // Set before Hide, whose ending reads it to decide whether the hint returns.
    isEnd = true;
    static const char* lit[] = {"rocket2", "electricity2", "radar2"};
    for (size_t k = 0; k < icons.size() && k < 3; ++k)
        if (icons[k]) icons[k]->SetSprite(lit[k]);
    fieldController->Hide();
    SetTutorialState(controller.Get(), 0);
    // One second covers the half-second closing move, so the door opens after the panel is gone.
    Invoke("OpenThisDoor", 1);
    fieldController->gameObject()->SetActive(false);
}

void Door023Controller::OpenThisDoor() { SolveRoom(controller.Get(), 23, /*resetTutorial=*/false); }

// ---- Room 024 ----

void Door024Points::Describe(TypeInfo<Door024Points>& t) {
    t.Inherit<RoomScript>().Field("earthUsed", &Door024Points::earthUsed).Method("ClickEarth", &Door024Points::ClickEarth);
}

// Wakes the earth, which ClickOil and the reset in ClickMoon both test. The collider stays off
// until a wrong order switches it on again.
void Door024Points::ClickEarth() {
    earthUsed = true;
    EnableCollider(gameObject(), false);
    tween::Fade(GetComponent<SpriteRenderer>(), 1, 0.5f);
    Play(&GameManager::sndClick2);
    Tutorial(2);
}

void Door024Oil::Describe(TypeInfo<Door024Oil>& t) {
    t.Inherit<RoomScript>().Field("earthController", &Door024Oil::earthController)
        .Field("pointController", &Door024Oil::pointController).Field("nextPoint", &Door024Oil::nextPoint)
        .Method("ClickOil", &Door024Oil::ClickOil);
}

// Lights one lamp, but only after the earth has been touched. Before that the tap is ignored
// without a sound.
void Door024Oil::ClickOil() {
    if (!earthController || !earthController->earthUsed) return;
    Tutorial(0);
    Play(&GameManager::sndClick2);
    Ref<Door024Controller> points = pointController;
    tween::Fade(GetComponent<SpriteRenderer>(), 1, 0.5f).OnComplete([points] {
        // Runs at the end of the fade because the controller counts a lamp as lit only at full
        // alpha; asked sooner, it would still find this one dark.
        if (points) points->Tutorial();
    });
    EnableCollider(gameObject(), false);
    // Lighting this lamp also closes off nextPoint, so the order of the lamps is held by which
    // colliders are on.
    EnableCollider(nextPoint.Get(), false);
}

void Door024OilCenter::Describe(TypeInfo<Door024OilCenter>& t) {
    t.Inherit<RoomScript>().Field("earthController", &Door024OilCenter::earthController)
        .Field("pointController", &Door024OilCenter::pointController)
        .Field("oilController", &Door024OilCenter::oilController).Method("ClickOil", &Door024OilCenter::ClickOil);
}

// Can be lit once a neighbour is lit: the first one together with the earth, or the second one by
// itself. Missing list entries count as dark.
void Door024OilCenter::ClickOil() {
    SpriteRenderer* first = oilController.size() > 0 ? oilController[0].Get() : nullptr;
    SpriteRenderer* second = oilController.size() > 1 ? oilController[1].Get() : nullptr;
    bool earthUsed = earthController && earthController->earthUsed;
    if (!((earthUsed && Lit(first)) || Lit(second))) return;
    Play(&GameManager::sndClick2);
    tween::Fade(GetComponent<SpriteRenderer>(), 1, 0.5f);
    EnableCollider(gameObject(), false);
    // Opens the way to the neighbour that is still dark. With only the second lit, the first gets
    // its collider and the hint is 2; with the first lit, the second gets it and the hint is 4.
    if (!Lit(first)) {
        if (first) EnableCollider(first->gameObject(), true);
        Tutorial(2);
    } else {
        if (second) EnableCollider(second->gameObject(), true);
        Tutorial(4);
    }
}

void Door024Controller::Describe(TypeInfo<Door024Controller>& t) {
    t.Field("oil", &Door024Controller::oil).Field("controller", &Door024Controller::controller)
        .Method("Tutorial", &Door024Controller::Tutorial);
}

// Hint 5 once each lamp in the list is fully lit, otherwise 3. An empty list does not count as
// complete.
void Door024Controller::Tutorial() {
    bool all = !oil.empty();
    for (const Ref<SpriteRenderer>& s : oil) all = all && Lit(s.Get());
    SetTutorialState(controller.Get(), all ? 5 : 3);
}

void Door024Moon::Describe(TypeInfo<Door024Moon>& t) {
    t.Inherit<RoomScript>().Field("oil", &Door024Moon::oil).Field("earth", &Door024Moon::earth)
        .Field("pointController", &Door024Moon::pointController).Field("panel", &Door024Moon::panel)
        .Field("sky", &Door024Moon::sky).Field("lamp", &Door024Moon::lamp)
        .Method("ClickMoon", &Door024Moon::ClickMoon).Method("MoveSky", &Door024Moon::MoveSky)
        .Method("Timer", &Door024Moon::Timer).Method("OpenThisDoor", &Door024Moon::OpenThisDoor);
}

// Has three outcomes. With the lamps all lit it plays the ending; with the earth awake but a lamp
// dark it resets the puzzle; with the earth untouched it does nothing.
void Door024Moon::ClickMoon() {
    bool all = !oil.empty();
    for (const Ref<GameObject>& o : oil) all = all && o && Lit(o->GetComponent<SpriteRenderer>());
    if (all) {
        Tutorial(0);
        tween::Fade(GetComponent<SpriteRenderer>(), 1, 0.5f);
        Play(&GameManager::sndBeep2);
        TweenManager::Get().Kill(lamp.Get());
        // An earlier wrong try may have left Timer pending, which would switch the lamp off just
        // after it turned green.
        CancelInvoke();
        if (lamp) {
            lamp->SetSprite("button_green");
            lamp->SetEnabled(true);
        }
        EnableCollider(gameObject(), false);
        Ref<Door024Moon> self(this);
        // The ending is a chain of moves: panel down in 1 s, then the sky to 6 in 1.5 s, to -2 in
        // 2 s and to -7.5 in 2.5 s. The door opens after 7 s, while MoveSky sways the sky on the
        // other axis throughout.
        tween::LocalMoveY(panel.Get(), -6, 1).OnComplete([self] {
            if (!self || !self->sky) return;
            GameObject* sky = self->sky.Get();
            self->MoveSky();
            tween::LocalMoveY(sky, 6, 1.5f).OnComplete([self, sky] {
                if (!self || !self->sky) return;
                tween::LocalMoveY(sky, -2, 2).OnComplete([self, sky] {
                    if (!self || !self->sky) return;
                    tween::LocalMoveY(sky, -7.5f, 2.5f).OnComplete([self, sky] {
                        if (!self || !self->sky) return;
                        // MoveSky starts itself again after each sway, so the sky's tweens must be
                        // killed to end it.
                        TweenManager::Get().Kill(sky);
                        self->OpenThisDoor();
                    });
                });
            });
        });
        return;
    }
    if (!earth || !earth->earthUsed) return;
    // A wrong order: everything goes back to half light, the red lamp blinks.
    Play(&GameManager::sndDz);
    // Clearing this flag makes the player begin with the earth again, since the lamps test it.
    earth->earthUsed = false;
    EnableCollider(earth->gameObject(), true);
    for (const Ref<GameObject>& o : oil) {
        if (!o) continue;
        // A lamp still fading up would otherwise light itself again after the reset.
        TweenManager::Get().Kill(o.Get());
        if (auto* s = o->GetComponent<SpriteRenderer>()) s->color = Color{1, 1, 1, 0.5f};
        EnableCollider(o.Get(), true);
    }
    // The moon and the earth may be fading as well, so their tweens are stopped before the
    // half-light colour is written.
    TweenManager::Get().Kill(gameObject());
    TweenManager::Get().Kill(earth->gameObject());
    if (auto* s = GetComponent<SpriteRenderer>()) s->color = Color{1, 1, 1, 0.5f};
    if (auto* s = earth->GetComponent<SpriteRenderer>()) s->color = Color{1, 1, 1, 0.5f};
    EnableCollider(gameObject(), true);
    if (lamp) {
        lamp->SetSprite("button_red");
        lamp->SetEnabled(true);
        // Restarts the half second of red light. Without the cancel, the timer of a previous wrong
        // tap would put the lamp out too soon.
        CancelInvoke();
        Invoke("Timer", 0.5f);
    }
    Tutorial(1);
}

// Sways from side to side until the sky's tweens are cancelled.
void Door024Moon::MoveSky() {
    if (!sky) return;
    Ref<Door024Moon> self(this);
    // One sway takes two seconds, one to each side, and the last callback begins the next.
    tween::LocalMoveX(sky.Get(), -0.05f, 1).OnComplete([self] {
        if (!self || !self->sky) return;
        tween::LocalMoveX(self->sky.Get(), 0.05f, 1).OnComplete([self] {
            if (self) self->MoveSky();
        });
    });
}

void Door024Moon::Timer() {
    if (lamp) lamp->SetEnabled(false);
}

void Door024Moon::OpenThisDoor() {
    SolveRoom(controller.Get(), 24, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 025 ----

void Door025Tors::Describe(TypeInfo<Door025Tors>& t) {
    t.Inherit<RoomScript>().Field("obj", &Door025Tors::obj).Field("items", &Door025Tors::items)
        .Field("men", &Door025Tors::men).Field("stand", &Door025Tors::stand)
        .Method("AddedItems", &Door025Tors::AddedItems).Method("CheckMen", &Door025Tors::CheckMen);
}

// Fits the selected piece of armour. The name's place in the list is also its index in obj, so
// "HelmItem", the fifth, shows obj[4]. CheckMen runs even when nothing matched, which refreshes
// the hint.
void Door025Tors::AddedItems() {
    if (!DoorClosed()) return;
    static const char* parts[] = {"LeftFootItem", "RightFootItem", "LeftHandItem", "RightHandItem", "HelmItem"};
    for (size_t k = 0; k < 5; ++k) {
        if (!UsingSelectedItem(parts[k])) continue;
        Play(&GameManager::sndTick);
        ConsumeSelectedItem();
        if (k < obj.size() && obj[k]) obj[k]->SetActive(true);
        // One piece is fitted per tap, so the search ends at the first match.
        break;
    }
    CheckMen();
}

void Door025Tors::CheckMen() {
    for (size_t k = 0; k < items.size() && k < 5; ++k) {
        // A used item is destroyed with its cell; the first one left is the next step.
        if (items[k] && items[k]->activeSelf()) {
            // The hint is the index plus 2: with both feet used up, items[2] is the first one left
            // and the state is 4.
            Tutorial(static_cast<int>(k) + 2);
            break;
        }
    }
    // The five pieces must all be present and shown; a missing entry keeps the figure unfinished.
    // Once complete, the PickedItem on this same object is enabled and the torso stops taking
    // pieces.
    for (size_t k = 0; k < 5; ++k)
        if (k >= obj.size() || !obj[k] || !obj[k]->activeSelf()) return;
    if (auto* figure = GetComponent<PickedItem>()) figure->SetEnabled(true);
    SetEnabled(false);
}

void Door025ClickTorce::Describe(TypeInfo<Door025ClickTorce>& t) { t.Method("OnUp", &Door025ClickTorce::OnUp); }

// An enabled PickedItem is the sign from CheckMen that the figure is complete, so a release before
// that leaves the sprite visible.
void Door025ClickTorce::OnUp() {
    auto* figure = GetComponent<PickedItem>();
    if (!figure || !figure->enabled()) return;
    ShowRenderer(gameObject(), false);
    SetEnabled(false);
}

void Door025OpenThisDoor::Describe(TypeInfo<Door025OpenThisDoor>& t) {
    t.Inherit<RoomScript>().Method("OpenThisDoor", &Door025OpenThisDoor::OpenThisDoor);
}

// The last step of the room, which needs the item named "Stand" selected; it uses the item up and
// then disables itself.
void Door025OpenThisDoor::OpenThisDoor() {
    if (!UsingSelectedItem("Stand")) return;
    Tutorial(0);
    ConsumeSelectedItem();
    SolveRoom(controller.Get(), 25);
    SetEnabled(false);
}

void RegisterRooms021To025(TypeRegistry& r) {
    r.Register<Door021Box>("Door021Box");
    r.Register<Door021RotateItem>("Door021RotateItem");
    r.Register<Door021Slide>("Door021Slide");
    r.Register<Door021Scrap>("Door021Scrap");
    r.Register<Door021Button>("Door021Button");
    r.Register<Door021OpenThisDoor>("Door021OpenThisDoor");
    r.Register<Door022Box>("Door022Box");
    r.Register<Door022Hummer>("Door022Hummer");
    r.Register<Door022Lever>("Door022Lever");
    r.Register<Door023Field>("Door023Field");
    r.Register<Door023RotatePart>("Door023RotatePart");
    r.Register<Door023Controller>("Door023Controller");
    r.Register<Door024Points>("Door024Points");
    r.Register<Door024Oil>("Door024Oil");
    r.Register<Door024OilCenter>("Door024OilCenter");
    r.Register<Door024Controller>("Door024Controller");
    r.Register<Door024Moon>("Door024Moon");
    r.Register<Door025Tors>("Door025Tors");
    r.Register<Door025ClickTorce>("Door025ClickTorce");
    r.Register<Door025OpenThisDoor>("Door025OpenThisDoor");
}

}  // namespace lumi
