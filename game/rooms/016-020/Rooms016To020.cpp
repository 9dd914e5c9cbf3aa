/*
 * Runs the puzzle logic of five rooms as small components that react to taps, drags and frame
 * updates, with each room ending in a SolveRoom call that carries its number. Steps are chained
 * through what one component changes for the next: it enables a collider, shows an object or moves
 * the tutorial state. Delays come from tweens and Invoke, so flags and early checks cover the time
 * between a tap and its result. Tween callbacks hold a Ref to their component and test it first,
 * since it may be gone by then. In room 016 the pieces report to a shared controller, which closes
 * the close-up before it opens the door.
 */
#include "game/rooms/016-020/Rooms016To020.h"

#include <cmath>

#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 016 ----

namespace {
// The z angle as the pieces count it: whole degrees from 0 to 359, so a quarter turn back from 0 reads
// 270 (not -90, which the straightening would take for "about 0").
float WholeDegrees(float z) {
    float a = std::fmod(z, 360.0f);
    // fmod keeps the sign of its first argument: -90 stays -90 and becomes 270 here, while 450 has
    // already come down to 90.
    if (a < 0) a += 360;
    // The small addend keeps a float reading just under a whole degree from dropping by one:
    // 89.9995 gives 90, not 89. For the same reason 359.9995 gives 360, which CheckPosition folds
    // to 0.
    return std::floor(a + 1e-3f);
}
}  // namespace

void Door016RotatePart::Describe(TypeInfo<Door016RotatePart>& t) {
    t.Inherit<RoomScript>().Field("posZ", &Door016RotatePart::posZ).Field("rightPos1", &Door016RotatePart::rightPos1)
        .Field("rightPos2", &Door016RotatePart::rightPos2).Field("isRight", &Door016RotatePart::isRight)
        .Field("isWorking", &Door016RotatePart::isWorking).Field("doorController", &Door016RotatePart::doorController)
        .Method("Rotate", &Door016RotatePart::Rotate).Method("CheckPosition", &Door016RotatePart::CheckPosition);
}

void Door016RotatePart::Start() {
    RoomScript::Start();
    // Takes the angle the piece was placed at, replacing whatever posZ held, because Rotate
    // computes its target from posZ and not from the transform.
    posZ = WholeDegrees(transform().localEulerAngles().z);
}

void Door016RotatePart::Rotate() {
    // posZ changes only when the turn ends, so a tap in mid-turn would aim at the same target
    // again. isUsed drops such taps.
    if (isUsed || !DoorClosed()) return;
    isUsed = true;
    Play(&GameManager::sndClick2);
    Ref<Door016RotatePart> self(this);
    // From 90 the target is 0. From 0 it is -90, which the callback reads back as 270.
    tween::RotateZ(gameObject(), posZ - 90, 0.5f).OnComplete([self] {
        if (!self) return;
        Transform& t = self->transform();
        self->posZ = WholeDegrees(t.localEulerAngles().z);
        // Same look, counted from 0: the next quarter turn starts from here, not the long way round.
        t.SetLocalEulerAngles({0, 0, self->posZ});
        if (self->isWorking) self->CheckPosition();
        self->isUsed = false;
    });
}

// Judges the piece at its present angle. Rotate calls it after a turn and Door016Field::Show once
// the zoom ends. Only angles near 0 and 90 are straightened; others, such as 180 and 270, stay as
// they are and must match a right position exactly.
void Door016RotatePart::CheckPosition() {
    if (!isWorking) return;
    float p = posZ;
    if (p >= 360 || p <= 10) p = 0;
    else if (p >= 85 && p <= 105) p = 90;
    if (p != posZ) {
        posZ = p;
        transform().SetLocalEulerAngles({0, 0, p});
    }
    // Comparing floats with == works because posZ is a whole number of degrees by now. A piece
    // that looks the same at two angles can name both, for example 0 and 180.
    isRight = p == static_cast<float>(rightPos1) || p == static_cast<float>(rightPos2);
    // A piece that turns away from its right angle only clears isRight. The controller, and with
    // it the guide, is not asked again until some piece lands right.
    if (isRight && doorController) doorController->CheckParts();
}

