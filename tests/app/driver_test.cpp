// The play-script driver against its own test scene: every failure message once, what a failure
// leaves behind, and byte-identical event logs across runs. The passing side of every command is in
// tests/play/driver/*.play (run by play_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/app.h"
#include "app/driver.h"
#include "engine/engine.h"

namespace lumi {

// play_test.cpp
ScriptResult RunPlayScript(const std::string& text, const std::string& name, bool driverScene, const std::string& outDir,
                           const std::string& dataDir);

namespace {

namespace fs = std::filesystem;

// Reads in binary so that the bytes compare exactly as written. A file that cannot be opened gives
// "", the same as an empty one, so a caller that compares two files must also check that they are
// not empty.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a scratch folder named after the process id, so test processes running side by
// side do not share files. It is cleared before the test as well as after, in case an earlier
// process with the same id left its files behind.
class DriverTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lumi-driver-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Runs a script in the driver's own test scene. The data folder is wiped first, so a pref
    // saved by one script cannot reach the next: the case that expects Taps to be missing relies
    // on this. The out folder is not wiped here and stays readable until TearDown. The name
    // "t.play" is what error texts start with.
    ScriptResult Run(const std::string& text, const std::string& out = "out") {
        fs::remove_all(dir_ / "data");
        return RunPlayScript(text, "t.play", true, (dir_ / out).string(), (dir_ / "data").string());
    }
    fs::path dir_;
};

// One script that must fail: the line it must fail at, counted from 1 with blank lines included,
// and what the error must contain.
struct FailureCase {
    const char* script;
    int line;
    const char* message;  // a part of the message
};

TEST_F(DriverTest, FailingLinesSayWhatWasExpectedAndWhatWasThere) {
    const FailureCase cases[] = {
        // syntax, found before anything runs
        {"start\njump Button", 2, "unknown command"},
        {"wait soon", 1, "expected a number, got \"soon\""},
        {"drag Puck 1", 1, "write drag SEL DX DY [SECONDS]"},
        {"swipe Board sideways", 1, "expected left, right, up or down"},
        {"ads video maybe", 1, "expected ready or none"},
        {"shake -2", 1, "expected a number of 0 or more"},
        {"shake 2 3", 1, "write shake [G]"},
        {"notify {oops", 1, "expected a JSON object"},
        {"expect pos Puck ≈ 1", 1, "write pos SEL.x|y|z ≈ V"},
        {"until door == opened", 1, "until needs the seconds to wait last"},
        {"expect rot Sign ≈ 1", 1, "write rot SEL.x|y|z ≈ V"},
        {"expect scale Puck.w ≈ 1", 1, "write scale SEL.x|y|z ≈ V"},
        {"expect state Sign = Lit", 1, "write state SEL == NAME"},
        {"expect exists Sign == maybe", 1, "expected true or false, got \"maybe\""},
        {"expect ads popup asked == 1", 1, "expected interstitial, banner or video"},
        {"expect ads video seen == 1", 1, "expected asked or shown"},
        // hostile text: white space the trimming missed, bytes that are not text, numbers past an int
        {"start\n\v\f\ntap Buton", 3, "no object named \"Buton\""},
        {"start\ntap Bu\xff\xfeton", 2, "not UTF-8"},
        {"pref Ke\xc3y = 1", 1, "not UTF-8"},
        {"frames 4294967296", 1, "write frames N"},
        {"pref Taps = 4294967298", 1, "write pref KEY = N"},
        {"wait 1e10", 1, "expected at most 30000000 seconds"},
        {"start\nuntil door == opened 1e10", 2, "expected at most 30000000 seconds"},
        // order of commands
        {"tap Button", 1, "tap needs the game running (add start before it)"},
        {"start\npref Seed = 1", 2, "pref must come before start"},
        {"start\nrelease Handle", 2, "no finger is down"},
        // selectors
        {"start\ntap Buton", 2, "no object named \"Buton\" (similar: Button"},
        {"start\ntap Lamp", 2, "is not active"},
        {"start\ntap @DriverBord", 2, "unknown component type \"DriverBord\" (similar: DriverBoard"},
        {"start\ntap @DriverKeypad#2", 2, "only 1 object(s) have a DriverKeypad, asked for #2"},
        {"start\ntap @DriverKeypad.kes", 2, "DriverKeypad has no field \"kes\" (fields: keys"},
        {"start\ntap @DriverKeypad.keys[4]", 2, "has 4 element(s), asked for [4]"},
        {"start\ntype @DriverKeypad.keys", 2, "is not a string or a whole number"},
        {"start\ntap Keypad/Key9", 2, "\"Keypad\" has no \"Key9\" below it (there: Key1"},
        {"start\ntap >DriverBoard.Jump", 2, "no clickable item calls DriverBoard.Jump (similar: DriverBoard."},
        {"start\nitem Lamp", 2, "no \"Lamp\" in the inventory"},
        {"start\ntype 49", 2, "no keypad key for '9' (typing \"49\")"},
        // conditions
        {"start\nexpect text Display == \"5\"", 2, "expected \"5\", got \"0\""},
        {"start\nexpect pref Taps == 3", 2, "expected 3, got missing"},
        {"pref Taps = 2\nstart\nexpect pref Taps missing", 3, "expected missing, got 2"},
        {"start\nexpect sound sndBeep", 2, "expected sndBeep played, got not played"},
        {"start\ntap Button\nexpect sound sndBeep\nexpect sound sndBeep\ntap Link\nexpect sound sndBeep", 6,
         "expected sndBeep played, got not played"},
        {"start\ntap Button\nexpect no-sound sndBeep", 3, "expected sndBeep not played, got played"},
        {"start\nuntil door == opened 0.2", 2, "expected opened within 0.2 s, got closed"},
        {"start\nuntil active Ghost == true 0.1", 2, "no object named \"Ghost\""},
        {"start\nexpect items == [Knife]", 2, "expected [Knife], got [Knife, Rope]"},
        {"start\nexpect weather == sunny", 2, "no probe \"weather\" is registered"},
        {"start\nexpect url ~ example", 2, "expected a URL containing \"example\", got no URL opened"},
        {"start\nexpect active Lamp == true", 2, "expected true, got false"},
        {"start\nexpect enabled Button.SpriteRenderer == false", 2, "expected false, got true"},
        {"start\nexpect enabled Button.TextLabel == true", 2, "\"Button\" has no TextLabel"},
        {"start\nexpect sprite Button == lamp", 2, "expected lamp, got box"},
        {"start\nexpect pos Puck.x ≈ 3", 2, "expected 3, got 1"},
        {"start\nexpect alpha Button ≈ 0.5", 2, "expected 0.5, got 1"},
        {"start\nexpect errors == 1", 2, "expected 1, got 0"},
        {"start\nexpect rot Sign.z ≈ 30", 2, "expected 30, got -30"},
        {"start\nexpect scale Puck.y ≈ 1", 2, "expected 1, got 0.6"},
        {"start\nexpect state Button == Lit", 2, "\"Button\" has no animator"},
        {"start\nexpect state Sign#Glo == Lit", 2, "has no layer \"Glo\" (layers: Glow"},
        {"start\nexpect state Sign#3 == Lit", 2, "has no layer \"3\""},
        {"start\nexpect state Sign == Lit", 2, "expected Lit, got Dark"},
        {"start\nexpect exists Ghost == true", 2, "expected true, got false"},
        {"start\nexpect exists @DriverBord == false", 2, "unknown component type \"DriverBord\""},
        {"start\ntap AdSpot\nexpect ads video shown == 1", 3, "expected 1, got 0"},
    };
    // The checks are EXPECTs, so one wrong row does not hide the rows after it; each prints its
    // script to tell the rows apart. The line is compared as well as the text, since the right
    // message at the wrong line would mislead whoever wrote the script.
    for (const auto& c : cases) {
        ScriptResult r = Run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.line, c.line) << c.script << "\n" << r.Text();
        EXPECT_NE(r.Text().find(c.message), std::string::npos) << c.script << "\ngot: " << r.Text();
    }
}

