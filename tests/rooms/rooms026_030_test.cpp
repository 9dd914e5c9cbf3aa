// Room 30: the helmet waits behind the crate; no strip of it above the crate's edge takes a tap.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

class Room030Helmet : public RoomGameTest {
protected:
    Room030Helmet() : RoomGameTest("room030-helmet") {}
    // What a finger at this world point of the helmet's plane touches.
    std::string TouchedAt(Vec3 world) {
        const Camera& cam = game_->engine().worldCamera();
        Vec3 s = cam.WorldToScreenPoint(world);
        RaycastHit hit = HitTest({s.x, s.y}, cam, game_->engine().uiCamera());
        return hit.collider ? hit.collider->gameObject()->name() : "";
    }
};

TEST_F(Room030Helmet, TheCrateCoversItUntilPushedAway) {
    Enter(30);
    GameObject* helmet = GameScript::InRoom("Helmet");
    ASSERT_NE(helmet, nullptr);
    auto* c = helmet->GetComponent<Collider2D>();
    // From the middle up to the top edge of the helmet's tap area, a finger meets the crate.
    Vec3 mid = c->BoundsCenter();
    float top = mid.y + c->BoundsExtents().y;
    for (float y = mid.y; y < top; y += 0.005f) EXPECT_EQ(TouchedAt({mid.x, y, mid.z}), "Box") << "at y " << y;
    Run("drag Box -0.4 0\nwait 1.2\ntap Helmet\nexpect sound sndMagic\nwait 0.6\nexpect active Helmet == false\n");
}

}  // namespace
}  // namespace lumi
