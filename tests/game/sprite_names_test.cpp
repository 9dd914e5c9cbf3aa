// Every sprite name the game's code switches a picture to has a drawing. Templates are checked as they
// compile; this reads the code: each call that sets a sprite by name (SetSprite, TransformItem), with
// its names written out, a name table it indexes, or a stem a number is added to. A room's code looks
// in the room's own folder first (the room of the class the call sits in), the rest of the game in any
// folder. Names made wholly of numbers are left to the walkthroughs, where a missing one is an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/templates/template.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text between the parenthesis at `open` and its match.
std::string Arguments(const std::string& code, size_t open) {
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        if (code[i] == '(') ++depth;
        if (code[i] == ')' && --depth == 0) return code.substr(open + 1, i - open - 1);
    }
    return "";
}

struct Name {
    std::string text;
    bool stem;  // a number is added to it
};

std::vector<Name> NamesIn(const std::string& args, const std::string& code) {
    std::vector<Name> out;
    static const std::regex literal(R"re("([^"\\]*)"(\s*\+)?)re");
    for (auto it = std::sregex_iterator(args.begin(), args.end(), literal); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1].str(), (*it)[2].matched});
    // A table of names: `lit[k]` with `lit[] = {"a", "b"}` in the same file.
    static const std::regex indexed(R"(\b(\w+)\[)");
    for (auto it = std::sregex_iterator(args.begin(), args.end(), indexed); it != std::sregex_iterator(); ++it) {
        std::smatch table;
        std::regex def("\\b" + (*it)[1].str() + R"(\[\]\s*=\s*\{([^}]*)\})");
        if (!std::regex_search(code, table, def)) continue;
        std::string items = table[1].str();
        for (auto l = std::sregex_iterator(items.begin(), items.end(), literal); l != std::sregex_iterator(); ++l)
            out.push_back({(*l)[1].str(), false});
    }
    return out;
}

// The room folder of the class the code at `at` belongs to ("Door091"), or "" outside the rooms.
std::string RoomFolder(const std::string& code, size_t at) {
    static const std::regex member(R"(\bDoo[re](\d{3})\w*::)");
    std::string folder;
    for (auto it = std::sregex_iterator(code.begin(), code.begin() + static_cast<long>(at), member); it != std::sregex_iterator(); ++it)
        folder = "Door" + (*it)[1].str();
    return folder;
}

}  // namespace

TEST(SpriteNames, EveryNameTheCodeSetsHasADrawing) {
    TemplateLibrary& lib = TemplateLibrary::Get();
    lib.SetRoot(LUMI_RESOURCE_DIR);
    std::vector<std::string> folders{""};
    for (auto& e : fs::directory_iterator(fs::path(LUMI_RESOURCE_DIR) / "sprites"))
        if (e.is_directory()) folders.push_back(e.path().filename().string());
    auto drawings = [&](const std::string& dir) {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(fs::path(LUMI_RESOURCE_DIR) / "sprites" / dir))
            if (e.path().extension() == ".svg") names.insert(e.path().stem().string());
        return names;
    };
    auto found = [&](const std::string& folder, const Name& n) {
        std::vector<std::string> where = folder.empty() ? folders : std::vector<std::string>{folder, ""};
        for (const std::string& f : where) {
            if (!n.stem) {
                if (!lib.SpriteFile(f, n.text).empty()) return true;
                continue;
            }
            for (const std::string& d : drawings(f))
                if (d.size() > n.text.size() && d.compare(0, n.text.size(), n.text) == 0 &&
                    d.find_first_not_of("0123456789", n.text.size()) == std::string::npos)
                    return true;
        }
        return false;
    };

    static const std::regex call(R"(\b(SetSprite|TransformItem)\s*\()");
    int checked = 0;
    std::string missing;
    fs::path game = fs::path(LUMI_TEST_DIR).parent_path() / "game";
    for (auto& e : fs::recursive_directory_iterator(game)) {
        if (e.path().extension() != ".cpp") continue;
        std::string code = Read(e.path());
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
            size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
            std::vector<Name> names = NamesIn(Arguments(code, open), code);
            // TransformItem(item, "ItemName", "sprite", state): only its drawing is a sprite name.
            if ((*it)[1] == "TransformItem" && names.size() >= 2) names.erase(names.begin());
            std::string folder = RoomFolder(code, open);
            for (const Name& n : names) {
                ++checked;
                if (!found(folder, n))
                    missing += fs::relative(e.path(), game).string() + ": \"" + n.text + (n.stem ? "\" + a number" : "\"") +
                               (folder.empty() ? " in no sprite folder\n" : " not in sprites/" + folder + "/ nor sprites/\n");
            }
        }
    }
    EXPECT_GT(checked, 60) << "the calls that set sprites are no longer found in the code";
    EXPECT_TRUE(missing.empty()) << missing;
}

}  // namespace lumi

namespace lumi {

// The particle emitters of every template puff a drawing that exists (the template compiles a node's
// own sprite names; an emitter's is a plain field and would just draw nothing).
TEST(SpriteNames, EveryParticleEmitterOfEveryTemplateHasADrawing) {
    TemplateLibrary& lib = TemplateLibrary::Get();
    lib.SetRoot(LUMI_RESOURCE_DIR);
    std::string missing;
    int emitters = 0;
    for (const std::string& path : lib.AllTemplatePaths()) {
        Json j = Json::parse(Read(fs::path(LUMI_RESOURCE_DIR) / (path + ".json")), nullptr, false, /*ignore_comments=*/true);
        ASSERT_FALSE(j.is_discarded()) << path;
        std::function<void(const Json&)> walk = [&](const Json& node) {
            if (node.is_object() && node.value("type", "") == "ParticleEmitter") {
                ++emitters;
                // Without a folder of its own it draws from the shared set.
                std::string folder = node.value("folder", ""), sprite = node.value("sprite", "");
                if (lib.SpriteFile(folder, sprite).empty())
                    missing += path + ": a particle emitter puffs \"" + sprite + "\", not in " + (folder.empty() ? "" : "sprites/" + folder + "/ nor ") + "sprites/\n";
            }
            if (node.is_structured())
                for (const Json& child : node) walk(child);
        };
        walk(j);
    }
    EXPECT_GT(emitters, 0);
    EXPECT_TRUE(missing.empty()) << missing;
}

}  // namespace lumi