// A wrong --script path must fail the run, not pass an empty script.
TEST_F(DriverTest, OnlyARegularFileOfModestSizeIsAScript) {
    // The folder carries the .play ending to show that the name alone does not make a script.
    fs::create_directories(dir_ / "folder.play");
    std::ofstream(dir_ / "fine.play") << "frames 1\n";
    ASSERT_EQ(mkfifo((dir_ / "fifo.play").c_str(), 0644), 0);  // opening it for reading must not wait
    // The link looks like an ordinary file by name, but its target never ends, so the driver has
    // to judge what the link leads to before it reads.
    fs::create_symlink("/dev/zero", dir_ / "zero.play");
    // 5 << 20 is 5242880 bytes, above the 4 MiB (4194304) limit. All of it is one comment line, so
    // the size is the only thing to object to.
    std::ofstream(dir_ / "huge.play") << std::string(5 << 20, '#');
    // No render or audio backend is given: the one script here that runs only steps a frame and
    // never says start.
    Engine engine{EngineConfig{}, nullptr, nullptr};
    ScriptDriver driver(engine);
    struct Case {
        std::string file;
        const char* message;  // "" when it runs
    };
    const Case cases[] = {
        {(dir_ / "fine.play").string(), ""},
        {(dir_ / "folder.play").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {(dir_ / "fifo.play").string(), "not a regular file"},
        {(dir_ / "zero.play").string(), "not a regular file"},
        {(dir_ / "huge.play").string(), "larger than 4 MiB"},
        {(dir_ / "nope.play").string(), "no such file"},
    };
    // An empty message marks the file that must run: !*c.message is then true, and searching for
    // "" finds it in any text. For that row only the first check can fail.
    for (const Case& c : cases) {
        ScriptResult r = driver.Run(c.file, "");
        EXPECT_EQ(r.ok, !*c.message) << c.file << ": " << r.Text();
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.Text();
    }
}

// An error line stays one readable line: a NUL byte does not end it early, a huge command is cut.
TEST_F(DriverTest, AnErrorQuotesTheScriptReadablyAndShort) {
    // The length is passed by hand because a plain C string would end at the NUL: 6 bytes for the
    // first line with its newline, 14 for the second, 20 in all. Change the text and the count
    // must change with it.
    ScriptResult r = Run(std::string("start\ntap Con\0tinue\n", 20));
    EXPECT_NE(r.Text().find("tap Con\\x00tinue"), std::string::npos) << r.Text();
    // Going through c_str() would cut the text at a raw NUL, so equality shows that none is left
    // in it.
    EXPECT_EQ(std::string(r.Text().c_str()), r.Text()) << "a C string reads all of it";
    // The command is 10 characters of "set X.y = " plus twice 300000 brackets, which gives the
    // 600010 bytes the error must report. The deep nesting also has to be refused without bringing
    // the run down.
    r = Run("start\nset X.y = " + std::string(300000, '[') + std::string(300000, ']') + "\n");
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.Text().size(), 2000u) << r.Text().substr(0, 300);
    EXPECT_NE(r.Text().find("600010 bytes in all"), std::string::npos) << r.Text().substr(0, 400);
}