void Door016Field::Describe(TypeInfo<Door016Field>& t) {
    t.Inherit<RoomScript>().Field("plase", &Door016Field::plase).Field("parts", &Door016Field::parts)
        .Method("Show", &Door016Field::Show).Method("Hide", &Door016Field::Hide);
}

void Door016Field::Start() {
    RoomScript::Start();
    startPos = transform().localPosition();
}

void Door016Field::Show() {
    if (isShow || !plase) return;
    // Set before the zoom starts, so a second call returns at once and IsOverlayOpen is already
    // true while the panel grows.
    isShow = true;
    EnableCollider(gameObject(), false);
    Tutorial(0);
    Play(&GameManager::sndPushToInventory);
    plase->SetActive(true);
    tween::LocalMove(plase.Get(), {0, 0, 0}, 0.5f);
    Ref<Door016Field> self(this);
    tween::Scale(plase.Get(), Vec3{1, 1, 0}, 0.5f).OnComplete([self] {
        // isRight is otherwise set only after a turn, so pieces that start out right would count
        // as wrong. Checking them all here lets CheckParts see them without a tap.
        if (!self) return;
        for (auto& part : self->parts)
            if (part) part->CheckPosition();
    });
}

// Shrinks the panel back and undoes Show. isShow stays true until the move ends, so Show cannot
// reopen the panel halfway. Only then are the panel hidden and this object's collider switched
// back on.
void Door016Field::Hide() {
    if (!isShow || !plase) return;
    // A close during the zoom takes over from it.
    TweenManager::Get().Kill(plase.Get());
    Tutorial(0);
    Play(&GameManager::sndPushToInventory);
    tween::Scale(plase.Get(), Vec3{0.2f, 0.15f, 0}, 0.5f);
    Ref<Door016Field> self(this);
    // The target is this object's own local position, stored in Start, so the panel shrinks into
    // the thing that was tapped to open it.
    tween::LocalMove(plase.Get(), startPos, 0.5f).OnComplete([self] {
        if (!self) return;
        if (self->plase) self->plase->SetActive(false);
        self->isShow = false;
        self->Tutorial(7);
        EnableCollider(self->gameObject(), true);
    });
}

void Door016Controller::Describe(TypeInfo<Door016Controller>& t) {
    t.Field("parts", &Door016Controller::parts).Field("fieldController", &Door016Controller::fieldController)
        .Field("controller", &Door016Controller::controller)
        .Method("CheckParts", &Door016Controller::CheckParts).Method("OpenThisDoor", &Door016Controller::OpenThisDoor);
}

// Solves the room once every entry has isRight set. With pieces 0 and 1 right and piece 2 wrong,
// the tutorial state becomes 3. A null entry counts as wrong and so keeps the room unsolved.
void Door016Controller::CheckParts() {
    if (solved_) return;
    // The guide points at the first piece still wrong.
    for (size_t k = 0; k < parts.size(); ++k)
        if (!parts[k] || !parts[k]->isRight) return SetTutorialState(controller.Get(), static_cast<int>(k) + 1);
    solved_ = true;
    SetTutorialState(controller.Get(), 0);
    if (fieldController) {
        fieldController->Hide();
        fieldController->gameObject()->SetActive(false);
    }
    // The delay equals the half second Hide takes to shrink the panel, so the door follows the
    // close-up.
    Invoke("OpenThisDoor", 0.5f);
}

void Door016Controller::OpenThisDoor() { SolveRoom(controller.Get(), 16, /*resetTutorial=*/false); }

// ---- Room 017 ----

void Door017Battary::Describe(TypeInfo<Door017Battary>& t) {
    t.Inherit<FingerFollow>().Field("handler", &Door017Battary::handler);
}

// Along x the end mark 0.75 lies between the rest position -0.9 and the clamp 0.85, so the
// battery's travel is towards larger x.
FollowRules Door017Battary::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 0.85f, .clampPosition = {0.85f, -1.67f, 0},
                               .endAt = 0.75f, .restAt = -0.9f, .restTime = 0.5f});
}

