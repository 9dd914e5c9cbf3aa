#pragma once
// Rooms 16 to 20: pipe pieces turned in a close-up, a battery and a crank, ice over a lever, snow, a
// box and a dynamite blast, and a rocket shot through the bars.
#include "engine/render/sprite_renderer.h"
#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomOverlay.h"
#include "game/core/RoomScript.h"

namespace lumi {

// ---- Room 016: open the panel, turn the six working pieces until the pipe runs inlet to outlet ----

class Door016Controller;

class Door016RotatePart : public RoomScript {
public:
    bool isUsed = false;  // a quarter turn is running
    float posZ = 0;       // the piece's angle in whole degrees, 0 to 359
    int rightPos1 = 0, rightPos2 = 0;
    bool isRight = false;
    bool isWorking = true;
    Ref<Door016Controller> doorController;

    void Rotate();
    void CheckPosition();
    void Start() override;
    static void Describe(TypeInfo<Door016RotatePart>& t);
};

class Door016Field : public RoomScript, public RoomOverlay {
public:
    bool IsOverlayOpen() const override { return isShow; }
    void CloseOverlay() override { Hide(); }
    bool isShow = false;
    Vec3 startPos;
    Ref<GameObject> plase;
    std::vector<Ref<Door016RotatePart>> parts;

    void Show();
    void Hide();
    void Start() override;
    static void Describe(TypeInfo<Door016Field>& t);
};

class Door016Controller : public Component {
public:
    std::vector<Ref<Door016RotatePart>> parts;
    Ref<Door016Field> fieldController;
    Ref<RoomController> controller;

    void CheckParts();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door016Controller>& t);

private:
    bool solved_ = false;  // a piece turned while the close-up shrinks must not solve twice
};

// ---- Room 017: push the battery in, then crank for three seconds without letting go ----

class Door017Battary : public FingerFollow {
public:
    Ref<GameObject> handler;
    static void Describe(TypeInfo<Door017Battary>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door017Handler : public RoomScript {
public:
    float angle = 0;
    Vec3 mousePosition;
    bool isUsed = false;
    float i = 0;  // crank progress: half the seconds of turning since the press
    Ref<SpriteRenderer> bg2;
    float prePos = 0;  // the local z angle of the previous frame

    void OnDown();
    void OnRelease();
    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door017Handler>& t);
};

// ---- Room 018: hold the ice until it melts, pull the lever ----

class Dooe018Ice : public RoomScript {
public:
    bool isUsed = false;
    float i = 1;  // seconds of holding still needed
    Ref<GameObject> drops;  // the splash when it is gone

    void OnDown();
    void OnRelease();
    void Update() override;
    static void Describe(TypeInfo<Dooe018Ice>& t);
};

class Door018lever : public RoomScript {
public:
    void ClickLever();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door018lever>& t);
};

// ---- Room 019: rub the snow off the axe, break the box, blow up the rocks ----

class Door019Snow : public RoomScript {
public:
    float timer = 0;
    bool isBegan = false;

    void OnDownButton();
    void Update() override;
    static void Describe(TypeInfo<Door019Snow>& t);
};

class Door019Box : public RoomScript {
public:
    Ref<GameObject> rocks;
    Ref<GameObject> splinters;
    void CrashBox();
    static void Describe(TypeInfo<Door019Box>& t);
};

class Door019DynamiteItem : public Component {
public:
    void OnUp();
    static void Describe(TypeInfo<Door019DynamiteItem>& t);
};

class Door019Rocks : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<GameObject> dynamite;
    Ref<GameObject> swithLevelRegion;
    Ref<GameObject> smoke;  // the blast's puff

    void MakeDynamite();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door019Rocks>& t);

private:
    bool lit_ = false;  // the fuse burns: a second tap must not light another blast
};

// ---- Room 020: slide the backpack off the stone, break the box open, shoot the bars ----

class Door020SlideBackpack : public FingerFollow {
public:
    static void Describe(TypeInfo<Door020SlideBackpack>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door020OpenBox : public RoomScript {
public:
    Ref<GameObject> rocket;
    void OpenBox();
    static void Describe(TypeInfo<Door020OpenBox>& t);
};

class Door020ShotBars : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    Ref<SpriteRenderer> flash;
    Ref<GameObject> swithLevelRegion;
    void ShotForBars();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door020ShotBars>& t);
};

}  // namespace lumi
