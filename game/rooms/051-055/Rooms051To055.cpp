/*
 * Runs the puzzles of five rooms: three arrows to be set by angle, a chained pair of doors, a
 * generator that needs fuel and a fuse, a computer with a disk, and dogs to be fed. A step checks
 * the selected item or the finished drag, starts tweens, and in their callbacks turns on the next
 * collider or guide step. In rooms 51 and 54 a panel slides in and can be put aside and fetched
 * back, so the item spent on it is remembered. The arrows' angles are the shared state of room 51,
 * read afresh after each turn. Each room ends in SolveRoom.
 */
#include "game/rooms/051-055/Rooms051To055.h"

#include <array>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 051 ----

float ArrowAngle(const GameObject* o) {
    // An arrow that is not there reads as 0, which ArrowBand puts into band 0.
    if (!o) return 0;
    // The world angle is read, so a rotation of the parent counts too. fmod can leave it negative,
    // hence the added turn below.
    float a = std::fmod(o->transform().eulerAngles().z, 360.0f);
    if (a < 0) a += 360;
    // The world angle comes back through a rotation and may miss a whole degree by a hair (10 reading
    // 9.99999, 0 reading 359.99999): read it to a thousandth of a degree.
    a = std::round(a * 1000) / 1000;
    // Rounding can lift 359.99999 to 360, which has to become 0 again; otherwise an arrow pointing
    // straight at 0 would fall into no band. The result lies in [0, 360).
    return a >= 360 ? a - 360 : a;
}

// Sorts an angle into one of eight marks, 45 degrees apart: band 3 holds 135, band 6 holds 270,
// band 7 holds 315. Both edges belong to the band. Band 0 reaches from 0 to 10 and not below, so
// 355 is in no band and gives -1, as does 60.
int ArrowBand(float degrees) {
    static constexpr std::array<std::array<float, 2>, 8> bands{
        {{0, 10}, {40, 50}, {80, 100}, {130, 145}, {170, 190}, {220, 230}, {260, 280}, {310, 320}}};
    for (size_t i = 0; i < bands.size(); ++i)
        if (degrees >= bands[i][0] && degrees <= bands[i][1]) return static_cast<int>(i);
    return -1;
}

namespace {
// The guide steps 5 to 12 follow the bands; an angle in no band leaves the step as it is.
void BandTutorial(RoomController* controller, const GameObject* arrow, bool zeroBandClears = false) {
    int band = ArrowBand(ArrowAngle(arrow));
    if (band < 0) return;
    // Band 0 gives step 5 and band 7 gives step 12. For the blue arrow band 0 is the goal itself,
    // so there the guide is cleared and no further turn is suggested.
    SetTutorialState(controller, zeroBandClears && band == 0 ? 0 : 5 + band);
}

// Red is set at its mark of 270 degrees, between 260 and 280.
bool RedSet(const GameObject* red) { return ArrowBand(ArrowAngle(red)) == 6; }
// Yellow is set at its mark of 315 degrees, between 310 and 320.
bool YellowSet(const GameObject* yellow) { return ArrowBand(ArrowAngle(yellow)) == 7; }
}  // namespace

void Door051OpenCarDoor::Describe(TypeInfo<Door051OpenCarDoor>& t) {
    t.Inherit<RoomScript>().Field("screw", &Door051OpenCarDoor::screw).Method("OpenCarDoor", &Door051OpenCarDoor::OpenCarDoor);
}