TEST_F(DriverTest, FailureNamesFileLineCommandAndStopsTheRun) {
    ScriptResult r = Run("start\n\n# a comment\nexpect text Display == \"5\"   # wrong on purpose\ntap Button\n");
    EXPECT_EQ(r.Text(), "t.play:4: expect text Display == \"5\": expected \"5\", got \"0\"");
    // The event log has to be complete after a failed run too: it holds the failure itself, and no
    // trace of the tap that stood after it.
    std::string events = ReadFile(dir_ / "out" / "events.jsonl");
    EXPECT_NE(events.find("\"type\":\"failure\""), std::string::npos);
    EXPECT_EQ(events.find("tap Button"), std::string::npos) << "the line after the failure ran";
}

TEST_F(DriverTest, SyntaxErrorLateInTheScriptRunsNothing) {
    // Only the last line is wrong, as wait lacks its number. Zero frames shows that the three good
    // lines before it were not started, so the whole script is parsed before its first command
    // runs.
    ScriptResult r = Run("start\ntap Button\ntap Button\nwait\n");
    EXPECT_EQ(r.line, 4);
    EXPECT_EQ(r.frames, 0);
    EXPECT_NE(r.message.find("write wait SECONDS"), std::string::npos) << r.message;
}

TEST_F(DriverTest, TapsAreTouchesAtAPlaceNotCalls) {
    // Each tap is judged by what it sets off, not by the name it was given: tapping the sticker
    // must open the link's URL. The counter reading 1 shows that the tap reached the button though
    // the puck covers its centre, and the last check that this tap left the puck where the drag
    // had put it.
    ScriptResult r = Run(
        // the sticker has no collider: the touch goes to the link below it
        "start\ntap Sticker\nexpect url ~ example.org\n"
        // the puck, created later, lies on the button's centre: the finger goes to the edge still showing
        "drag-to Puck Button\nexpect pos Puck.y ≈ 3.5\ntap Button\nexpect text Display == \"1\"\n"
        "expect pos Puck.y ≈ 3.5\n");
    EXPECT_TRUE(r.ok) << r.Text();
}