// The crank's collider is enabled only here, after the battery's tween, which keeps the two steps
// in order.
void Door017Battary::OnTweenEnd() {
    SetTutorialState(controller.Get(), 2);
    EnableCollider(handler.Get(), true);
}

void Door017Handler::Describe(TypeInfo<Door017Handler>& t) {
    t.Inherit<RoomScript>().Field("i", &Door017Handler::i).Field("bg2", &Door017Handler::bg2)
        .Method("OnDown", &Door017Handler::OnDown).Method("OnRelease", &Door017Handler::OnRelease)
        .Method("OpenThisDoor", &Door017Handler::OpenThisDoor);
}

void Door017Handler::OnDown() { isUsed = true; }

// Letting go loses all progress, so the turning must be done in one hold. The picture bg2 is made
// transparent again only while the door is closed; after solving it stays visible.
void Door017Handler::OnRelease() {
    isUsed = false;
    i = 0;
    if (DoorClosed() && bg2) bg2->color = Color{1, 1, 1, 0};
}

void Door017Handler::Update() {
    if (isUsed) {
        // Read before PointAtPointer turns the crank, so the comparison below tells whether this
        // frame moved it. A finger that holds still adds nothing to i.
        prePos = transform().localEulerAngles().z;
        // The crank's arm points up-left of its angle, so pointing it at the finger is ±angle + 85.
        if (PointAtPointer(gameObject(), 85, mousePosition, angle) && transform().localEulerAngles().z != prePos) {
            // At half speed, i reaches 1 after two seconds of turning, when bg2 is fully opaque,
            // and the 1.5 needed below after three.
            i += Time::deltaTime / 2;
            if (bg2) bg2->color = Color{1, 1, 1, i};
        }
    }
    // Sixty frames of 1/120 s fall a hair short of 0.5 in float; that close is the three seconds.
    if (i < 1.5f - 1e-4f) return;
    EnableCollider(gameObject(), false);
    isUsed = false;
    OpenThisDoor();
}

void Door017Handler::OpenThisDoor() {
    // Update keeps arriving here while i stays above its limit, so this check is what prevents a
    // second solve.
    if (!DoorClosed()) return;
    SolveRoom(controller.Get(), 17);
}

// ---- Room 018 ----

void Dooe018Ice::Describe(TypeInfo<Dooe018Ice>& t) {
    t.Inherit<RoomScript>().Field("i", &Dooe018Ice::i).Field("drops", &Dooe018Ice::drops)
        .Method("OnDown", &Dooe018Ice::OnDown).Method("OnRelease", &Dooe018Ice::OnRelease);
}

void Dooe018Ice::OnDown() {
    isUsed = true;
    Play(&GameManager::sndSnake);
}

void Dooe018Ice::OnRelease() { isUsed = false; }

void Dooe018Ice::Update() {
    if (isUsed) {
        // The same number is the time left and the alpha: after half a second of holding, i is 0.5
        // and the ice is half transparent. OnRelease does not reset it, so short holds add up,
        // unlike the crank in room 017.
        i -= Time::deltaTime;
        if (auto* s = GetComponent<SpriteRenderer>()) s->color = Color{1, 1, 1, i};
    }
    // Holds of 1/60 s steps add up to a hair above 0 after a second in float.
    if (i > 1e-4f) return;
    Play(&GameManager::sndMagic);
    Puff(drops.Get(), 14);
    // i stays at its end value, so without this the sound and the splash would repeat on each
    // further Update.
    gameObject()->SetActive(false);
}

void Door018lever::Describe(TypeInfo<Door018lever>& t) {
    t.Inherit<RoomScript>().Method("ClickLever", &Door018lever::ClickLever).Method("OpenThisDoor", &Door018lever::OpenThisDoor);
}

void Door018lever::ClickLever() {
    Tutorial(0);
    if (auto* s = GetComponent<SpriteRenderer>()) s->flipY = true;
    // Switched off before solving, so the lever takes a single pull.
    EnableCollider(gameObject(), false);
    OpenThisDoor();
}

void Door018lever::OpenThisDoor() { SolveRoom(controller.Get(), 18, /*resetTutorial=*/false); }

// ---- Room 019 ----

