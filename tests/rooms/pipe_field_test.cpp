// Room 78's pipe field: the search from the outlets to the inlet, on the shipped field and on fields
// full of loops, where a search that re-entered its own path would never end.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/engine.h"
#include "engine/templates/template.h"
#include "game/game_setup.h"
#include "game/rooms/076-080/Rooms076To080.h"

namespace lumi {
namespace {

using Openings = std::vector<int>;  // north, east, south, west
const Openings NONE{0, 0, 0, 0}, CROSS{1, 1, 1, 1}, UPRIGHT{1, 0, 1, 0};

class PipeFieldTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine_ = std::make_unique<Engine>(EngineConfig{}, nullptr, nullptr);
    }

    // A bare field: 16 squares in row order, each with its own piece.
    FieldController* MakeField(const std::array<Openings, 16>& squares) {
        Scene& s = engine_->scene();
        auto* field = s.CreateObject("Field")->AddComponent<FieldController>();
        for (const Openings& o : squares) {
            auto* pipe = s.CreateObject("Pipe")->AddComponent<Pipe>();
            pipe->connections = o;
            auto* cell = s.CreateObject("Cell")->AddComponent<Cell>();
            cell->controller = Ref<FieldController>(field);
            cell->SetPipe(pipe);
            field->cells.emplace_back(cell);
        }
        return field;
    }

    static bool BothOutlets(const FieldController& f) {
        return f.IsPipeConnected(0, 0, Cell::CONNECTION_NORTH) && f.IsPipeConnected(0, 3, Cell::CONNECTION_NORTH);
    }

    std::unique_ptr<Engine> engine_;
};

TEST_F(PipeFieldTest, TheSearchEndsOnFieldsOfLoops) {
    struct Case {
        const char* name;
        std::array<Openings, 16> squares;
        bool connected;
    };
    std::array<Openings, 16> allCrosses;
    allCrosses.fill(CROSS);
    // Every square but the inlet's neighbour above is a cross: the outlets sit in a mesh of loops that
    // never reaches the inlet, which is only open north and south.
    std::array<Openings, 16> cutOff = allCrosses;
    cutOff[2 + 2 * 4] = NONE;
    cutOff[2 + 3 * 4] = UPRIGHT;
    const Case cases[] = {{"every square a cross", allCrosses, true}, {"inlet cut off under a mesh", cutOff, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldController* f = MakeField(c.squares);
        EXPECT_EQ(BothOutlets(*f), c.connected);
    }
}

TEST_F(PipeFieldTest, AnOpenSideMustMeetAnOpenSideAndTheFieldEdgeLeadsNowhere) {
    // A straight column down from outlet (0, 3) ends at the field's east edge; only the west half of
    // the field could reach the inlet, and it is empty.
    std::array<Openings, 16> squares;
    squares.fill(NONE);
    for (int row = 0; row < 4; ++row) squares[3 + row * 4] = {1, 1, 1, 0};
    squares[2 + 3 * 4] = UPRIGHT;  // the inlet, open to the south only for the search's purposes
    FieldController* f = MakeField(squares);
    EXPECT_FALSE(f->IsPipeConnected(0, 3, Cell::CONNECTION_NORTH));
    // Now the bottom right piece opens west onto the inlet, which is still closed on its east.
    f->cells[3 + 3 * 4]->pipe->connections = {1, 0, 0, 1};
    f->cells[3 + 3 * 4]->ReadConnections();
    EXPECT_FALSE(f->IsPipeConnected(0, 3, Cell::CONNECTION_NORTH));
    f->cells[2 + 3 * 4]->pipe->connections = {0, 1, 1, 0};
    f->cells[2 + 3 * 4]->ReadConnections();
    EXPECT_TRUE(f->IsPipeConnected(0, 3, Cell::CONNECTION_NORTH));
}

// The shipped room: its start is not solved, and the guide's path, each piece turned as the guide
// wants it, connects both outlets.
TEST_F(PipeFieldTest, TheRoomStartsUnsolvedAndTheGuidesPathSolvesIt) {
    TemplateLibrary::Get().SetRoot(LUMI_RESOURCE_DIR);
    GameObject* room = TemplateLibrary::Get().Instantiate("Doors/Door078", engine_->scene());
    ASSERT_NE(room, nullptr);
    FieldController* field = nullptr;
    Door078Tutorial* guide = nullptr;
    std::function<void(GameObject*)> find = [&](GameObject* o) {
        if (auto* f = o->GetComponent<FieldController>()) field = f;
        if (auto* g = o->GetComponent<Door078Tutorial>()) guide = g;
        for (GameObject* c : o->Children()) find(c);
    };
    find(room);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(field->cells.size(), 16u);
    for (auto& c : field->cells) c->ReadConnections();
    EXPECT_FALSE(BothOutlets(*field));
    ASSERT_GE(guide->cells.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        Cell* c = guide->cells[i].Get();
        ASSERT_EQ(c->rightConnections.size(), 4u) << i;
        c->connections = c->rightConnections;
    }
    EXPECT_TRUE(BothOutlets(*field));
}

}  // namespace
}  // namespace lumi
