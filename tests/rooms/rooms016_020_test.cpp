// Room 16's pieces: which angles a working piece straightens and when it counts as right.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/rooms/016-020/Rooms016To020.h"

namespace lumi {
namespace {

TEST(Door016RotatePartTest, StraightensNearZeroAndNinetyAndCountsOnlyItsRightAngles) {
    struct Case {
        float posZ;
        bool working;
        float angleAfter;
        bool right;
    };
    // The piece's right angles are 90 and 270.
    for (Case c : {Case{86, true, 90, true}, Case{105, true, 90, true}, Case{106, true, 106, false},
                   Case{84, true, 84, false}, Case{10, true, 0, false}, Case{359, true, 359, false},
                   Case{180, true, 180, false}, Case{270, true, 270, true}, Case{90, false, 90, false}}) {
        Engine engine({}, nullptr, nullptr);
        GameObject* o = engine.scene().CreateObject("Part");
        auto* part = o->AddComponent<Door016RotatePart>();
        part->rightPos1 = 90;
        part->rightPos2 = 270;
        part->isWorking = c.working;
        part->posZ = c.posZ;
        o->transform().SetLocalEulerAngles({0, 0, c.posZ});
        part->CheckPosition();
        EXPECT_EQ(o->transform().localEulerAngles().z, c.angleAfter) << c.posZ;
        EXPECT_EQ(part->posZ, c.angleAfter) << c.posZ;
        EXPECT_EQ(part->isRight, c.right) << c.posZ << (c.working ? "" : " (not working)");
    }
}

}  // namespace
}  // namespace lumi