void Door019Snow::Describe(TypeInfo<Door019Snow>& t) {
    t.Inherit<RoomScript>().Method("OnDownButton", &Door019Snow::OnDownButton);
}

void Door019Snow::OnDownButton() { isBegan = true; }

void Door019Snow::Update() {
    if (!RubFrame(timer, isBegan)) return;
    Tutorial(0);
    Play(&GameManager::sndMagic);
    Ref<Door019Snow> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        self->gameObject()->SetActive(false);
        self->Tutorial(2);
    });
    // Stops the per-frame rub check while the fade runs; otherwise a finished rub could start the
    // fade and the sound again.
    SetEnabled(false);
}

void Door019Box::Describe(TypeInfo<Door019Box>& t) {
    t.Inherit<RoomScript>().Field("rocks", &Door019Box::rocks).Field("splinters", &Door019Box::splinters)
        .Method("CrashBox", &Door019Box::CrashBox);
}

// Needs the axe selected and uses it up. The box stays active for the half second of shake and
// fade, and only then are the rocks made touchable, so the blast cannot be prepared before the box
// is gone.
void Door019Box::CrashBox() {
    if (!UsingSelectedItem("Axe")) return;
    Tutorial(0);
    Play(&GameManager::sndTick);
    ConsumeSelectedItem();
    Puff(splinters.Get(), 12);
    tween::ShakeScale(gameObject(), 0.3f, 0.12f);
    Ref<Door019Box> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        self->Tutorial(4);
        EnableCollider(self->rocks.Get(), true);
        self->gameObject()->SetActive(false);
    });
    SetEnabled(false);
}

void Door019DynamiteItem::Describe(TypeInfo<Door019DynamiteItem>& t) { t.Method("OnUp", &Door019DynamiteItem::OnUp); }

void Door019DynamiteItem::OnUp() {
    SetSprite(gameObject(), "dynamite");
    SetEnabled(false);
}

void Door019Rocks::Describe(TypeInfo<Door019Rocks>& t) {
    t.Inherit<RoomScript>().Field("dynamite", &Door019Rocks::dynamite).Field("swithLevelRegion", &Door019Rocks::swithLevelRegion)
        .Field("smoke", &Door019Rocks::smoke)
        .Method("MakeDynamite", &Door019Rocks::MakeDynamite).Method("OpenThisDoor", &Door019Rocks::OpenThisDoor);
}

// Handles two separate taps. The first, with the dynamite selected, places it and returns; a later
// one finds it active and lights it. The active state of the dynamite object is the only record
// that it was placed.
void Door019Rocks::MakeDynamite() {
    if (!DoorClosed() || lit_) return;
    if (UsingSelectedItem("DynamiteItem")) {
        Play(&GameManager::sndTouch);
        ConsumeSelectedItem();
        if (dynamite) dynamite->SetActive(true);
        SetEnabled(false);
        return;
    }
    if (!dynamite || !dynamite->activeSelf()) return;
    lit_ = true;
    Tutorial(0);
    Play(&GameManager::sndMatches);
    // One second of burning passes before the blast. The door is still closed during that time, so
    // lit_ has to block further taps.
    Invoke("OpenThisDoor", 1);
}

// Sets a fixed local position and does not add an offset, so running it twice gives the same
// result.
void Door019Rocks::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({-0.18f, 0.9f, 9});
}

void Door019Rocks::OpenThisDoor() {
    Play(&GameManager::sndBlow);
    if (dynamite) dynamite->SetActive(false);
    Puff(smoke.Get(), 24);
    tween::ShakeScale(gameObject(), 0.4f, 0.15f);
    SetSprite(gameObject(), "rocks2");
    EnableCollider(gameObject(), false);
    SolveRoom(controller.Get(), 19, /*resetTutorial=*/false);
}

// ---- Room 020 ----

void Door020SlideBackpack::Describe(TypeInfo<Door020SlideBackpack>& t) { t.Inherit<FingerFollow>(); }

// The mirror of room 017's battery: the rest position 3.5 is above the end mark 1.5 and the clamp
// 1.3 is below it, so the backpack's travel is towards smaller x.
FollowRules Door020SlideBackpack::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 1.3f, .clampPosition = {1.3f, -1.6f, -2},
                               .endAt = 1.5f, .restAt = 3.5f, .restTime = 0.5f});
}

void Door020SlideBackpack::OnTweenEnd() { SetTutorialState(controller.Get(), 2); }

void Door020OpenBox::Describe(TypeInfo<Door020OpenBox>& t) {
    t.Inherit<RoomScript>().Field("rocket", &Door020OpenBox::rocket).Method("OpenBox", &Door020OpenBox::OpenBox);
}

// Without the stone selected nothing changes. With it, the stone is used up, the box changes its
// picture and the rocket appears, which leads on to ShotForBars, where an item named Rocket must
// be selected.
void Door020OpenBox::OpenBox() {
    if (!UsingSelectedItem("Stone")) return;
    Play(&GameManager::sndTick);
    ConsumeSelectedItem();
    if (auto* s = GetComponent<SpriteRenderer>()) {
        s->size = s->size * 1.2f;
        s->SetSprite("3");
    }
    if (rocket) rocket->SetActive(true);
    SetEnabled(false);
}

void Door020ShotBars::Describe(TypeInfo<Door020ShotBars>& t) {
    t.Inherit<RoomScript>().Field("flash", &Door020ShotBars::flash).Field("swithLevelRegion", &Door020ShotBars::swithLevelRegion)
        .Method("ShotForBars", &Door020ShotBars::ShotForBars).Method("OpenThisDoor", &Door020ShotBars::OpenThisDoor);
}

void Door020ShotBars::ShotForBars() {
    if (!UsingSelectedItem("Rocket")) return;
    Tutorial(0);
    Play(&GameManager::sndGun);
    ConsumeSelectedItem();
    SetEnabled(false);
    // With no flash to animate, the room is solved at once and the fades are skipped.
    if (!flash) return OpenThisDoor();
    Ref<Door020ShotBars> self(this);
    tween::Fade(flash.Get(), 1, 0.3f).OnComplete([self] {
        if (!self || !self->flash) return;
        tween::Fade(self->GetComponent<SpriteRenderer>(), 0, 0.5f);
        // The bars fade in 0.5 s while the flash takes 1 s to go. The callback hangs on the longer
        // tween, so the bars have finished fading when they are switched off. The door opens about
        // 1.3 s after the shot.
        tween::Fade(self->flash.Get(), 0, 1).OnComplete([self] {
            if (!self) return;
            self->gameObject()->SetActive(false);
            self->OpenThisDoor();
        });
    });
}

// Hides the bars as the end of ShotForBars does, so a call that did not come through the fade also
// leaves the way clear. Repeating it changes nothing.
void Door020ShotBars::OpenDoorway() {
    if (swithLevelRegion) swithLevelRegion->transform().SetLocalPosition({0, -0.5f, 9});
    gameObject()->SetActive(false);  // the bars
}

void Door020ShotBars::OpenThisDoor() {
    SolveRoom(controller.Get(), 20, /*resetTutorial=*/false);
}

// Registers the classes of these rooms under strings that match the class names letter for letter,
// Dooe018Ice and Door018lever included. A renamed or added class needs its line here changed too.
void RegisterRooms016To020(TypeRegistry& r) {
    r.Register<Door016RotatePart>("Door016RotatePart");
    r.Register<Door016Field>("Door016Field");
    r.Register<Door016Controller>("Door016Controller");
    r.Register<Door017Battary>("Door017Battary");
    r.Register<Door017Handler>("Door017Handler");
    r.Register<Dooe018Ice>("Dooe018Ice");
    r.Register<Door018lever>("Door018lever");
    r.Register<Door019Snow>("Door019Snow");
    r.Register<Door019Box>("Door019Box");
    r.Register<Door019DynamiteItem>("Door019DynamiteItem");
    r.Register<Door019Rocks>("Door019Rocks");
    r.Register<Door020SlideBackpack>("Door020SlideBackpack");
    r.Register<Door020OpenBox>("Door020OpenBox");
    r.Register<Door020ShotBars>("Door020ShotBars");
}

}  // namespace lumi
