// A tap reaches its handler while the handler's component is disabled, in every room. Each room's
// click, press, release and up bindings are called with their component switched off: only the
// handlers listed below (their rules run them once, ending with the component switching itself off)
// may stop there, and each of them does. Every other handler in the rooms' sources tests no state of
// its own component, so a hand-written early return cannot slip past the shared helper.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/input/input.h"
#include "game/core/RoomScript.h"
#include "tests/rooms/game_script.h"

namespace lumi {
namespace {

const std::set<std::string>& StoppedWhileOff() {
    static const std::set<std::string> kept = {"Door011TakeHandlerItem.OnUp", "Door075HummerItem.OnRelease",
                                               "Door087PlenkaItem.OnRelease", "Door088ToolItem.OnRelease",
                                               "Door090Hummer.OnRelease"};
    return kept;
}

struct Bound {
    Ref<Component> target;
    const MethodInfo* method;
    std::string argument;
    std::string name;  // "Type.Method"
};

std::string TypeName(const Component& c) {
    const TypeEntry* t = TypeRegistry::Global().Find(typeid(c));
    return t ? t->name : "?";
}

void CollectBindings(GameObject* o, std::vector<Bound>& out) {
    if (!o) return;
    if (auto* item = o->GetComponent<Clickable>())
        for (const auto* list : {&item->clickBindings, &item->pressBindings, &item->releaseBindings, &item->upBindings})
            for (const Clickable::Binding& b : *list)
                if (b.target && b.method)
                    out.push_back({b.target, b.method, b.argument,
                                   TypeName(*b.target.Get()) + "." + b.method->name});
    for (size_t i = 0; i < o->ChildCount(); ++i) CollectBindings(o->GetChild(i), out);
}

class DisabledTaps : public RoomGameTest, public testing::WithParamInterface<int> {
protected:
    DisabledTaps() : RoomGameTest("disabled-taps-" + std::to_string(GetParam())) {}
};

TEST_P(DisabledTaps, ReachTheirHandlers) {
    Enter(GetParam());
    std::vector<Bound> bound;
    CollectBindings(GameManager::Instance->GetActiveRoom(), bound);
    ASSERT_FALSE(bound.empty()) << "no bindings found";
    for (Bound& b : bound) {
        if (!b.target) continue;  // an earlier handler took its object away
        b.target->SetEnabled(false);
        const int before = tapsStoppedWhileOff;
        b.method->call(b.target.Get(), b.argument);
        const bool stopped = tapsStoppedWhileOff != before;
        EXPECT_EQ(stopped, StoppedWhileOff().count(b.name) == 1) << b.name << (stopped ? " stopped" : " ran");
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, DisabledTaps, testing::Range(1, 101),
                         [](const testing::TestParamInfo<int>& info) { return "room" + std::to_string(info.param); });

// The bound methods' bodies, read from the rooms' sources: none asks its own component's enabled()
// but through the helper.
TEST(DisabledTapSources, NoHandlerTestsItsOwnComponent) {
    namespace fs = std::filesystem;
    const std::regex definition(R"(\n\w[^\n]*\b(Door\w+)::(\w+)\([^)]*\)[^;{\n]*\{)");
    const std::regex ownTest(R"((^|[^\w.>])enabled\(\))");
    std::set<std::string> boundNames;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(LUMI_TEST_DIR) + "/../resources/Doors")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::regex binding(R"re("(?:click|press|release|up)"\s*:\s*"(?:[^":]*:)?(\w+\.\w+)")re");
        std::string s = text.str();
        for (std::sregex_iterator m(s.begin(), s.end(), binding), e; m != e; ++m) boundNames.insert((*m)[1]);
    }
    ASSERT_GT(boundNames.size(), 100u);
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(LUMI_TEST_DIR) + "/../game/rooms")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        std::vector<std::pair<size_t, std::string>> starts;
        for (std::sregex_iterator m(s.begin(), s.end(), definition), e; m != e; ++m)
            starts.push_back({static_cast<size_t>(m->position(0)), (*m)[1].str() + "." + (*m)[2].str()});
        for (size_t i = 0; i < starts.size(); ++i) {
            if (!boundNames.count(starts[i].second)) continue;
            const size_t end = i + 1 < starts.size() ? starts[i + 1].first : s.size();
            const std::string body = s.substr(starts[i].first, end - starts[i].first);
            ++checked;
            EXPECT_FALSE(std::regex_search(body, ownTest))
                << starts[i].second << " in " << entry.path().filename() << " tests its own component";
        }
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace lumi