// The object draws itself when tapped, brings out the screw and takes no further tap. No item is
// needed for this.
void Door051OpenCarDoor::OpenCarDoor() {
    Tutorial(2);
    Play(&GameManager::sndTouch);
    ShowRenderer(gameObject(), true);
    if (screw) screw->SetActive(true);
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door051Screw::Describe(TypeInfo<Door051Screw>& t) { t.Method("OnUp", &Door051Screw::OnUp); }

// The screw changes to its inventory picture on the release, once, and the script is then off.
void Door051Screw::OnUp() {
    SetSprite(gameObject(), "screw_iinventory");
    SetEnabled(false);
}

void Door051Whell::Describe(TypeInfo<Door051Whell>& t) {
    t.Inherit<RoomScript>().Field("field", &Door051Whell::field).Method("ShowField", &Door051Whell::ShowField);
}

// The first tap needs the screw and uses it up. From then on screwIn lets the panel be fetched
// back without an item, as long as the door is closed.
void Door051Whell::ShowField() {
    if (!screwIn) {
        if (!UsingSelectedItem("Screw")) return;
        ConsumeSelectedItem();
        screwIn = true;
        // Noted once, before the first slide, so CloseOverlay knows where the panel waits. Reading
        // it on a later tap could pick up a place in the middle of a slide.
        if (field) asideX = field->transform().localPosition().x;
    } else if (!DoorClosed()) {
        return;
    }
    Tutorial(0);
    Play(&GameManager::sndPushToInventory);
    // The wheel takes no tap while the panel is in front; CloseOverlay turns this on again once
    // the panel is back.
    EnableCollider(gameObject(), false);
    // The wheel shows its nut back in place.
    SetSprite(gameObject(), "wheel_fixed");
    if (!field) return;
    Ref<Door051Whell> self(this);
    tween::LocalMoveX(field.Get(), 0, 1).OnComplete([self] {
        if (!self) return;
        // Set on arrival and not at the start, so the panel does not count as open while it is
        // still sliding in.
        self->fieldIn = true;
        // The guide goes on from the step it had when the panel was last put aside.
        self->Tutorial(self->guideAside);
        self->Play(&GameManager::sndClick);
    });
}

bool Door051Whell::IsOverlayOpen() const {
    // Once the arrows are set the panel leaves by itself and its script is off.
    auto* arrows = field ? field->GetComponent<Door051Controller>() : nullptr;
    return fieldIn && arrows && arrows->enabled();
}

// Puts the arrow panel aside without losing anything: the arrows keep their angles and the wheel
// can be tapped again when the slide is over. Clearing fieldIn first makes IsOverlayOpen false, so
// a second close is not offered during the slide.
void Door051Whell::CloseOverlay() {
    fieldIn = false;
    Animator* guide = controller ? controller->tutorialAnimator.Get() : nullptr;
    // Has to be read before Tutorial(4) overwrites it. A state of 0 means no step is showing, and
    // then the older value is kept.
    if (guide && guide->GetInteger("State") != 0) guideAside = guide->GetInteger("State");
    Tutorial(4);
    Play(&GameManager::sndPushToInventory);
    Ref<Door051Whell> self(this);
    tween::LocalMoveX(field.Get(), asideX, 1).OnComplete([self] {
        if (self) EnableCollider(self->gameObject(), true);
    });
}

void Door051Controller::Describe(TypeInfo<Door051Controller>& t) {
    t.Inherit<RoomScript>().Field("redArrow", &Door051Controller::redArrow).Field("yellowArrow", &Door051Controller::yellowArrow)
        .Field("blueArrow", &Door051Controller::blueArrow).Field("carDoor", &Door051Controller::carDoor)
        .Field("switchLeverRegion", &Door051Controller::switchLeverRegion).Field("guideMarks", &Door051Controller::guideMarks)
        .Method("CheckArrow", &Door051Controller::CheckArrow).Method("HideField", &Door051Controller::HideField)
        .Method("OpenThisDoor", &Door051Controller::OpenThisDoor).Method("Reset", &Door051Controller::Reset);
}

void Door051Controller::CheckArrow() {
    // HideField switches the script off, so arrows turned while the panel leaves do not start the
    // ending again.
    if (!enabled()) return;
    float red = ArrowAngle(redArrow.Get()), yellow = ArrowAngle(yellowArrow.Get()), blue = ArrowAngle(blueArrow.Get());
    // The goal is red at 270, yellow at 315 and blue at 0. With an unrotated parent and after a
    // Reset that is six turns of 45 degrees for red, four for yellow and six for blue. Blue relies
    // on ArrowAngle to bring 359.99999 back to 0, since this test starts at 0.
    if (red > 260 && red < 280 && yellow > 305 && yellow < 325 && blue >= 0 && blue < 10) {
        Tutorial(0);
        HideField();
    }
}

void Door051Controller::HideField() {
    Play(&GameManager::sndPushToInventory);
    // Comes before the slide: it stops CheckArrow, and it makes Door051Whell::IsOverlayOpen false,
    // so the panel cannot be called back on its way out.
    SetEnabled(false);
    Ref<Door051Controller> self(this);
    // The ending runs in a chain: the panel slides out for a second, the car door disappears, and
    // one second later the room is solved. Each link checks self again, as the object may be gone
    // by then.
    tween::LocalMoveX(gameObject(), -5, 1).OnComplete([self] {
        if (!self) return;
        if (self->carDoor) self->carDoor->SetActive(false);
        self->Play(&GameManager::sndTouch);
        tween::Delay(self.Get(), 1).OnComplete([self] {
            if (self) self->OpenThisDoor();
        });
    });
}

void Door051Controller::OpenThisDoor() {
    // The region for leaving the room goes to its parent's origin before the room is marked as
    // solved.
    if (switchLeverRegion) switchLeverRegion->transform().SetLocalPosition({0, 0, 0});
    SolveRoom(controller.Get(), 51);
}

void Door051Controller::Reset() {
    // A reset over a turn still running would leave that arrow between two marks: the arrows' colliders
    // are off while any of them moves, and the reset waits for them.
    auto* idle = redArrow ? redArrow->GetComponent<Collider2D>() : nullptr;
    // The red arrow's collider stands for all three. It is off during a turn and also during a
    // reset, so a second reset is turned away as well.
    if (idle && !idle->enabled()) return;
    Tutorial(0);
    for (const Ref<GameObject>& a : {redArrow, yellowArrow, blueArrow}) EnableCollider(a.Get(), false);
    // The starting angles are 0 for red, 135 for yellow and 90 for blue, all away from the goal
    // for their own colour.
    tween::LocalRotate(redArrow.Get(), {0, 0, 0}, 0.5f);
    tween::LocalRotate(yellowArrow.Get(), {0, 0, 135}, 0.5f);
    if (!blueArrow) return;
    Ref<Door051Controller> self(this);
    // The three turns last equally long, so the end of the blue one stands for all and gives the
    // colliders back.
    tween::LocalRotate(blueArrow.Get(), {0, 0, 90}, 0.5f).OnComplete([self] {
        if (!self) return;
        for (const Ref<GameObject>& a : {self->redArrow, self->yellowArrow, self->blueArrow}) EnableCollider(a.Get(), true);
        // Red is now at 0, in band 0, and step 5 is what BandTutorial would show for it.
        self->Tutorial(5);
        self->MarkNextArrow();
    });
}

// The arrows are to be set in the order red, yellow, blue, and one of the three flags is true at a
// time. With red at 270 and yellow still at 135 the flags are false, true, false. Blue is not
// checked itself, so its mark stays on once the other two are set.
void Door051Controller::MarkNextArrow() {
    bool redDone = RedSet(redArrow.Get()), yellowDone = YellowSet(yellowArrow.Get());
    std::array<bool, 3> next{!redDone, redDone && !yellowDone, redDone && yellowDone};
    // The list may be shorter than three or have empty entries; those marks are passed over.
    for (size_t i = 0; i < guideMarks.size() && i < next.size(); ++i)
        if (guideMarks[i]) guideMarks[i]->SetActive(next[i]);
}

void Door051Arrow::Describe(TypeInfo<Door051Arrow>& t) {
    t.Inherit<RoomScript>().Field("arrows", &Door051Arrow::arrows).Field("obj", &Door051Arrow::obj)
        .Field("arrowController", &Door051Arrow::arrowController).Method("Rotate", &Door051Arrow::Rotate);
}

void Door051Arrow::Start() {
    RoomScript::Start();
    rotation = transform().localEulerAngles();
}

// All arrows in the list are switched together, so one turn runs at a time, and
// Door051Controller::Reset can tell from a single collider whether anything moves.
void Door051Arrow::SetArrowColliders(bool on) {
    for (const Ref<GameObject>& a : arrows) EnableCollider(a.Get(), on);
}

// Turns the arrow by 45 degrees and afterwards lets the controller check the angles, the colour's
// guide choose its step and the marks move on. This has to wait for the end of the tween, since an
// angle read in the middle of a turn lies between two marks.
void Door051Arrow::Rotate() {
    Tutorial(0);
    SetArrowColliders(false);
    Play(&GameManager::sndClick2);
    rotation = transform().localEulerAngles();
    // The turn tween counts from the angle in (-180, 180]: adding there keeps every turn at 45 degrees.
    float to = FingerFollow::SignedAngle(rotation.z) + 45;
    Ref<Door051Arrow> self(this);
    tween::RotateZ(gameObject(), to, 0.5f).OnComplete([self] {
        if (!self) return;
        self->rotation = self->transform().localEulerAngles();
        // The colliders are back on before the check, so the arrows can be used again whatever the
        // check decides.
        self->SetArrowColliders(true);
        if (self->arrowController) self->arrowController->CheckArrow();
        self->RunColourTutorial();
        if (self->arrowController) self->arrowController->MarkNextArrow();
    });
}

// The object's name picks the guide script, and that script sits on obj. A name other than these
// three, or an obj without the script, leaves the guide alone.
void Door051Arrow::RunColourTutorial() {
    GameObject* o = obj.Get();
    if (!o) return;
    const std::string& name = gameObject()->name();
    if (name == "RedArrow") {
        if (auto* s = o->GetComponent<Door051Red>()) s->Tutorial();
    } else if (name == "YellowArrow") {
        if (auto* s = o->GetComponent<Door051Yellow>()) s->Tutorial();
    } else if (name == "BlueArrow") {
        if (auto* s = o->GetComponent<Door051Blue>()) s->Tutorial();
    }
}

void Door051Red::Describe(TypeInfo<Door051Red>& t) {
    t.Inherit<RoomScript>().Field("yellow", &Door051Red::yellow).Method("Tutorial", &Door051Red::Tutorial);
}

// Once red is right the guide looks at yellow, so the next hint fits the arrow that is to be
// turned next.
void Door051Red::Tutorial() { BandTutorial(controller.Get(), RedSet(gameObject()) ? yellow.Get() : gameObject()); }

void Door051Yellow::Describe(TypeInfo<Door051Yellow>& t) {
    t.Inherit<RoomScript>().Field("red", &Door051Yellow::red).Field("blue", &Door051Yellow::blue)
        .Method("Tutorial", &Door051Yellow::Tutorial);
}

// Yellow comes after red. If red is not set yet, step 13 is shown whatever yellow's own angle is;
// when yellow is right too, the hint passes on to blue.
void Door051Yellow::Tutorial() {
    if (!RedSet(red.Get())) {
        // The class name is needed here: the Tutorial without a parameter hides the one in
        // RoomScript that takes a step, and a plain Tutorial(13) would not compile.
        RoomScript::Tutorial(13);
        return;
    }
    BandTutorial(controller.Get(), YellowSet(gameObject()) ? blue.Get() : gameObject());
}

void Door051Blue::Describe(TypeInfo<Door051Blue>& t) {
    t.Inherit<RoomScript>().Field("red", &Door051Blue::red).Field("yellow", &Door051Blue::yellow)
        .Method("Tutorial", &Door051Blue::Tutorial);
}

// Blue is last, so both others must be right before its own angle matters; otherwise step 13 is
// shown.
void Door051Blue::Tutorial() {
    if (!YellowSet(yellow.Get()) || !RedSet(red.Get())) {
        RoomScript::Tutorial(13);
        return;
    }
    // In band 0 blue has reached its goal. The guide then goes to 0, which agrees with CheckArrow
    // having just cleared it on the winning turn.
    BandTutorial(controller.Get(), gameObject(), /*zeroBandClears=*/true);
}

void Door051BtnController::Describe(TypeInfo<Door051BtnController>& t) {
    t.Inherit<RoomScript>().Method("Tutorial", &Door051BtnController::Tutorial);
}

void Door051BtnController::Tutorial() {
    int band = ArrowBand(ArrowAngle(gameObject()));
    // The step is one mark ahead of the angle and wraps round: band 0 gives 2, band 6 gives 8 and
    // band 7 gives 1. Between two marks nothing changes.
    if (band >= 0) RoomScript::Tutorial(band == 7 ? 1 : band + 2);
}

// ---- Room 052 ----

void Door052MoveBox::Describe(TypeInfo<Door052MoveBox>& t) { t.Inherit<FingerFollow>(); }

// The box goes right: held at x -1.7, finished at -1.0, at rest at 1.3 after one second. The x of
// clampPosition repeats clampAt, so the two have to be changed together.
FollowRules Door052MoveBox::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -1.7f, .clampPosition = {-1.7f, -1.2f, 0},
                               .endAt = -1.0f, .restAt = 1.3f, .restTime = 1});
}

