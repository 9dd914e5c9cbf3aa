/*
 * Runs the puzzles of rooms 026 to 030: boxes dragged off a door button that must then be held, a
 * code entered on steaming buttons, a keyboard that gives out a card, a slider to be stopped in a
 * narrow band, and a handle that cranks two door leaves apart. Taps start steps and tweens finish
 * them, each switching on what comes next, until SolveRoom is called with the room's number. The
 * held button, the slider hint and the handle also work frame by frame in Update, where flags such
 * as isActive and isUsed decide whether anything happens. Tween callbacks test a Ref to their
 * owner before using it.
 */
#include "game/rooms/026-030/Rooms026To030.h"

#include <cmath>

#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/core/RoomHelpers.h"
#include "game/inventory/PickedItem.h"
#include "game/rooms/rooms.h"

namespace lumi {

// ---- Room 026 ----

void Door026Box::Describe(TypeInfo<Door026Box>& t) {
    t.Inherit<RoomScript>().Method("OnDown", &Door026Box::OnDown).Method("OnRelease", &Door026Box::OnRelease);
}

void Door026Box::Start() {
    RoomScript::Start();
    Vec3 p = transform().localPosition();
    // Only x and y are kept; they are the home position handed to SpringBackToRow on each release.
    transforms = {p.x, p.y};
}

void Door026Box::OnDown() { Play(&GameManager::sndClick); }

// Both helpers run on each release, the return to the row first and then the check with 2.5 as its
// limit.
void Door026Box::OnRelease() {
    SpringBackToRow(gameObject(), transforms);
    FadeIfDraggedAside(gameObject(), 2.5f);
}

void Door026DoorButton::Describe(TypeInfo<Door026DoorButton>& t) {
    t.Inherit<RoomScript>().Field("box", &Door026DoorButton::box).Field("timer", &Door026DoorButton::timer)
        .Method("OnDown", &Door026DoorButton::OnDown).Method("OnUp", &Door026DoorButton::OnUp);
}

// Leaves the doorway free: remaining boxes are switched off at once, while the button fades over a
// second. Missing boxes are skipped.
void Door026DoorButton::OpenDoorway() {
    for (const Ref<GameObject>& b : box)
        if (b) b->SetActive(false);
    // The button is on the door and goes with it; held, it would take the tap meant for the doorway.
    EnableCollider(gameObject(), false);
    if (auto* s = GetComponent<SpriteRenderer>()) tween::Fade(s, 0, 1);
}

// One box still active is enough to refuse the press with a buzz, and isActive stays false, so the
// hold does not begin.
void Door026DoorButton::OnDown() {
    for (const Ref<GameObject>& b : box)
        if (b && b->activeSelf()) {
            Play(&GameManager::sndDz);
            return;
        }
    isActive = true;
    Play(&GameManager::sndBeep2);
}

// Letting go restores the full 1.5 s, so holds do not add up: two presses of one second each do
// not open the door.
void Door026DoorButton::OnUp() {
    isActive = false;
    timer = 1.5f;
}

// Counts down while the button is held and solves the room when the time is up. isActive is
// cleared before solving so that the same hold cannot count twice.
void Door026DoorButton::Update() {
    if (!isActive) return;
    timer -= Time::deltaTime;
    // Ninety frames of 1/60 s leave a float crumb above 0; that close is the full hold.
    if (timer > 1e-4f) return;
    isActive = false;
    SolveRoom(controller.Get(), 26, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 027 ----

void Door027BtnController::Describe(TypeInfo<Door027BtnController>& t) {
    t.Inherit<RoomScript>().Field("validValue", &Door027BtnController::validValue)
        .Method("PutValue", &Door027BtnController::PutValue).Method("OpenThisDoor", &Door027BtnController::OpenThisDoor);
}

void Door027BtnController::Start() {
    RoomScript::Start();
    currentValue.clear();
}

namespace {
// The tutorial state of a code character: the button it names.
int DigitState(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }
}  // namespace

// Adds the press to the entry and accepts it as long as the whole entry is a beginning of
// validValue. With a code of "312", pressing 3 gives hint 1 and pressing 1 gives hint 2; a 5 after
// that clears everything and the hint goes back to 3.
void Door027BtnController::PutValue(const std::string& value) {
    currentValue += value;
    bool onTrack = currentValue.size() <= validValue.size() && validValue.compare(0, currentValue.size(), currentValue) == 0;
    if (!onTrack) {
        Play(&GameManager::sndDz);
        // The wrong press is thrown away with the rest and does not start a new entry: after "3"
        // and a second "3" the entry is empty.
        currentValue.clear();
        // An empty code has no first character to read, so it gets state 0.
        Tutorial(validValue.empty() ? 0 : DigitState(validValue[0]));
        return;
    }
    if (currentValue.size() < validValue.size()) {
        // The entry is shorter than the code here, so its length is a valid index and points at
        // the next character due.
        Tutorial(DigitState(validValue[currentValue.size()]));
        return;
    }
    // The full code is in. The door opens a second later.
    gameObject()->SetActive(false);
    Tutorial(0);
    // The timed call outlives the deactivated object: tween callbacks run on inactive targets.
    Ref<Door027BtnController> self(this);
    tween::Delay(gameObject(), 1).OnComplete([self] {
        if (self) self->OpenThisDoor();
    });
}

void Door027BtnController::OpenThisDoor() { SolveRoom(controller.Get(), 27, /*resetTutorial=*/false); }

void Door027Button::Describe(TypeInfo<Door027Button>& t) {
    t.Field("value", &Door027Button::value).Field("controller", &Door027Button::controller)
        .Field("btnControlelrs", &Door027Button::btnControlelrs).Field("steams", &Door027Button::steams)
        .Field("color", &Door027Button::color)
        .Method("PressButton", &Door027Button::PressButton).Method("Timer", &Door027Button::Timer);
}

// The manager is looked up once; if none is found, the button still works and only its sounds are
// left out.
void Door027Button::Start() { gameManager = FindGameManager(this); }

// The lock is shared by writing isWork into each listed button, so a press on one blocks the
// others.
void Door027Button::SetWorking(bool on) {
    for (const Ref<Door027Button>& b : btnControlelrs)
        if (b) b->isWork = on;
}

// The lock is taken before anything else, and the value is passed on before the steam begins.
// Steam rises for 0.5 s, stands for 0.5 s and is then faded out by Timer in another 0.5 s, so
// buttons stay locked for about 1.5 s.
void Door027Button::PressButton() {
    if (isWork) return;
    SetWorking(true);
    if (gameManager) PlayOnce(gameManager->sndClick);
    if (controller) controller->PutValue(value);
    EnableCollider(gameObject(), false);
    if (gameManager) PlayOnce(gameManager->sndSnake);
    Ref<Door027Button> self(this);
    for (const Ref<SpriteRenderer>& steam : steams) {
        if (!steam) continue;
        // Takes the button's colour but keeps the steam's own alpha, so the fade starts from what
        // is showing.
        steam->color = Color{color.r, color.g, color.b, steam->alpha()};
        tween::Fade(steam.Get(), 1, 0.5f).OnComplete([self] {
            if (!self) return;
            tween::Delay(self.Get(), 0.5f).OnComplete([self] {
                if (self) self->Timer();
            });
        });
    }
}

// Fades the steam out and then frees the buttons.
void Door027Button::Timer() {
    Ref<Door027Button> self(this);
    bool first = true;
    for (const Ref<SpriteRenderer>& steam : steams) {
        if (!steam) continue;
        Tween& fade = tween::Fade(steam.Get(), 0, 0.5f);
        // Only the first steam that exists carries the callback, so one call of Timer unlocks the
        // buttons once rather than once for each steam.
        if (!first) continue;
        first = false;
        fade.OnComplete([self] {
            if (!self) return;
            EnableCollider(self->gameObject(), true);
            self->SetWorking(false);
        });
    }
}

// ---- Room 028 ----

void Door028KeyboardEventsHandler::Describe(TypeInfo<Door028KeyboardEventsHandler>& t) {
    t.Inherit<RoomKeyboardEventsHandler>().Field("card", &Door028KeyboardEventsHandler::card)
        .Field("boxPart1", &Door028KeyboardEventsHandler::boxPart1).Field("boxPart2", &Door028KeyboardEventsHandler::boxPart2);
}

// Swaps the closed box for the open one and shows the card that Door028OpenThisDoor asks for. Each
// reference is optional, so a missing one skips just its own part.
void Door028KeyboardEventsHandler::ValidValueEntered() {
    if (gameManager) PlayOnce(gameManager->sndMagic);
    if (keyboardController) keyboardController->ToggleKeyboard();
    if (boxPart1) boxPart1->SetActive(false);
    if (boxPart2) boxPart2->SetActive(true);
    if (card) card->SetActive(true);
}

void Door028OpenThisDoor::Describe(TypeInfo<Door028OpenThisDoor>& t) {
    t.Inherit<RoomScript>().Method("OpenThisDoor", &Door028OpenThisDoor::OpenThisDoor);
}

// Without the card selected nothing happens. The card is used up, and the component then disables
// itself so the door is not solved again.
void Door028OpenThisDoor::OpenThisDoor() {
    if (!UsingSelectedItem("Card")) return;
    ConsumeSelectedItem();
    SolveRoom(controller.Get(), 28, /*resetTutorial=*/false);
    SetEnabled(false);
}

// ---- Room 029 ----

void Door029Box::Describe(TypeInfo<Door029Box>& t) {
    t.Inherit<RoomScript>().Field("tool", &Door029Box::tool).Method("OpenBox", &Door029Box::OpenBox);
}

// Shows the tool that OpenWall needs. The collider goes off, so the box opens once.
void Door029Box::OpenBox() {
    SetSprite(gameObject(), "box_2");
    Play(&GameManager::sndClick2);
    if (tool) tool->SetActive(true);
    EnableCollider(gameObject(), false);
}

void Door029Slider::Describe(TypeInfo<Door029Slider>& t) { t.Method("MoveSlider", &Door029Slider::MoveSlider); }

// Moves between 1.8 and 0.1, 0.6 s each way, with a beep at both ends, and calls itself from the
// last callback. It has no end of its own: OpenWall stops it by killing the slider's tweens.
void Door029Slider::MoveSlider() {
    Ref<Door029Slider> self(this);
    // Looks the manager up at each beep instead of capturing it, so the callbacks hold no pointer
    // to it.
    auto beep = [] {
        if (GameManager* gm = GameManager::Instance) PlayOnce(gm->sndBeep);
    };
    tween::LocalMoveY(gameObject(), 1.8f, 0.6f).OnComplete([self, beep] {
        if (!self) return;
        beep();
        tween::LocalMoveY(self->gameObject(), 0.1f, 0.6f).OnComplete([self, beep] {
            if (!self) return;
            beep();
            self->MoveSlider();
        });
    });
}

void Door029Wall::Describe(TypeInfo<Door029Wall>& t) {
    t.Inherit<RoomScript>().Field("slider", &Door029Wall::slider).Field("warning", &Door029Wall::warning)
        .Field("wall2", &Door029Wall::wall2)
        .Method("OpenWall", &Door029Wall::OpenWall).Method("OpenThisDoor", &Door029Wall::OpenThisDoor);
}

// One tap handler for three stages. With the tool selected the cover panel is hidden and wall2
// shown; the next tap starts the slider; a tap while it runs stops it and judges where it stands.
void Door029Wall::OpenWall() {
    if (!DoorClosed()) return;
    if (UsingSelectedItem("Tool")) {
        ConsumeSelectedItem();
        Play(&GameManager::sndTick);
        ShowRenderer(gameObject(), false);
        if (wall2) wall2->SetActive(true);
        return;
    }
    auto* panel = GetComponent<SpriteRenderer>();
    // isUsed means the slider is running. A wall whose panel is still on comes this way too and
    // does not start the slider.
    if ((panel && panel->enabled()) || isUsed) {
        // Stopped first and read afterwards, so the height judged is the one the player sees it
        // halt at.
        if (slider) TweenManager::Get().Kill(slider.Get());
        float y = slider ? slider->transform().localPosition().y : 0;
        // The band is 0.9 to 1.1: stopping at 1.0 opens the door, at 0.85 it buzzes. A missing
        // slider counts as 0 and fails.
        if (y >= 0.9f && y <= 1.1f) {
            OpenThisDoor();
            EnableCollider(gameObject(), false);
            return;
        }
        Play(&GameManager::sndDz);
        // Marks the slider as stopped, so the next tap starts it again from where it stands.
        isUsed = false;
        Tutorial(3);
        return;
    }
    isUsed = true;
    Tutorial(0);
    Play(&GameManager::sndBeep2);
    SetSprite(warning.Get(), "warning_green");
    if (auto* run = slider ? slider->GetComponent<Door029Slider>() : nullptr) run->MoveSlider();
}

// Shows hint 3 while the slider is near the band. It begins at 0.8, a little below the 0.9 that
// opens the door, which gives the player some lead on the way up.
void Door029Wall::Update() {
    if (!isUsed || !slider) return;
    float y = slider->transform().localPosition().y;
    Tutorial(y >= 0.8f && y <= 1.1f ? 3 : 0);
}

void Door029Wall::OpenThisDoor() {
    Tutorial(0);
    SolveRoom(controller.Get(), 29, /*resetTutorial=*/false);
    // isUsed is still true and the slider now rests inside the hint's range, so Update has to stop
    // here or it would bring hint 3 back.
    SetEnabled(false);
}

// ---- Room 030 ----

void Door030Box::Describe(TypeInfo<Door030Box>& t) { t.Inherit<FingerFollow>(); }

FollowRules Door030Box::Rules() const {
    // From the clamp at 1.6 the box need only be dragged 0.2 units left to reach endAt; it then
    // travels on to -2 by itself in one second.
    return FollowRules::Slide({.axis = FollowAxis::X, .clampAt = 1.6f, .clampPosition = {1.6f, -2.4f, -3},
                               .endAt = 1.4f, .restAt = -2, .restTime = 1});
}

// The collider goes off as the glide begins, so the finger cannot catch the box again; the next
// hint waits for the glide to end.
void Door030Box::OnCompleteStart() { EnableCollider(gameObject(), false); }

void Door030Box::OnTweenEnd() { SetTutorialState(controller.Get(), 2); }

void Door030Helmet::Describe(TypeInfo<Door030Helmet>& t) {
    t.Inherit<RoomScript>().Field("cap", &Door030Helmet::cap).Method("TakeHelmet", &Door030Helmet::TakeHelmet);
}

// The collider goes off first so that one tap starts one fade. The cap underneath becomes
// touchable only when the helmet has faded out and gone inactive.
void Door030Helmet::TakeHelmet() {
    Tutorial(0);
    Play(&GameManager::sndMagic);
    EnableCollider(gameObject(), false);
    Ref<Door030Helmet> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (!self) return;
        self->gameObject()->SetActive(false);
        EnableCollider(self->cap.Get(), true);
        self->Tutorial(3);
    });
}

void Door030Cap::Describe(TypeInfo<Door030Cap>& t) {
    t.Inherit<RoomScript>().Field("handlerItem", &Door030Cap::handlerItem).Method("OpenCap", &Door030Cap::OpenCap);
}

// Two tweens run side by side, the cap fading out in 0.5 s and the handle fading in over 0.6 s.
// The handle ends later, so it can be taken only after the cap is gone.
void Door030Cap::OpenCap() {
    Tutorial(0);
    Play(&GameManager::sndMagic);
    EnableCollider(gameObject(), false);
    Ref<Door030Cap> self(this);
    tween::Fade(GetComponent<SpriteRenderer>(), 0, 0.5f).OnComplete([self] {
        if (self) self->gameObject()->SetActive(false);
    });
    auto* handle = handlerItem ? handlerItem->GetComponent<SpriteRenderer>() : nullptr;
    // Without a handle sprite the cap still fades away, but no further step is opened.
    if (!handle) return;
    tween::Fade(handle, 1, 0.6f).OnComplete([self] {
        if (!self) return;
        EnableCollider(self->handlerItem.Get(), true);
        self->Tutorial(3);
    });
}

void Door030HandlerItem::Describe(TypeInfo<Door030HandlerItem>& t) { t.Method("OnUp", &Door030HandlerItem::OnUp); }

// Changes to the inventory picture on the first release only, since the component then disables
// itself.
void Door030HandlerItem::OnUp() {
    SetSprite(gameObject(), "hand_invent");
    SetEnabled(false);
}

void Door030Handler::Describe(TypeInfo<Door030Handler>& t) {
    t.Inherit<RoomScript>().Method("AddedHandler", &Door030Handler::AddedHandler);
}

// Puts the selected handle in place and passes the Door030MoveHandler on the same object along,
// which does the cranking from then on.
void Door030Handler::AddedHandler() {
    if (!UsingSelectedItem("HandlerItem")) return;
    Tutorial(6);
    MountSelectedItem(this, GetComponent<Door030MoveHandler>());
}

void Door030MoveHandler::Describe(TypeInfo<Door030MoveHandler>& t) {
    t.Inherit<RoomScript>().Field("leftDoor", &Door030MoveHandler::leftDoor).Field("rightDoor", &Door030MoveHandler::rightDoor)
        .Method("OnDown", &Door030MoveHandler::OnDown).Method("OnRelease", &Door030MoveHandler::OnRelease)
        .Method("OpenThisDoor", &Door030MoveHandler::OpenThisDoor);
}

void Door030MoveHandler::OnDown() {
    isUsed = true;
}

// Called when the finger lets go and also by Door030Door once the right leaf is past 2. Before
// that point a release only stops the cranking: the leaves stay where they are and the next grab
// goes on from there.
void Door030MoveHandler::OnRelease() {
    isUsed = false;
    if (!rightDoor || !leftDoor || rightDoor->transform().localPosition().x <= 2) return;
    // The right leaf asks again every frame while it stands beyond 2: start the leaves out once.
    if (isOpening) return;
    isOpening = true;
    Tutorial(0);
    Ref<Door030MoveHandler> self(this);
    // Both leaves take 0.5 s to reach their open places, so one callback, on the right leaf, is
    // enough to solve the room.
    tween::LocalMoveX(rightDoor.Get(), 2.7f, 0.5f).OnComplete([self] {
        if (self) self->OpenThisDoor();
    });
    tween::LocalMoveX(leftDoor.Get(), -5.3f, 0.5f);
}

void Door030MoveHandler::Update() {
    if (!isUsed) return;
    // Taken before PointAtPointer turns the handle, so that the two angles of this frame can be
    // compared.
    prePos = transform().localEulerAngles().z;
    // The handle hangs down at rest (z 0), so pointing it at the finger is ±angle + 90.
    if (!PointAtPointer(gameObject(), 90, mousePosition, angle)) return;
    float now = transform().localEulerAngles().z;
    if (now == prePos || !leftDoor || !rightDoor) return;
    // Only the direction of the turn counts, not its size. A growing angle opens the leaves and a
    // shrinking one closes them, at a speed set by time; holding still moves nothing.
    float step = now > prePos ? Time::deltaTime : -Time::deltaTime;
    Vec3 l = leftDoor->transform().localPosition(), r = rightDoor->transform().localPosition();
    // The left leaf moves twice as fast as the right. In a frame of 1/60 s the right one goes
    // about 0.017 to the right and the left one about 0.033 to the left.
    leftDoor->transform().SetLocalPosition({l.x - 2 * step, l.y, 0});
    rightDoor->transform().SetLocalPosition({r.x + step, r.y, 11});
}

void Door030MoveHandler::OpenThisDoor() {
    SolveRoom(controller.Get(), 30, /*resetTutorial=*/false);
    SetEnabled(false);
}

void Door030Door::Describe(TypeInfo<Door030Door>& t) {
    t.Field("border", &Door030Door::border).Field("handlerController", &Door030Door::handlerController);
}

// Keeps a leaf from being cranked past its closed position at border. The object's name decides
// the side: "LeftDoor" may not go right of its border, and a leaf with another name may not go
// left of it.
void Door030Door::Update() {
    Vec3 p = transform().localPosition();
    if (gameObject()->name() == "LeftDoor") {
        if (p.x > border) transform().SetLocalPosition({border, p.y, 0});
        return;
    }
    if (p.x < border) transform().SetLocalPosition({border, p.y, 11});
    // Lets the door finish opening while the finger is still on the handle: with the right leaf at
    // 2.01, OnRelease ends the cranking and starts the final move.
    if (p.x > 2 && handlerController) handlerController->OnRelease();
}

void RegisterRooms026To030(TypeRegistry& r) {
    r.Register<Door026Box>("Door026Box");
    r.Register<Door026DoorButton>("Door026DoorButton");
    r.Register<Door027BtnController>("Door027BtnController");
    r.Register<Door027Button>("Door027Button");
    r.Register<Door028KeyboardButton>("Door028KeyboardButton");
    r.Register<Door028KeyboardEventsHandler>("Door028KeyboardEventsHandler");
    r.Register<Door028OpenThisDoor>("Door028OpenThisDoor");
    r.Register<Door029Box>("Door029Box");
    r.Register<Door029Slider>("Door029Slider");
    r.Register<Door029Wall>("Door029Wall");
    r.Register<Door030Box>("Door030Box");
    r.Register<Door030Helmet>("Door030Helmet");
    r.Register<Door030Cap>("Door030Cap");
    r.Register<Door030HandlerItem>("Door030HandlerItem");
    r.Register<Door030Handler>("Door030Handler");
    r.Register<Door030MoveHandler>("Door030MoveHandler");
    r.Register<Door030Door>("Door030Door");
}

}  // namespace lumi
