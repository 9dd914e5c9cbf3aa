// Every template shipped compiles, and every room is built on the shared frame the game relies on.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/templates/template.h"
#include "game/behaviours/TutorialGuide.h"
#include "game/core/Progress.h"
#include "game/core/RoomController.h"
#include "game/hints/Tips.h"
#include "game/game_setup.h"

namespace lumi {
namespace {

// Only the template root and the registered types are needed here: no scene is loaded and no frame
// is run.
class ShippedTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine_ = std::make_unique<Engine>(EngineConfig{}, nullptr, nullptr);
        TemplateLibrary::Get().SetRoot(LUMI_RESOURCE_DIR);
    }
    std::unique_ptr<Engine> engine_;
};

TEST_F(ShippedTemplates, AllCompile) {
    auto paths = TemplateLibrary::Get().AllTemplatePaths();
    // An empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(paths.empty());
    for (const auto& path : paths) {
        std::string error;
        // A failure does not stop the loop, so one run reports every broken template with its own
        // error.
        EXPECT_TRUE(TemplateLibrary::Get().Load(path, &error)) << error;
    }
}

TEST_F(ShippedTemplates, EveryRoomHasTheFrameAndAGuideThatPointsAtRealObjects) {
    int rooms = 0;
    for (const auto& path : TemplateLibrary::Get().AllTemplatePaths()) {
        // Searching backwards from position 0 can match only at the very start, so this keeps the
        // paths that begin with the prefix.
        if (path.rfind("Doors/Door", 0) != 0) continue;
        SCOPED_TRACE(path);
        ++rooms;
        // "Doors/Door" is ten characters long, so the room's number starts at index 10. Leading
        // zeros do not matter to stoi, but a path with no digit there would throw.
        int n = std::stoi(path.substr(10));
        GameObject* room = TemplateLibrary::Get().Instantiate(path, engine_->scene());
        ASSERT_NE(room, nullptr);
        auto* rc = room->GetComponent<RoomController>();
        ASSERT_NE(rc, nullptr);
        EXPECT_EQ(room->name(), "Door" + progress::RoomDigits(n));
        EXPECT_EQ(rc->roomID, n);
        // The last room leads nowhere.
        EXPECT_EQ(rc->nextDoor, n < Tips::ROOM_COUNT ? "Door" + progress::RoomDigits(n + 1) : "");
        ASSERT_TRUE(rc->doorControl);
        // These two stop the test at once, because the animator is dereferenced below.
        ASSERT_TRUE(rc->tutorialAnimator);
        for (const char* child : {"Room", "SwithLevelRegion", "Tutorial"}) EXPECT_NE(room->Find(child), nullptr) << child;
        GameObject* tutorial = rc->tutorialAnimator->gameObject();
        EXPECT_EQ(tutorial->name(), "Tutorial");
        EXPECT_EQ(tutorial->transform().localPosition().x, 25);
        EXPECT_EQ(tutorial->transform().localPosition().z, -50);
        auto* guide = tutorial->GetComponent<TutorialGuide>();
        ASSERT_NE(guide, nullptr);
        EXPECT_FALSE(guide->states.empty());
        // States and targets are paired by index, so a list that is longer than the other has
        // entries without a partner.
        EXPECT_EQ(guide->states.size(), guide->targets.size());
        for (auto& t : guide->targets) EXPECT_TRUE(t);
        // Removed at once, so that rooms do not pile up in the scene and each is checked alone.
        engine_->scene().DestroyImmediate(room);
    }
    // Guards against a changed folder or prefix, which would skip every path and leave nothing
    // checked.
    EXPECT_GE(rooms, 5);
}

}  // namespace
}  // namespace lumi