// From here the tween moves the box, and a new press must not take hold of it.
void Door052MoveBox::OnCompleteStart() { EnableCollider(gameObject(), false); }

// The next guide step waits until the box has come to rest.
void Door052MoveBox::OnTweenEnd() { SetTutorialState(controller.Get(), 2); }

void Door052Lock::Describe(TypeInfo<Door052Lock>& t) {
    t.Inherit<RoomScript>().Field("sparks", &Door052Lock::sparks).Method("HitLock", &Door052Lock::HitLock);
}

// An open doorway simply has no lock, so the object is put away without the blow or the fall.
void Door052Lock::OpenDoorway() { gameObject()->SetActive(false); }

// The lock drops and fades for half a second and is then deactivated. Being inactive is the signal
// that matters: Door052SlideDoor refuses a drag as long as its locker is active, so the doors stay
// shut until the fall is over.
void Door052Lock::HitLock() {
    if (!UsingSelectedItem("Hack")) return;
    ConsumeSelectedItem();
    // Off before the tweens start, so the falling lock cannot be hit again.
    EnableCollider(gameObject(), false);
    Tutorial(0);
    Play(&GameManager::sndBlow);
    Puff(sparks.Get(), 16);
    tween::LocalMoveY(gameObject(), -1.3f, 0.5f);
    Ref<Door052Lock> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        self->gameObject()->SetActive(false);
        self->Tutorial(4);
    });
    SetEnabled(false);
}