TEST_F(DriverTest, SameScriptGivesByteIdenticalEvents) {
    for (const char* name : {"gestures.play", "keypad.play"}) {
        std::string text = ReadFile(fs::path(LUMI_TEST_DIR) / "play" / "driver" / name);
        // The two runs write to separate out folders so that both logs are still there to compare,
        // while Run clears the saved data before each. Without that the second run would start
        // from the first one's prefs and its log could differ.
        ScriptResult a = Run(text, "a"), b = Run(text, "b");
        ASSERT_TRUE(a.ok) << a.Text();
        ASSERT_TRUE(b.ok) << b.Text();
        std::string ea = ReadFile(dir_ / "a" / "events.jsonl"), eb = ReadFile(dir_ / "b" / "events.jsonl");
        // Two missing logs would both read as "" and compare equal, so emptiness is ruled out
        // first.
        EXPECT_FALSE(ea.empty());
        EXPECT_EQ(ea, eb) << name;
        // Equal logs prove little if they record little, so each script must have left script,
        // sound and pref events.
        for (const char* kind : {"\"type\":\"script\"", "\"type\":\"sound\"", "\"type\":\"pref\""})
            EXPECT_NE(ea.find(kind), std::string::npos) << name << " has no " << kind;
    }
    // These look at what the loop left in folder a, which keypad.play wrote last. Keep it last in
    // the list, or the log read here belongs to another script.
    EXPECT_TRUE(fs::exists(dir_ / "a" / "keypad.png"));
    EXPECT_NE(ReadFile(dir_ / "a" / "events.jsonl").find("\"type\":\"log\""), std::string::npos)
        << "log lines are recorded";
}

// Arguments without the program name, which the test puts in front itself.
struct OptionCase {
    std::vector<std::string> args;
    const char* error;  // "" when the arguments are fine
};

TEST(AppOptions, BadArgumentsAreRefusedWithTheReason) {
    // The pairs probe the edges of each option: a size with no x, a size with nothing after the x,
    // a value that is absent, one that is negative, and one just past 32 bits (4294967296 is
    // 2^32).
    const OptionCase cases[] = {
        {{"--headless", "--size", "180x320", "--frames", "5"}, ""},
        {{"--script", "a.play", "--out", "o", "--lang", "ru", "--data-dir", "d"}, ""},
        {{"--size", "180"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "180x"}, "--size needs WIDTHxHEIGHT"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "4294967296"}, "--frames needs a whole number from 0 to 2147483647"},
        {{"--script"}, "--script needs a .play file"},
        {{"--script", "a.play", "--screenshot", "x.png"}, "do not go together"},
        {{"--fly"}, "unknown option \"--fly\""},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("lumivale")};
        // The pointers lead into the strings of the table, which outlive the call. No null pointer
        // closes the list, so the count passed along is all that marks its end; "--frames" as the
        // last argument tests just that.
        for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        AppOptions o;
        std::string error;
        bool ok = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), o, &error);
        // Parsing must succeed exactly when the row has no error text. The search below it then
        // adds nothing for good rows, since "" is found in any string.
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.args.back() << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.args.back() << ": " << error;
    }
    // Beyond being accepted, the values must arrive: 180x320 gives width 180 and height 320, not
    // swapped. The null error pointer shows that a caller may do without the reason.
    AppOptions o;
    std::vector<std::string> args{"lumivale", "--size", "180x320"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ASSERT_TRUE(ParseAppOptions(3, argv.data(), o, nullptr));
    EXPECT_EQ(o.width, 180);
    EXPECT_EQ(o.height, 320);
}

// Runs that go wrong end with a non-zero code and say why in one line.
TEST(AppRun, FailedRunsExitNonZeroAndSayWhyOnce) {
    fs::path dir = fs::temp_directory_path() / ("lumi-app-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Only "empty" is created. The "missing" and "no_such_dir" folders used below must stay
    // absent, because their absence is what makes those runs fail.
    fs::create_directories(dir / "empty");
    const std::string data = (dir / "data").string(), empty = (dir / "empty").string(),
                      unwritable = (dir / "no_such_dir" / "shot.png").string();
    // Code 2 goes with a resource folder refused outright, code 1 with a run that was given a real
    // folder and failed later, on a missing template or an unwritten picture.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;  // a part of the one line on stderr
    } cases[] = {
        {{"--resources", (dir / "missing").string()}, 2, "is not a folder"},
        {{"--resources", empty, "--frames", "2"}, 1, "no such template"},
        {{"--resources", LUMI_RESOURCE_DIR, "--screenshot", unwritable}, 1, "could not write"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"lumivale", "--headless", "--data-dir", data};
        // The row's options must all be in place before any pointer is taken: growing the vector
        // afterwards could move the strings and leave argv pointing at freed memory.
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        // Standard output is captured only to keep it off the test's own report, and is thrown
        // away. Both captures end before the first EXPECT, so a failure report is not swallowed
        // with them.
        testing::internal::CaptureStdout();
        int code = RunApp(static_cast<int>(argv.size()), argv.data());
        std::string err = ::testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code) << c.args.back() << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args.back() << ": " << err;
        // Counting newlines holds the run to a single line: a reason printed twice, or a second
        // message after it, gives 2 or more, and a line without its newline gives 0.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args.back() << ": " << err;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi
