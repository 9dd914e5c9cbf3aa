#pragma once
// Rooms 6 to 10: a crowbar for the chest and its dynamite; a wheel for the vault door; a magazine, a
// battery and a disk for the teleport; leaves, a machete and three bushes; a torch for the tiger.
#include <vector>

#include "game/behaviours/FingerFollow.h"
#include "game/core/RoomScript.h"

namespace lumi {

// Room 006: the crowbar opens the chest; the dynamite goes on its spot, the matches light it.
class Door006OpenChest : public RoomScript {
public:
    Ref<GameObject> dynamite;
    void OpenChest();
    static void Describe(TypeInfo<Door006OpenChest>& t);
};

class Door006Dynamite : public RoomScript {
public:
    Ref<GameObject> matchBox;
    void Dynamite();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door006Dynamite>& t);
};

// Room 007: the wheel goes on the vault door's hub and is turned a full circle.
class Door007Wheel : public RoomScript {
public:
    Ref<GameObject> wheelItem;
    void AddedWheel();
    void ChargeSprite();
    static void Describe(TypeInfo<Door007Wheel>& t);
};

class Door007SlideWheel : public RoomScript {
public:
    float rotation = 0;
    bool isBegan = false;
    void Start() override;
    void Update() override;
    void OnDownButton();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door007SlideWheel>& t);
};

// Room 008: the magazine slides off the battery; the battery powers the disk slot; the disk starts
// the teleport.
class Door008SlideMagazine : public FingerFollow {
public:
    static void Describe(TypeInfo<Door008SlideMagazine>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door008Batary : public RoomScript {
public:
    Ref<GameObject> disk;
    void MakeBattary();
    static void Describe(TypeInfo<Door008Batary>& t);
};

class Door008Disk : public RoomScript {
public:
    Ref<GameObject> teleport;
    Ref<GameObject> green;
    void Disk();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door008Disk>& t);
};

// Room 009: the leaves are pushed aside to find the machete, which clears three bushes, three chops each.
class Door009Leaves : public FingerFollow {
public:
    Ref<GameObject> machete;
    static void Describe(TypeInfo<Door009Leaves>& t);

protected:
    FollowRules Rules() const override;
    void OnTweenEnd() override;
};

class Door009Controller;

class Door009Bush : public RoomScript {
public:
    Ref<Door009Controller> doorController;
    int i = 0;
    bool isUsed = false;
    void HackBush();
    static void Describe(TypeInfo<Door009Bush>& t);
};

class Door009Controller : public RoomScript, public DoorwayStep {
public:
    void OpenDoorway() override;
    std::vector<Ref<GameObject>> items;
    Ref<GameObject> machete;
    void CheckItems();
    void OpenThisDoor();
    static void Describe(TypeInfo<Door009Controller>& t);
};

// Room 010: wood and rag make a torch, the flame lights it, the burning torch scares the tiger off.
class Door010Rag : public RoomScript {
public:
    void TouchRag();
    static void Describe(TypeInfo<Door010Rag>& t);
};

class Door010Flame : public RoomScript {
public:
    void TouchFlame();
    static void Describe(TypeInfo<Door010Flame>& t);
};

class Door010Tiger : public RoomScript {
public:
    Ref<GameObject> torch;
    Ref<GameObject> head1;
    Ref<GameObject> head2;
    int i = 0;
    bool isUsed = false;  // the torch is inside the circle: this approach has roared already
    void Tiger();
    void Update() override;
    void OpenThisDoor();
    static void Describe(TypeInfo<Door010Tiger>& t);
};

}  // namespace lumi