void Door052Controller::Describe(TypeInfo<Door052Controller>& t) {
    t.Inherit<RoomScript>().Field("leftDoor", &Door052Controller::leftDoor).Field("rightDoor", &Door052Controller::rightDoor)
        .Method("CheckDoors", &Door052Controller::CheckDoors);
}

// A door counts as open when its object is inactive or missing. The left one is asked first: as
// long as it stands, the guide stays at step 4, even if the right one is already gone. Step 5 then
// points to the right door, and with both away the room is solved.
void Door052Controller::CheckDoors() {
    if (leftDoor && leftDoor->activeSelf()) {
        Tutorial(4);
        return;
    }
    Tutorial(5);
    if (rightDoor && rightDoor->activeSelf()) return;
    Tutorial(0);
    SolveRoom(controller.Get(), 52);
}

void Door052SlideDoor::Describe(TypeInfo<Door052SlideDoor>& t) {
    t.Inherit<FingerFollow>().Field("locker", &Door052SlideDoor::locker).Field("doorController", &Door052SlideDoor::doorController);
}

FollowRules Door052SlideDoor::Rules() const {
    // The left door goes from x -0.39 past -1.2 to rest at -1.75, the right one the other way,
    // from 0.85 past 1.5 to 2.1. In both cases the finger does the first part and a tween of one
    // second the rest.
    if (IsLeft())
        return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = -0.39f, .clampPosition = {-0.39f, 0, 0},
                                   .endAt = -1.2f, .restAt = -1.75f, .restTime = 1});
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 0.85f, .clampPosition = {0.85f, 0, 0},
                               .endAt = 1.5f, .restAt = 2.1f, .restTime = 1});
}

// Puts the door away at once, the same end state that a finished drag leaves.
void Door052SlideDoor::OpenDoorway() { gameObject()->SetActive(false); }

void Door052SlideDoor::OnButtonDown() {
    // Chained shut: the press is let go at once.
    if (locker && locker->activeSelf()) {
        // Without this the drag would go on under the finger although the door is locked. The
        // return also leaves out the click.
        ButtonRelease();
        return;
    }
    if (gameManager) PlayOnce(gameManager->sndClick2);
}

void Door052SlideDoor::OnCompleteStart() {
    isActive = true;
    // The collider goes off as soon as the drag is finished, so the door cannot be caught again
    // during its last second.
    EnableCollider(gameObject(), false);
}

void Door052SlideDoor::OnTweenEnd() {
    // Has to come before CheckDoors, which reads activeSelf to see which doors are gone.
    gameObject()->SetActive(false);
    if (doorController) doorController->CheckDoors();
}

// ---- Room 053 ----

void Door053Power::Describe(TypeInfo<Door053Power>& t) {
    t.Inherit<RoomScript>().Field("predItem", &Door053Power::predItem).Field("pred", &Door053Power::pred)
        .Field("smoke", &Door053Power::smoke).Field("boxCover", &Door053Power::boxCover)
        .Method("AddedFuel", &Door053Power::AddedFuel).Method("OpenThisDoor", &Door053Power::OpenThisDoor);
}

// The same tap fills the generator and starts it. With the jerrycan in hand it is filled, and the
// box cover and the fuse item take taps from then on. Without it the tap is an attempt to start,
// which needs the fuse in place.
void Door053Power::AddedFuel() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("Jerrycan")) {
        ConsumeSelectedItem();
        Tutorial(5);
        EnableCollider(boxCover.Get(), true);
        Play(&GameManager::sndSnake);
        EnableCollider(predItem.Get(), true);
        return;
    }
    auto* fuse = pred ? pred->GetComponent<SpriteRenderer>() : nullptr;
    // The fuse counts as fitted when its sprite is fully visible. Door053Pred fades it in over 0.3
    // seconds, so a tap at alpha 0.5 still gets the buzz, and nothing is lost by it.
    if (!fuse || fuse->alpha() < 1) {
        Play(&GameManager::sndDz);
        return;
    }
    // Started once: its collider goes, so no second tap starts it again while it runs up.
    EnableCollider(gameObject(), false);
    Tutorial(0);
    Play(&GameManager::sndGenerator);
    tween::ShakeScale(gameObject(), 0.5f, 0.04f);
    auto* puff = smoke ? smoke->GetComponent<SpriteRenderer>() : nullptr;
    if (!puff) return;
    Ref<Door053Power> self(this);
    // The smoke takes half a second to appear and the engine runs for 2.5 more, so the room is
    // solved three seconds after the start.
    tween::Fade(puff, 1, 0.5f).OnComplete([self] {
        if (self) tween::Delay(self.Get(), 2.5f).OnComplete([self] {
            if (self) self->OpenThisDoor();
        });
    });
}

void Door053Power::OpenThisDoor() { SolveRoom(controller.Get(), 53); }

void Door053BoxCover::Describe(TypeInfo<Door053BoxCover>& t) {
    t.Inherit<RoomScript>().Field("pred", &Door053BoxCover::pred).Method("RemoveCover", &Door053BoxCover::RemoveCover);
}

// No tool is needed. The fuse holder behind the cover takes taps only after the cover has faded
// out and been put away, and the guide moves on at the same moment.
void Door053BoxCover::RemoveCover() {
    Tutorial(0);
    Play(&GameManager::sndTouch);
    SetEnabled(false);
    Ref<Door053BoxCover> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        self->gameObject()->SetActive(false);
        EnableCollider(self->pred.Get(), true);
        self->Tutorial(4);
    });
}

void Door053Pred::Describe(TypeInfo<Door053Pred>& t) { t.Inherit<RoomScript>().Method("AddedPred", &Door053Pred::AddedPred); }

// Fits the fuse. Taking the sprite to alpha 1 is more than a picture: Door053Power::AddedFuel
// reads that alpha to decide whether the generator may start.
void Door053Pred::AddedPred() {
    if (!UsingSelectedItem("PredItem")) return;
    ConsumeSelectedItem();
    Tutorial(0);
    Play(&GameManager::sndTouch2);
    // The holder is filled once; a further tap goes past it.
    EnableCollider(gameObject(), false);
    SetEnabled(false);
    Ref<Door053Pred> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 1, 0.3f).OnComplete([self] {
        if (self) self->Tutorial(3);
    });
}

// ---- Room 054 ----

void Door054SlideBox::Describe(TypeInfo<Door054SlideBox>& t) { t.Inherit<FingerFollow>(); }

// A pull of 0.1, from x 0.4 to 0.5, is enough. No resting place is given, because Complete moves
// the box itself.
FollowRules Door054SlideBox::Rules() const {
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 0.4f, .clampPosition = {0.4f, 0.45f, -0.5f}, .endAt = 0.5f});
}

// Replaces the usual glide along one axis: the box shrinks to 0.9 while it moves to a place that
// differs in x, y and z. Step 2 of the guide follows when it has arrived.
void Door054SlideBox::Complete() {
    SetTutorialState(controller.Get(), 0);
    if (gameManager) PlayOnce(gameManager->sndPushToInventory);
    tween::Scale(gameObject(), Vec3{0.9f, 0.9f, 0}, 0.5f);
    Ref<Door054SlideBox> self(this);
    tween::LocalMove(gameObject(), {1.28f, 0.21f, -1}, 0.5f).OnComplete([self] {
        if (self) SetTutorialState(self->controller.Get(), 2);
    });
    EnableCollider(gameObject(), false);
    SetEnabled(false);
}

void Door054Computer::Describe(TypeInfo<Door054Computer>& t) {
    t.Inherit<RoomScript>().Field("monitors", &Door054Computer::monitors).Field("monitor1", &Door054Computer::monitor1)
        .Field("openButton", &Door054Computer::openButton).Field("switchLevelRegion", &Door054Computer::switchLevelRegion)
        .Method("AddedDisk", &Door054Computer::AddedDisk).Method("PressOpenButton", &Door054Computer::PressOpenButton)
        .Method("Delay", &Door054Computer::Delay).Method("OpenThisDoor", &Door054Computer::OpenThisDoor);
}

void Door054Computer::Start() {
    RoomScript::Start();
    // Without screens there is nothing to remember. Otherwise their place and size are taken
    // before any tween, as SlideScreensBack returns them to these values.
    if (!monitors) return;
    startScale = monitors->transform().localScale();
    startPosition = monitors->transform().localPosition();
    RasteriseForCloseUp(monitors.Get());
}

// The first tap needs the disk and uses it up. After that diskIn lets the screens be fetched again
// without an item while the door is closed.
void Door054Computer::AddedDisk() {
    if (!diskIn) {
        if (!UsingSelectedItem("Disk")) return;
        ConsumeSelectedItem();
        diskIn = true;
    } else if (!DoorClosed()) {
        return;
    }
    Tutorial(0);
    Play(&GameManager::sndPushToInventory);
    // The computer takes no tap while the screens are in front; CloseOverlay gives it back.
    EnableCollider(gameObject(), false);
    if (!monitors) return;
    // The screens were put away as inactive, so they have to be shown before they grow and come
    // forward.
    monitors->SetActive(true);
    tween::Scale(monitors.Get(), Vec3{1, 1, 0}, 1);
    Ref<Door054Computer> self(this);
    tween::LocalMove(monitors.Get(), {0, 0, -2}, 1).OnComplete([self] {
        if (!self) return;
        // The button works from the moment the screens have arrived. IsOverlayOpen reads this
        // collider, so the close-up counts as open from here on.
        EnableCollider(self->openButton.Get(), true);
        self->Tutorial(5);
    });
}

// The button's collider doubles as the record of the close-up. It is on between arrival and either
// closing or pressing, so the screens cannot be closed during a slide or while the pressed button
// takes effect.
bool Door054Computer::IsOverlayOpen() const {
    auto* c = openButton ? openButton->GetComponent<Collider2D>() : nullptr;
    return c && c->isActiveAndEnabled();
}

void Door054Computer::CloseOverlay() {
    // This also makes IsOverlayOpen false at once, so the way back is started a single time.
    EnableCollider(openButton.Get(), false);
    Play(&GameManager::sndPushToInventory);
    Tutorial(4);
    // The computer can be tapped again when the screens are away; a tap earlier would start a
    // slide forward against the one going back.
    SlideScreensBack([](Door054Computer& room) { EnableCollider(room.gameObject(), true); });
}

// The screens back to where they wait, put away once there; then `then`.
void Door054Computer::SlideScreensBack(void (*then)(Door054Computer&)) {
    // Used for both ways out, the plain close and the solved puzzle. The step to follow is a plain
    // function pointer, so the lambdas passed in capture nothing and get the room as their
    // argument. It runs after the screens are inactive, and not at all if the room has gone.
    if (!monitors) return;
    tween::Scale(monitors.Get(), startScale, 0.5f);
    Ref<Door054Computer> self(this);
    tween::LocalMove(monitors.Get(), startPosition, 0.5f).OnComplete([self, then] {
        if (!self) return;
        self->monitors->SetActive(false);
        then(*self);
    });
}

void Door054Computer::PressOpenButton() {
    if (!monitors || !monitors->activeSelf()) return;
    // Pressed once: a second press would start a second way back.
    EnableCollider(openButton.Get(), false);
    Tutorial(0);
    Play(&GameManager::sndClick2);
    SetSprite(monitor1.Get(), "monitor_2");
    // The changed picture stays in view for a second before the screens leave.
    Invoke("Delay", 1);
}

// Ends the puzzle once the screens are back: the computer is put away first and the room solved
// last. OpenThisDoor still runs, since it is a direct call and does not depend on the object being
// active.
void Door054Computer::Delay() {
    Play(&GameManager::sndPushToInventory);
    SlideScreensBack([](Door054Computer& room) {
        room.gameObject()->SetActive(false);
        room.OpenThisDoor();
    });
}

void Door054Computer::OpenDoorway() {
    // An absolute place, so it makes no difference if this runs more than once.
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0, 0.8f, -2});
}

void Door054Computer::OpenThisDoor() {
    SolveRoom(controller.Get(), 54);
}

// ---- Room 055 ----

void Door055Dogs::Describe(TypeInfo<Door055Dogs>& t) {
    t.Inherit<RoomScript>().Field("plate", &Door055Dogs::plate).Field("knife", &Door055Dogs::knife).Field("jar", &Door055Dogs::jar)
        .Field("switchLevelRegion", &Door055Dogs::switchLevelRegion)
        .Method("AddedPlate", &Door055Dogs::AddedPlate).Method("OpenThisDoor", &Door055Dogs::OpenThisDoor);
}

// One tap handler for the two gifts. The plate comes first and makes the knife and the jar
// available, which leads to the food; the jar then ends the room. A tap with anything else, or
// with nothing, gets the roar and a shake and uses up no item.
void Door055Dogs::AddedPlate() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("PlateItem")) {
        ConsumeSelectedItem();
        Tutorial(4);
        if (plate) plate->SetActive(true);
        Play(&GameManager::sndTouch);
        EnableCollider(knife.Get(), true);
        EnableCollider(jar.Get(), true);
        return;
    }
    if (UsingSelectedItem("Jar")) {
        ConsumeSelectedItem();
        Tutorial(0);
        Play(&GameManager::sndTouch);
        SetSprite(plate.Get(), "plate-with-food");
        SetSprite(gameObject(), "dogs2");
        // The dogs are busy with the food, so they take no more taps before the room is solved.
        EnableCollider(gameObject(), false);
        OpenThisDoor();
        return;
    }
    Play(&GameManager::sndRoar);
    tween::ShakeScale(gameObject(), 0.3f, 0.06f);
}

void Door055Dogs::OpenDoorway() {
    if (switchLevelRegion) switchLevelRegion->transform().SetLocalPosition({0.08f, 0.5f, 0});
}

void Door055Dogs::OpenThisDoor() {
    SolveRoom(controller.Get(), 55);
}

void Door055Jar::Describe(TypeInfo<Door055Jar>& t) {
    t.Inherit<RoomScript>().Method("OnDown", &Door055Jar::OnDown).Method("OpenJar", &Door055Jar::OpenJar);
}

void Door055Jar::OnDown() {
    // Taken only with the knife in hand: a press with the knife that was let go elsewhere must not leave
    // the jar takeable, closed, for a later tap without it. Once it is off the shelf it stays an item.
    auto* item = GetComponent<PickedItem>();
    // With another item in hand, or none, PickedItem is switched off for this press; with the
    // knife it is on. It is decided anew on each press while the jar is on the shelf.
    if (item && item->currentState == PickedItem::STATE_ON_SCENE) item->SetEnabled(UsingSelectedItem("Knife") != nullptr);
}

// The knife is used up, the jar gets its open picture, and then it is sent on its way as an item.
// The picture is changed first, so that the jar leaves the shelf already open.
void Door055Jar::OpenJar() {
    if (!UsingSelectedItem("Knife")) return;
    ConsumeSelectedItem();
    SetSprite(gameObject(), "jar_open");
    Play(&GameManager::sndBeep);
    // Its own click may have come first and sent it off already; a second click then does nothing.
    if (auto* item = GetComponent<PickedItem>()) item->Click();
    // The jar is opened once; further taps no longer ask for the knife.
    SetEnabled(false);
}

void Door055PlateItem::Describe(TypeInfo<Door055PlateItem>& t) { t.Method("OnUp", &Door055PlateItem::OnUp); }

// The item shows the plain plate from its release on. The script has nothing more to do after that
// and switches itself off.
void Door055PlateItem::OnUp() {
    SetSprite(gameObject(), "plate");
    SetEnabled(false);
}

// Each class is entered under the same text as its name, odd spellings such as "Door051Whell"
// included; the text and the class have to be kept in step.
void RegisterRooms051To055(TypeRegistry& r) {
    r.Register<Door051OpenCarDoor>("Door051OpenCarDoor");
    r.Register<Door051Screw>("Door051Screw");
    r.Register<Door051Whell>("Door051Whell");
    r.Register<Door051Controller>("Door051Controller");
    r.Register<Door051Arrow>("Door051Arrow");
    r.Register<Door051Red>("Door051Red");
    r.Register<Door051Yellow>("Door051Yellow");
    r.Register<Door051Blue>("Door051Blue");
    r.Register<Door051BtnController>("Door051BtnController");
    r.Register<Door052MoveBox>("Door052MoveBox");
    r.Register<Door052Lock>("Door052Lock");
    r.Register<Door052Controller>("Door052Controller");
    r.Register<Door052SlideDoor>("Door052SlideDoor");
    r.Register<Door053Power>("Door053Power");
    r.Register<Door053BoxCover>("Door053BoxCover");
    r.Register<Door053Pred>("Door053Pred");
    r.Register<Door054SlideBox>("Door054SlideBox");
    r.Register<Door054Computer>("Door054Computer");
    r.Register<Door055Dogs>("Door055Dogs");
    r.Register<Door055Jar>("Door055Jar");
    r.Register<Door055PlateItem>("Door055PlateItem");
}

}  // namespace lumi
