/*
 * Runs a play script against a live engine: it turns each text line into injected touches,
 * simulated frames, settings or checks, and stops at the first line that fails. RunText has
 * ParseScript split and syntax-check the whole text before anything runs, then feeds the lines in
 * order to Impl::Execute. Selectors go through Resolve to an object, TouchPoint picks the pixel to
 * press, and Step advances the game by one frame. Conditions of `expect` and `until` go through
 * Evaluate into a Check. Problems travel as a thrown Failure until a catch turns them into a
 * result or an error text. Impl holds what lines share: the fingers still down, the frame count
 * and the marks of the sound window, while the event log is global and is cleared as a run begins.
 */
#include "app/driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/app.h"
#include "app/loopback_site.h"
#include "app/script_hooks.h"
#include "engine/sdk/push.h"
#include "engine/animation/animator.h"
#include "engine/core/event_log.h"
#include "engine/core/log.h"
#include "engine/core/probes.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/io/file_io.h"
#include "engine/physics/collider.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/sdk/house_ads.h"
#include "engine/sdk/http_get.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/settings/prefs.h"
#include "engine/time/time.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {
// What an error line quotes from a script: control bytes (a NUL would end the line where C strings read
// it) written as \xNN, and a long command cut, so one bad line stays one readable line.
std::string Quote(const std::string& text, size_t max = 240) {
    std::string out;
    // The limit is tested before a byte is added, so a four-character \xNN may run a few
    // characters past max. The length note below is added at most once, because it pushes the size
    // past max and so ends the loop. A text of 300 plain characters gives the first 240 followed
    // by "... (300 bytes in all)".
    for (size_t i = 0; i < text.size() && out.size() < max; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
        if (out.size() >= max && i + 1 < text.size())
            out += "... (" + std::to_string(text.size()) + " bytes in all)";
    }
    return out;
}
}  // namespace

// Gives "file:line: command: message", or nothing for a passed run. The message gets a wider limit
// than the command because it may carry a list of similar names.
std::string ScriptResult::Text() const {
    if (ok) return "";
    return file + ":" + std::to_string(line) + ": " + Quote(command) + ": " + Quote(message, 1000);
}

namespace {

// Inclusive tolerance shared by pos, lpos, alpha, rot and scale. It also applies when those are
// written with == or !=, since float values rarely match exactly.
constexpr float kNear = 0.01f;         // ≈ tolerance
constexpr float kDragSeconds = 0.4f;
constexpr float kTiltSeconds = 0.5f;
constexpr float kSwipeUnits = 1.5f;
constexpr float kSwipeSeconds = 0.25f;
constexpr float kRubUnits = 0.15f;
constexpr float kRubHertz = 3.0f;
// Floor for the sideways reach of `rub`, in screen pixels, whereas the other distances here are in
// world units and grow with the camera scale.
constexpr float kRubMinPixels = 10.0f;
constexpr float kTurnUnits = 0.45f;  // radius of the finger's circle round a crank
constexpr int kMaxSimilar = 8;
// Any longer and a frame count would come near what an int holds.
constexpr int kMaxSeconds = 30'000'000;
// A script is a page of text; a folder, a device or a runaway file is not one.
constexpr size_t kMaxScriptBytes = 4 << 20;

// One script line ready to run. ParseScript stores it after Validate has accepted the words, and
// Execute relies on that when it indexes them without checking.
struct Line {
    int number = 0;
    std::string text;                // the command as written, comment removed
    std::vector<std::string> words;  // quoted strings stay one word, quotes included
};

// The same white space as Words splits on (\v and \f too), so a line is never words-less text.
constexpr const char* kSpace = " \t\r\n\v\f";

// A string of nothing but white space gives "", which is how ParseScript recognises blank and
// comment-only lines.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(kSpace);
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(kSpace);
    return s.substr(a, b - a + 1);
}

// Scripts are text: their lines go into the event log and into stored keys, both JSON.
bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte tell how many continuation bytes follow; -1 marks a byte
        // that cannot start a character, such as a stray continuation byte. The next test also
        // refuses a character cut off by the end of the string.
        int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (more < 0 || (more == 1 && c < 0xC2) || (more == 3 && c > 0xF4) || (more > 0 && i + more >= s.size()))
            return false;
        // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes. For C3 A9 that leaves 3, and the loop then makes (3 << 6) | 0x29 =
        // 0xE9.
        unsigned cp = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Well-formed bytes can still be invalid: a code point written longer than it needs to be,
        // a surrogate half (D800 to DFFF), or a value beyond 10FFFF.
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += more + 1;
    }
    return true;
}

// `#` opens a comment at the line start or after a space (so `@Type#2` stays whole), never in quotes.
std::string StripComment(const std::string& s) {
    // Follows whether the scan is inside quotes; a quote with a backslash before it does not
    // toggle. So `text Sign == "a # b" # note` loses just the note.
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"' && (i == 0 || s[i - 1] != '\\')) quoted = !quoted;
        if (!quoted && s[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(s[i - 1]))))
            return s.substr(0, i);
    }
    return s;
}

// Splits on white space, except that a word beginning with a quote runs to its closing quote and
// may hold spaces. `text Sign == "go left"` gives four words, the last with its quotes. A quote in
// the middle of a word does not group anything, and a quote left open takes the rest of the line.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        size_t start = i;
        if (s[i] == '"') {
            ++i;
            while (i < s.size() && !(s[i] == '"' && s[i - 1] != '\\')) ++i;
            if (i < s.size()) ++i;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        }
        out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool IsQuoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

// A word without quotes round it comes back unchanged, backslashes included. Inside quotes a
// backslash is dropped and the character after it kept, so "a\"b" becomes a"b.
std::string Unquote(const std::string& w) {
    if (!IsQuoted(w)) return w;
    std::string out;
    for (size_t i = 1; i + 1 < w.size(); ++i) {
        // The bound keeps a backslash that is the last character before the closing quote;
        // skipping it would copy the closing quote into the result.
        if (w[i] == '\\' && i + 2 < w.size()) ++i;
        out += w[i];
    }
    return out;
}

// The whole text has to be a finite number, so "3x", "nan" and "inf" are refused. On failure `out`
// keeps its old value, which the `num` helper in Execute uses for its defaults.
bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// A whole number that fits an int; anything longer is refused rather than wrapped.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    int v = 0;
    // std::from_chars does not accept a leading plus, so it is stepped over here. A lone "+" is
    // left in place and then fails to parse.
    const char* first = s.data() + (s[0] == '+' && s.size() > 1 ? 1 : 0);
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

// Puts words from..to-1 back into one text; an end past the list is clipped. White space between
// words was lost in Words, so two unquoted words come back with a single separator however they
// were spaced.
std::string Join(const std::vector<std::string>& w, size_t from, size_t to, const char* sep = " ") {
    std::string out;
    for (size_t i = from; i < to && i < w.size(); ++i) out += (i > from ? sep : "") + w[i];
    return out;
}

std::string NoSpaces(std::string s) {
    std::erase_if(s, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    return s;
}

// Rounds to three decimals for messages: 1.23456 reads as 1.235. The comparison itself is made on
// the unrounded values.
std::string Number(float v) {
    std::ostringstream o;
    o << std::round(v * 1000.0f) / 1000.0f;
    return o.str();
}

// Edit distance between two names, ignoring case: the number of inserts, deletes and replacements
// that turn one into the other. "Door" against "dor" is 1. A single row of the table is kept and
// overwritten as the loop goes.
int Distance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the cell up and to the left. It has to be saved apart, because the row has already
        // overwritten that cell by the time column j needs it.
        int diag = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            int up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// Suggestions for a misspelt name, nearest first. Pairs sort by distance and then by name, so ties
// are alphabetical and the message is the same in each run. At most kMaxSimilar names are listed,
// and an empty set reads as "nothing".
std::string Similar(const std::string& wanted, const std::set<std::string>& names) {
    std::vector<std::pair<int, std::string>> ranked;
    for (auto& n : names) ranked.push_back({Distance(wanted, n), n});
    std::sort(ranked.begin(), ranked.end());
    std::string out;
    for (size_t i = 0; i < ranked.size() && i < static_cast<size_t>(kMaxSimilar); ++i)
        out += (i ? ", " : "") + ranked[i].second;
    return out.empty() ? "nothing" : out;
}

// Visits an object before its children and children in their order, without looking at whether
// they are active. Matches numbered with #N and the choice of a first hit rest on this order.
void Walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (size_t i = 0; i < o->ChildCount(); ++i) Walk(o->GetChild(i), fn);
}

// Tree order, active objects before inactive ones.
std::vector<GameObject*> Ordered(const std::vector<GameObject*>& all) {
    // Two passes rather than a sort, so tree order is kept inside both groups. Callers take the
    // front or the Nth entry and thus prefer an object the player could meet.
    std::vector<GameObject*> out;
    for (auto* o : all)
        if (o->activeInHierarchy()) out.push_back(o);
    for (auto* o : all)
        if (!o->activeInHierarchy()) out.push_back(o);
    return out;
}

const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// A condition's outcome. `error` means it could not be evaluated (no such object yet): `until` keeps
// waiting, `expect` fails with it.
struct Check {
    // Stays false when `error` is set, so a caller testing `pass` alone still treats a condition
    // that could not be evaluated as not met.
    bool pass = false;
    std::string expected, got, error;
};

// Thrown for a problem of the script or the run, with the text the user sees. ParseScript and
// RunText turn it into a failed result, Evaluate into Check::error, and Exists into false.
struct Failure {
    std::string message;
};

}  // namespace

// The state behind one driver. It lives as long as the driver rather than one run, and the
// constructor and destructor bracket the changes to the shared ads and SDK settings.
struct ScriptDriver::Impl {
    Engine& engine;
    ScriptDriver& owner;
    std::string outDir;
    // Set by `start` once the game's start function has returned. `lang` and `pref` are refused
    // after that, and commands that call NeedStarted are refused before it.
    bool started = false;
    long frames = 0;
    // The error count when the run began; `errors` reports the difference, so errors logged
    // earlier in the process do not count against the script.
    int errorsAtStart = 0;
    // Indices into the event log. Sound checks search from soundFrom onwards; soundTo is the log's
    // length at the end of the latest sound check, where the next window will begin.
    size_t soundFrom = 0, soundTo = 0;
    bool lastWasSoundCheck = false;
    // Addresses the game asked to open during a run. RunText's handler collects them here, and the
    // `url` condition searches them.
    std::vector<std::string> urls;
    struct Finger {
        int id;
        Vec2 at;
    };
    std::vector<Finger> held;  // fingers left down by `press`

    // Scripts probe a site of their own (`net up|down`) and start with no interstitial ready, so rooms
    // play undisturbed unless a script asks for one.
    LoopbackSite site;
    // Copied as a member initialiser, which is before the constructor body calls SetNetwork and
    // overwrites the probe address. Taken any later, the destructor would put the script's own
    // address back.
    SdkSettings savedSettings = SdkSettings::Get();

    Impl(Engine& e, ScriptDriver& o) : engine(e), owner(o) {
        HouseAds::ResetReadiness();
        HouseAds::SetReady(AD_INTERSTITIAL, false);
        // The lambda captures nothing, so the hook does not dangle when this object is gone. A
        // kind other than "interstitial" or "banner" is taken as video; Validate lets through only
        // those two and "video".
        ScriptHooks::onAdsReadiness = [](const std::string& kind, bool ready) {
            HouseAds::SetReady(kind == "interstitial" ? AD_INTERSTITIAL : kind == "banner" ? AD_BANNER : AD_NON_SKIPPABLE_VIDEO, ready);
        };
        SetNetwork(true);
    }
    ~Impl() {
        SdkSettings::Get() = savedSettings;
        HouseAds::ResetReadiness();
    }
    void SetNetwork(bool up) {
        if (up) site.Start();
        else site.Stop();  // its port now refuses
        // Written for both states, so with the network down the probe still aims at the loopback
        // site and meets a refusal there, instead of reaching the real host.
        SdkSettings::Get().probeHost = "127.0.0.1";
        SdkSettings::Get().probePort = site.port();
    }

    // ---- frames and touches ----

    void Step() {
        // A frame after the game asked to quit would run a game that is meant to be over, so the
        // script line fails instead. Waits, taps and gestures all come through here and stop the
        // same way.
        if (engine.quitRequested()) throw Failure{"the game quit"};
        // Simulated frames outrun any real request: let the help store's probe land before the next
        // frame, so it ends on the same frame in every run.
        HttpGet::WaitUntilIdle();
        // The owner's hook replaces the plain frame, for instance to pace a visible window. It has
        // to run the frame itself, as nothing else here does.
        if (owner.stepFrame) owner.stepFrame(engine);
        else engine.Frame(Time::kFixedStep);
        ++frames;
    }

    // Rounds to the nearest whole frame and never goes below zero. At 60 steps a second 0.4 s is
    // 24 frames, and the kMaxSeconds limit of 30,000,000 s is 1.8 billion, which still fits an
    // int.
    static int FramesFor(float seconds) { return std::max(0, static_cast<int>(std::lround(seconds / Time::kFixedStep))); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // One above the highest id held by `press`, or 1 when none is. With fingers 1 and 2 down a tap
    // uses 3, so it cannot move or lift a held finger. Tap and Gesture do not join `held`, so
    // their id is free again afterwards.
    int FreeFinger() const {
        int id = 1;
        for (auto& f : held) id = std::max(id, f.id + 1);
        return id;
    }

    // Changes the injected touch with this id, or adds one. Nothing happens in the game until the
    // next Step reads it, so two calls without a Step between them show the game just the second.
    // An entry is never removed here; a lifted finger is left with `down` false.
    void SetTouch(int id, Vec2 at, bool down) {
        auto& ts = engine.injected().touches;
        auto it = std::find_if(ts.begin(), ts.end(), [&](const RawTouch& t) { return t.id == id; });
        if (it == ts.end()) {
            ts.push_back({});
            it = ts.end() - 1;
        }
        it->id = id;
        it->x = at.x;
        it->y = at.y;
        it->down = down;
    }

    // Objects on the UI layer are seen by another camera than the world, so positions and scales
    // must be taken from the camera that draws the object.
    const Camera& CameraOf(const GameObject* o) { return o->OnUiLayer() ? engine.uiCamera() : engine.worldCamera(); }

    // Where a finger goes for an object: its collider's centre, else its position (y-down pixels).
    Vec2 ScreenPoint(GameObject* o, const std::string& what) {
        if (!o->activeInHierarchy()) throw Failure{"\"" + what + "\" (" + o->Path() + ") is not active"};
        Vec3 w = o->transform().position();
        // The collider is what a touch is tested against, and its centre can lie away from the
        // object's own position.
        if (auto* c = o->GetComponent<Collider2D>()) w = c->BoundsCenter();
        const Camera& cam = CameraOf(o);
        Vec3 s = cam.WorldToScreenPoint(w);
        // A point behind a perspective camera still projects to some pixel, which could pass the
        // screen test below. An orthographic camera is exempt from this depth test.
        if (!cam.orthographic() && s.z < Camera::kNearPlane) throw Failure{"\"" + what + "\" is behind the camera"};
        // The camera counts y from the bottom and touches count it from the top. With 960 pixels
        // of height, a camera y of 900 becomes a touch y of 60.
        Vec2 p{s.x, cam.pixelHeight() - s.y};
        if (p.x < 0 || p.y < 0 || p.x > cam.pixelWidth() || p.y > cam.pixelHeight())
            throw Failure{"\"" + what + "\" lies off screen at (" + Number(p.x) + ", " + Number(p.y) + ")"};
        return p;
    }

    // Where a finger lands on an object: its collider's centre, or, when something else lies on top
    // there, the point nearest the centre where the object itself is hit — a person taps the part they
    // can see. An object covered all over is tapped at its centre (and the cover gets the touch).
    Vec2 TouchPoint(GameObject* o, const std::string& what) {
        Vec2 centre = ScreenPoint(o, what);
        auto* c = o->GetComponent<Collider2D>();
        // Without a live collider no point can hit the object itself, so searching for one would
        // be wasted; the centre is as good as any.
        if (!c || !c->isActiveAndEnabled()) return centre;
        const Camera& cam = CameraOf(o);
        float h = static_cast<float>(cam.pixelHeight());
        // Asks the same question as a real touch would: which collider is on top at this pixel.
        // The y is flipped back, since HitTest takes it counted from the bottom.
        auto hitsSelf = [&](Vec2 p) {
            RaycastHit hit = HitTest({p.x, h - p.y}, engine.worldCamera(), engine.uiCamera());
            return hit.collider && hit.collider->gameObject() == o;
        };
        // The usual case ends here; the grid below is for objects that are partly covered.
        if (hitsSelf(centre)) return centre;
        Vec3 mid = c->BoundsCenter();
        Vec2 ext = c->BoundsExtents();
        std::vector<Vec2> candidates;
        // Gives a 13 by 13 grid, 169 points, over the collider's bounds. The 0.9 factor in the
        // loop pulls it in from the edge, where rounding could miss: with an extent of 1 the
        // points lie 0.15 apart, from -0.9 to 0.9.
        constexpr int kSteps = 6;
        for (int i = -kSteps; i <= kSteps; ++i)
            for (int j = -kSteps; j <= kSteps; ++j) {
                Vec3 w{mid.x + ext.x * 0.9f * i / kSteps, mid.y + ext.y * 0.9f * j / kSteps, mid.z};
                // Bounds are a box, while the collider inside may be round or rotated; box corners
                // that fall outside the shape are dropped.
                if (!c->ContainsWorld(w)) continue;
                Vec3 s = cam.WorldToScreenPoint(w);
                Vec2 p{s.x, h - s.y};
                if (p.x < 0 || p.y < 0 || p.x > cam.pixelWidth() || p.y > h) continue;
                candidates.push_back(p);
            }
        // Sorting first lets the loop below stop at the first hit, which is then the nearest one.
        // The sort is stable, so points equally far away keep their grid order and the same scene
        // gives the same tap.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](Vec2 a, Vec2 b) { return (a - centre).Length() < (b - centre).Length(); });
        for (Vec2 p : candidates)
            if (hitsSelf(p)) return p;
        return centre;
    }

    // World units on an object's plane → screen pixels (y down).
    Vec2 ScreenDelta(GameObject* o, float dx, float dy) {
        // The scale is taken at the object's own depth, because under a perspective camera a unit
        // far away covers fewer pixels. At 100 pixels a unit, a move of (1.5, 0.5) becomes (150,
        // -50).
        float ppu = CameraOf(o).PixelsPerUnit(o->transform().position().z);
        return {dx * ppu, -dy * ppu};
    }

    // Three frames in all: two with the finger down and one in which the game sees it lifted.
    void Tap(Vec2 p) {
        int id = FreeFinger();
        SetTouch(id, p, true);
        Steps(2);
        SetTouch(id, p, false);
        Step();
    }

    // Press at `from`, move along `path(t)` (t in (0,1]) for `seconds`, release at the last point.
    void Gesture(Vec2 from, float seconds, const std::function<Vec2(float)>& path) {
        // One frame for the press, n along the path and one for the release: 0.4 s takes 1 + 24 +
        // 1 = 26 frames. At least one path step is made even for 0 seconds, so path(1), the end
        // point, is always reached before the release. The release repeats the last point, so
        // lifting adds no movement.
        int id = FreeFinger();
        SetTouch(id, from, true);
        Step();
        int n = std::max(1, FramesFor(seconds));
        Vec2 at = from;
        for (int i = 1; i <= n; ++i) {
            at = path(static_cast<float>(i) / n);
            SetTouch(id, at, true);
            Step();
        }
        SetTouch(id, at, false);
        Step();
    }

    void Drag(Vec2 from, Vec2 to, float seconds) {
        Gesture(from, seconds, [&](float t) { return from + (to - from) * t; });
    }

    // ---- selectors ----

    std::set<std::string> AllNames() {
        std::set<std::string> names;
        for (auto* r : engine.scene().Roots()) Walk(r, [&](GameObject* o) { names.insert(o->name()); });
        return names;
    }

    std::vector<GameObject*> AllObjects() {
        std::vector<GameObject*> all;
        for (auto* r : engine.scene().Roots()) Walk(r, [&](GameObject* o) { all.push_back(o); });
        return all;
    }

    // The first object in tree order that is tagged or named "UI". The walk cannot stop early, so
    // the test on `found` keeps later ones from replacing it.
    GameObject* UiRoot() {
        GameObject* found = nullptr;
        for (auto* r : engine.scene().Roots())
            Walk(r, [&](GameObject* o) {
                if (!found && (o->tag() == "UI" || o->name() == "UI")) found = o;
            });
        return found;
    }

    // Looks in the active room, then under the UI root, then in the whole scene, and stops at the
    // first region with a match. Active objects win inside a region, but the region comes first: a
    // hidden "Key" in the current room is chosen over a visible "Key" in another one.
    GameObject* FindNamed(const std::string& name) {
        std::vector<GameObject*> regions;
        if (auto* f = Probes::GetFinder("active-room"))
            if (GameObject* room = (*f)("")) regions.push_back(room);
        if (GameObject* ui = UiRoot()) regions.push_back(ui);
        for (auto* region : regions) {
            std::vector<GameObject*> hits;
            Walk(region, [&](GameObject* o) {
                if (o->name() == name) hits.push_back(o);
            });
            if (!hits.empty()) return Ordered(hits).front();
        }
        std::vector<GameObject*> hits;
        for (auto* o : AllObjects())
            if (o->name() == name) hits.push_back(o);
        return hits.empty() ? nullptr : Ordered(hits).front();
    }

    // Throws for an unknown name, with near matches from the registry, so callers get a valid
    // entry without a null test.
    const TypeEntry& TypeNamed(const std::string& name) {
        const TypeEntry* t = TypeRegistry::Global().Find(name);
        if (!t) {
            auto names = TypeRegistry::Global().Names();
            throw Failure{"unknown component type \"" + name + "\" (similar: " + Similar(name, {names.begin(), names.end()}) + ")"};
        }
        return *t;
    }

    // The object's first component that the entry recognises, or null. A second component of the
    // same type on one object cannot be reached through this.
    static Component* ComponentOf(GameObject* o, const TypeEntry& t) {
        for (auto& c : o->components())
            if (t.isSelf(c.get())) return c.get();
        return nullptr;
    }

    // The parts of an "@" selector. The match number counts from 1, the element index from 0; -1
    // keeps "no index" apart from [0].
    struct TypeSel {
        std::string type;
        int nth = 1;
        std::string field;
        int index = -1;  // -1: not written
    };

    // "@Type#N.field[K]" without the "@".
    static TypeSel ParseTypeSel(const std::string& s) {
        // Cuts from the right-hand parts inwards. For "Slot#2.items[1]" the dot gives field
        // "items[1]" and head "Slot#2", the bracket then gives index 1 and field "items", and the
        // hash gives match 2 and type "Slot".
        TypeSel t;
        std::string head = s;
        if (size_t dot = head.find('.'); dot != std::string::npos) {
            t.field = head.substr(dot + 1);
            head = head.substr(0, dot);
            if (size_t br = t.field.find('['); br != std::string::npos) {
                // The text between the brackets is the field's size less br + 2: "items[1]" has
                // size 8 and br 5, so one character, "1". Negative indices are refused because -1
                // has a meaning of its own.
                if (t.field.back() != ']' || !ParseInt(t.field.substr(br + 1, t.field.size() - br - 2), t.index) || t.index < 0)
                    throw Failure{"bad element index in \"@" + s + "\" (write field[0])"};
                t.field = t.field.substr(0, br);
            }
        }
        if (size_t hash = head.find('#'); hash != std::string::npos) {
            if (!ParseInt(head.substr(hash + 1), t.nth) || t.nth < 1) throw Failure{"bad match number in \"@" + s + "\" (write @Type#2)"};
            head = head.substr(0, hash);
        }
        t.type = head;
        return t;
    }

    // Counts objects, not components, with active ones first. The numbering can therefore shift
    // during a run: when an object is hidden it moves behind the active ones, and #2 may name
    // another object on the next line.
    Component* NthComponent(const TypeSel& t) {
        const TypeEntry& type = TypeNamed(t.type);
        std::vector<GameObject*> hits;
        for (auto* o : AllObjects())
            if (ComponentOf(o, type)) hits.push_back(o);
        hits = Ordered(hits);
        if (hits.empty()) throw Failure{"no object has a " + t.type};
        if (t.nth > static_cast<int>(hits.size()))
            throw Failure{"only " + std::to_string(hits.size()) + " object(s) have a " + t.type + ", asked for #" + std::to_string(t.nth)};
        return ComponentOf(hits[t.nth - 1], type);
    }

    FieldValue ReadField(Component* c, const TypeSel& t) {
        // The component's actual type is tried first, so a field of a more specific type is found
        // although the selector names a more general one. The type as written is the fallback, and
        // its fields are the ones listed in the error.
        const FieldInfo* f = c->type() ? c->type()->FindField(t.field) : nullptr;
        if (!f) f = TypeNamed(t.type).FindField(t.field);
        if (!f || !f->read) {
            std::set<std::string> fields;
            for (auto& x : TypeNamed(t.type).fields) fields.insert(x.name);
            throw Failure{t.type + " has no field \"" + t.field + "\" (fields: " + Similar(t.field, fields) + ")"};
        }
        FieldValue v;
        f->read(c, v);
        return v;
    }

    // Turns the first part of a selector into an object: "@Type" by component, ">Type.Method" by
    // what a click calls, or a plain name. It never returns null; each way of finding nothing
    // throws with a reason.
    GameObject* ResolveHead(const std::string& head) {
        if (head.empty()) throw Failure{"empty selector"};
        if (head[0] == '@') {
            TypeSel t = ParseTypeSel(head.substr(1));
            Component* c = NthComponent(t);
            if (t.field.empty()) return c->gameObject();
            // With a field, the selector means the object the field refers to, not the one that
            // owns it. A field without object references cannot be followed, and its value is
            // shown instead.
            FieldValue v = ReadField(c, t);
            if (v.objects.empty()) throw Failure{head + " is not an object reference (value " + v.value.dump() + ")"};
            // A list field written without an index means its first element.
            size_t k = t.index < 0 ? 0 : static_cast<size_t>(t.index);
            if (k >= v.objects.size())
                throw Failure{head + " has " + std::to_string(v.objects.size()) + " element(s), asked for [" + std::to_string(k) + "]"};
            if (!v.objects[k]) throw Failure{head + " points at nothing"};
            return v.objects[k];
        }
        if (head[0] == '>') {
            std::string typeField = head.substr(1);
            size_t dot = typeField.find('.');
            if (dot == std::string::npos) throw Failure{"write >Type.Method, got \"" + head + "\""};
            const TypeEntry& type = TypeNamed(typeField.substr(0, dot));
            std::string method = typeField.substr(dot + 1);
            std::vector<GameObject*> hits;
            // Every live binding seen on the way, kept only to suggest near matches when none
            // fits.
            std::set<std::string> bound;
            for (auto* o : AllObjects()) {
                auto* item = o->GetComponent<Clickable>();
                if (!item) continue;
                // A flag rather than adding the object at once: one item can call the same method
                // from several of its four lists, and it should count once.
                bool match = false;
                for (auto* list : {&item->clickBindings, &item->pressBindings, &item->releaseBindings, &item->upBindings})
                    for (auto& b : *list) {
                        Component* target = b.target.Get();
                        if (!target || !b.method) continue;
                        if (target->type()) bound.insert(target->type()->name + "." + b.method->name);
                        if (type.isSelf(target) && b.method->name == method) match = true;
                    }
                if (match) hits.push_back(o);
            }
            if (hits.empty()) throw Failure{"no clickable item calls " + typeField + " (similar: " + Similar(typeField, bound) + ")"};
            // Several items may call the same method; an active one is preferred over a hidden
            // one.
            return Ordered(hits).front();
        }
        GameObject* o = FindNamed(head);
        if (!o) throw Failure{"no object named \"" + head + "\" (similar: " + Similar(head, AllNames()) + ")"};
        return o;
    }

    GameObject* Resolve(const std::string& sel) {
        std::string head = sel, rest;
        // Splits at the first slash, so "Door/Frame/Knob" resolves "Door" and hands "Frame/Knob"
        // to the object's own path search. A slash in first place does not split and stays part of
        // the name. A trailing one leaves nothing below, so the object itself is returned.
        if (size_t slash = sel.find('/'); slash != std::string::npos && slash > 0) {
            head = sel.substr(0, slash);
            rest = sel.substr(slash + 1);
        }
        GameObject* o = ResolveHead(head);
        if (rest.empty()) return o;
        GameObject* child = o->Find(rest);
        if (!child) {
            std::set<std::string> names;
            Walk(o, [&](GameObject* x) {
                if (x != o) names.insert(x->name());
            });
            throw Failure{"\"" + head + "\" has no \"" + rest + "\" below it (there: " + Similar(rest, names) + ")"};
        }
        return child;
    }

    // `type` text: literal, or a field's value.
    std::string TextOf(const std::string& word) {
        // "@Type.field" types the value the game holds right now, such as a code it made up for
        // this run. Quotes make it literal, because the word then starts with a quote and not with
        // "@".
        if (word.size() > 1 && word[0] == '@' && word.find('.') != std::string::npos) {
            TypeSel t = ParseTypeSel(word.substr(1));
            FieldValue v = ReadField(NthComponent(t), t);
            if (v.value.is_string()) return v.value.get<std::string>();
            if (v.value.is_number_integer()) return std::to_string(v.value.get<long long>());
            throw Failure{word + " is not a string or a whole number (value " + v.value.dump() + ")"};
        }
        return Unquote(word);
    }

    // ---- conditions ----

    static void NeedWords(const std::vector<std::string>& c, size_t n, const char* form) {
        if (c.size() != n) throw Failure{std::string("write ") + form};
    }

    static bool IsEq(const std::string& op) { return op == "==" || op == "!="; }
    static bool IsNear(const std::string& op) { return op == "≈" || op == "~="; }

    // Compares as text. `loose` leaves white space out of account, for probes whose lists may be
    // spaced differently. For != the expected text is given "not " in front, so a failure reads
    // "expected not 3, got 3".
    static Check Compare(const std::string& op, const std::string& expected, const std::string& got, bool loose = false) {
        bool same = loose ? NoSpaces(expected) == NoSpaces(got) : expected == got;
        Check c;
        c.pass = op == "!=" ? !same : same;
        c.expected = (op == "!=" ? "not " : "") + expected;
        c.got = got;
        return c;
    }

    static Check Bool(const std::string& op, const std::string& expected, bool got) {
        if (expected != "true" && expected != "false") throw Failure{"expected true or false, got \"" + expected + "\""};
        return Compare(op, expected, got ? "true" : "false");
    }

    // Validates the shape of a condition (so a script with a typo fails before it runs).
    static void CheckShape(const std::vector<std::string>& c) {
        // The order of the tests below matters: the last one accepts nearly any word followed by
        // an operator, so a known condition has to be recognised before it gets there.
        if (c.empty()) throw Failure{"missing condition"};
        const std::string& k = c[0];
        if (IsAdsCondition(k)) return CheckAdsShape(c);
        if (k == "sound" || k == "no-sound") return NeedWords(c, 2, "sound NAME");
        if (k == "pref") {
            if (c.size() == 3 && c[2] == "missing") return;
            NeedWords(c, 4, "pref KEY == N | pref KEY missing");
            int n;
            if (!IsEq(c[2]) || !ParseInt(c[3], n)) throw Failure{"write pref KEY == N"};
            return;
        }
        if (k == "url") {
            if (c.size() < 3 || c[1] != "~") throw Failure{"write url ~ TEXT"};
            return;
        }
        if (k == "pos" || k == "lpos" || k == "alpha") {
            NeedWords(c, 4, "pos SEL.x ≈ V");
            float v;
            if (!IsNear(c[2]) && !IsEq(c[2])) throw Failure{"expected ≈ or ~=, got \"" + c[2] + "\""};
            if (!ParseFloat(c[3], v)) throw Failure{"expected a number, got \"" + c[3] + "\""};
            if (k != "alpha") {
                // The axis follows the last dot, as the selector can hold dots itself:
                // "@Slot#2.items[0].x" is the x of "@Slot#2.items[0]". Evaluation splits at the
                // same place and counts on this check.
                size_t dot = c[1].rfind('.');
                std::string axis = dot == std::string::npos ? "" : c[1].substr(dot + 1);
                if (axis != "x" && axis != "y" && axis != "z") throw Failure{"write " + k + " SEL.x|y|z ≈ V"};
            }
            return;
        }
        if (k == "active" || k == "enabled" || k == "text" || k == "sprite" || k == "drawn") {
            // Four words or more, because a text to compare may be written without quotes and then
            // spans several words.
            if (c.size() < 4 || !IsEq(c[2])) throw Failure{"write " + k + " SEL == VALUE"};
            if (k == "enabled" && c[1].rfind('.') == std::string::npos) throw Failure{"write enabled SEL.Type == true|false"};
            return;
        }
        if (IsExtraReader(k)) return CheckExtraReaderShape(c);
        // Anything of the form NAME == VALUE passes, `errors` included. The game registers its
        // probes as it runs, so an unknown probe name can be told apart only when the line is
        // executed.
        if (c.size() < 3 || !IsEq(c[1]))
            throw Failure{"unknown condition \"" + k + "\" (pref, door, room, items, selected, active, drawn, enabled, text, sprite, pos, lpos, "
                          "alpha, rot, scale, state, exists, ads, sound, no-sound, url, errors or a probe)"};
    }

    // ---- readers of rotation, scale, animator state, existence and the ads facade's requests ----

    static bool IsExtraReader(const std::string& k) {
        return k == "rot" || k == "scale" || k == "state" || k == "exists" || k == "ads";
    }

    static void CheckExtraReaderShape(const std::vector<std::string>& c) {
        const std::string& k = c[0];
        if (k == "rot" || k == "scale") {
            NeedWords(c, 4, k == "rot" ? "rot SEL.x|y|z ≈ DEGREES" : "scale SEL.x|y|z ≈ V");
            size_t dot = c[1].rfind('.');
            std::string axis = dot == std::string::npos ? "" : c[1].substr(dot + 1);
            if (axis != "x" && axis != "y" && axis != "z") throw Failure{"write " + k + " SEL.x|y|z ≈ V"};
            float v;
            if (!IsNear(c[2]) && !IsEq(c[2])) throw Failure{"expected ≈ or ~=, got \"" + c[2] + "\""};
            if (!ParseFloat(c[3], v)) throw Failure{"expected a number, got \"" + c[3] + "\""};
            return;
        }
        if (k == "state") {
            if (c.size() != 4 || !IsEq(c[2])) throw Failure{"write state SEL == NAME | state SEL#LAYER == NAME"};
            return;
        }
        if (k == "exists") {
            if (c.size() != 4 || !IsEq(c[2])) throw Failure{"write exists SEL == true|false"};
            if (c[3] != "true" && c[3] != "false") throw Failure{"expected true or false, got \"" + c[3] + "\""};
            return;
        }
        // ads KIND asked|shown == N
        int n;
        if (c.size() != 5 || !IsEq(c[3]) || !ParseInt(c[4], n)) throw Failure{"write ads interstitial|banner|video asked|shown == N"};
        if (c[1] != "interstitial" && c[1] != "banner" && c[1] != "video")
            throw Failure{"expected interstitial, banner or video, got \"" + c[1] + "\""};
        if (c[2] != "asked" && c[2] != "shown") throw Failure{"expected asked or shown, got \"" + c[2] + "\""};
    }

    Check EvaluateExtraReader(const std::vector<std::string>& c) {
        const std::string& k = c[0];
        if (k == "rot" || k == "scale") {
            // The shape check has made sure of a dot followed by x, y or z, so neither the split
            // nor the axis letter needs testing here.
            size_t dot = c[1].rfind('.');
            GameObject* o = Resolve(c[1].substr(0, dot));
            Vec3 v = k == "rot" ? o->transform().localEulerAngles() : o->transform().localScale();
            char axis = c[1][dot + 1];
            float got = axis == 'x' ? v.x : axis == 'y' ? v.y : v.z, want = 0;
            ParseFloat(c[3], want);
            // Angles compare round the circle: -30 is 330.
            float off = got - want;
            // Brings the difference into -180 to 180. A reading of 330 against a wanted -30
            // differs by 360, which becomes 0 and passes.
            if (k == "rot") off = std::remainder(off, 360.0f);
            bool near = std::fabs(off) <= kNear;
            Check ch;
            ch.pass = c[2] == "!=" ? !near : near;
            ch.expected = (c[2] == "!=" ? "not " : "") + Number(want);
            ch.got = Number(got);
            return ch;
        }
        if (k == "state") {
            auto [sel, layerName] = SplitLayer(c[1]);
            GameObject* o = Resolve(sel);
            auto* animator = o->GetComponent<Animator>();
            if (!animator || !animator->def) throw Failure{"\"" + sel + "\" has no animator"};
            // Without a layer the first one is meant. A number is taken as an index, anything else
            // is looked up by name, and -1 marks a name that was not found so that the range test
            // below reports it.
            int layer = 0;
            if (!layerName.empty() && !ParseInt(layerName, layer)) {
                layer = -1;
                for (size_t i = 0; i < animator->def->layers.size(); ++i)
                    if (animator->def->layers[i].name == layerName) layer = static_cast<int>(i);
            }
            if (layer < 0 || layer >= static_cast<int>(animator->LayerCount())) {
                std::set<std::string> names;
                for (auto& l : animator->def->layers) names.insert(l.name);
                throw Failure{"the animator of \"" + sel + "\" has no layer \"" + layerName + "\" (layers: " + Similar(layerName, names) + ")"};
            }
            return Compare(c[2], c[3], animator->CurrentStateName(layer));
        }
        if (k == "exists") return Bool(c[2], c[3], Exists(c[1]));
        // ads: every request the facade recorded since the script began ("ad" events; "shown" when it was).
        int asked = 0, shown = 0;
        for (auto& e : EventLog::Get().events()) {
            if (e.value("type", "") != "ad" || e.value("kind", "") != c[1]) continue;
            ++asked;
            // An event without a true "shown" value still counts as asked, but not as shown.
            if (e.contains("shown") && e["shown"].is_boolean() && e["shown"].get<bool>()) ++shown;
        }
        return Compare(c[3], c[4], std::to_string(c[2] == "asked" ? asked : shown));
    }

    // "SEL#LAYER": the last '#' names a layer, except in "@Type#N", where it numbers the match.
    static std::pair<std::string, std::string> SplitLayer(const std::string& sel) {
        // "Hero#Arms" gives Hero and Arms, while "@Hero#2" stays whole because its number picks
        // the match. "@Hero#2#Arms" splits at the last hash: what comes before it already holds a
        // hash, so the number has been used.
        size_t hash = sel.rfind('#');
        if (hash == std::string::npos || hash == 0) return {sel, ""};
        std::string before = sel.substr(0, hash);
        if (before[0] == '@' && before.find_first_of("#./") == std::string::npos) return {sel, ""};
        return {before, sel.substr(hash + 1)};
    }

    // Whether the selector finds an object, active or not. A misspelt type is still an error.
    bool Exists(const std::string& sel) {
        // This type test stands outside the try on purpose: inside it, a misspelt type would read
        // as "does not exist" and `exists @Typo == false` would pass. For "@Door/Knob" the slash
        // is at 5, so the four characters "Door" are looked up.
        if (sel[0] == '@' || sel[0] == '>') {
            std::string head = sel.substr(1, sel.find('/') == std::string::npos ? std::string::npos : sel.find('/') - 1);
            if (sel[0] == '@') TypeNamed(ParseTypeSel(head).type);
            else TypeNamed(head.substr(0, head.find('.')));
        }
        // Any other failure to resolve counts as absent, including a field that points at nothing
        // or a match number that is too high.
        try {
            Resolve(sel);
            return true;
        } catch (const Failure&) {
            return false;
        }
    }

    // ---- what the ads facade was asked for ----
    // `ads-asked KIND == N` counts the facade's requests of a kind (banner, interstitial, video) since
    // the run began, `ads-shown KIND == N` those that put an ad on screen.

    static bool IsAdsCondition(const std::string& k) { return k == "ads-asked" || k == "ads-shown"; }

    static void CheckAdsShape(const std::vector<std::string>& c) {
        int n;
        if (c.size() != 4 || (c[1] != "banner" && c[1] != "interstitial" && c[1] != "video") || !IsEq(c[2]) ||
            !ParseInt(c[3], n))
            throw Failure{"write " + c[0] + " banner|interstitial|video == N"};
    }

    Check EvaluateAds(const std::vector<std::string>& c) const {
        int n = 0;
        for (auto& e : EventLog::Get().events())
            if (e.value("type", "") == "ad" && e.value("kind", "") == c[1] && (c[0] == "ads-asked" || e.value("shown", false))) ++n;
        return Compare(c[2], c[3], std::to_string(n));
    }

    // Searches from the window's start to the end of the log as it is now, so `until sound`
    // notices a clip that plays while it waits.
    bool SoundPlayed(const std::string& name) {
        auto& ev = EventLog::Get().events();
        for (size_t i = soundFrom; i < ev.size(); ++i)
            if (ev[i].value("type", "") == "sound" && ev[i].value("clip", "") == name) return true;
        return false;
    }

    // Keeps a failed lookup as a value instead of letting it end the line. `until` needs that: an
    // object that does not exist yet may appear some frames later.
    Check Evaluate(const std::vector<std::string>& c) {
        try {
            return EvaluateOrThrow(c);
        } catch (const Failure& f) {
            Check ch;
            ch.error = f.message;
            return ch;
        }
    }

    Check EvaluateOrThrow(const std::vector<std::string>& c) {
        // Words are indexed freely from here on, since CheckShape has already settled their number
        // and operators.
        const std::string& k = c[0];
        if (IsAdsCondition(k)) return EvaluateAds(c);
        if (k == "sound" || k == "no-sound") {
            bool played = SoundPlayed(c[1]);
            Check ch;
            // Passes when the wish and the fact agree: `sound` with a clip that played, or
            // `no-sound` with one that did not.
            ch.pass = (k == "sound") == played;
            ch.expected = k == "sound" ? c[1] + " played" : c[1] + " not played";
            ch.got = played ? "played" : "not played";
            return ch;
        }
        if (k == "pref") {
            bool has = Prefs::HasKey(c[1]);
            // A key that is not stored reads as the text "missing" and not as 0. So `pref coins ==
            // 0` fails until the key is written, and `pref coins != 3` passes.
            std::string got = has ? std::to_string(Prefs::GetInt(c[1])) : "missing";
            if (c[2] == "missing") return Compare("==", "missing", got);
            return Compare(c[2], c[3], got);
        }
        if (k == "errors") {
            int n;
            if (!ParseInt(c[2], n)) throw Failure{"write errors == N"};
            return Compare(c[1], c[2], std::to_string(ErrorCount() - errorsAtStart));
        }
        if (k == "url") {
            std::string pattern = Unquote(Join(c, 2, c.size()));
            Check ch;
            ch.expected = "a URL containing \"" + pattern + "\"";
            ch.got = urls.empty() ? "no URL opened" : "\"" + urls.back() + "\"";
            // Any address opened during the run may match, not just the latest; the message shows
            // the latest because it is most likely the one in question.
            for (auto& u : urls)
                if (u.find(pattern) != std::string::npos) ch.pass = true;
            return ch;
        }
        if (k == "pos" || k == "lpos" || k == "alpha") {
            float want;
            ParseFloat(c[3], want);
            float got = 0;
            if (k == "alpha") {
                GameObject* o = Resolve(c[1]);
                // The first of sprite, canvas group and text that the object has decides; a label
                // that also carries a canvas group reports the group's alpha.
                if (auto* s = o->GetComponent<SpriteRenderer>()) got = s->color.a;
                else if (auto* g = o->GetComponent<CanvasGroup>()) got = g->alpha;
                else if (auto* t = o->GetComponent<TextLabel>()) got = t->color.a;
                else throw Failure{"\"" + c[1] + "\" has no sprite, canvas group or text"};
            } else {
                size_t dot = c[1].rfind('.');
                GameObject* o = Resolve(c[1].substr(0, dot));
                Vec3 p = k == "pos" ? o->transform().position() : o->transform().localPosition();
                char axis = c[1][dot + 1];
                got = axis == 'x' ? p.x : axis == 'y' ? p.y : p.z;
            }
            Check ch;
            bool near = std::fabs(got - want) <= kNear;
            ch.pass = c[2] == "!=" ? !near : near;
            ch.expected = (c[2] == "!=" ? "not " : "") + Number(want);
            ch.got = Number(got);
            return ch;
        }
        if (k == "active") {
            GameObject* o = Resolve(c[1]);
            return Bool(c[2], c[3], o->activeInHierarchy());
        }
        if (k == "drawn") {
            GameObject* o = Resolve(c[1]);
            if (!o->GetComponent<SpriteRenderer>()) throw Failure{"\"" + c[1] + "\" has no sprite"};
            RenderBackend* r = engine.render();
            SpriteReady ready;
            if (r) {
                // Simulated frames outrun the raster workers; what they are making lands first, as
                // before a screenshot, so a run reads the same whatever the machine's speed.
                r->FinishSprites();
                ready = [r](const std::string& file) { return r->HasSprite(file); };
            }
            return Bool(c[2], c[3], SpriteDrawn(o, engine.worldCamera(), engine.uiCamera(), ready));
        }
        if (k == "enabled") {
            // The last dot separates the component type, so the selector in front of it can
            // contain dots of its own.
            size_t dot = c[1].rfind('.');
            GameObject* o = Resolve(c[1].substr(0, dot));
            std::string typeName = c[1].substr(dot + 1);
            Component* comp = ComponentOf(o, TypeNamed(typeName));
            if (!comp) throw Failure{"\"" + c[1].substr(0, dot) + "\" has no " + typeName};
            return Bool(c[2], c[3], comp->enabled());
        }
        if (k == "text") {
            GameObject* o = Resolve(c[1]);
            auto* t = o->GetComponent<TextLabel>();
            // Many objects keep their label on a child, so one below is taken when the object has
            // none itself.
            if (!t) t = o->GetComponentInChildren<TextLabel>(true);
            if (!t) throw Failure{"\"" + c[1] + "\" has no text"};
            Check ch = Compare(c[2], Unquote(Join(c, 3, c.size())), t->text);
            ch.expected = "\"" + ch.expected + "\"";
            ch.got = "\"" + ch.got + "\"";
            return ch;
        }
        if (k == "sprite") {
            GameObject* o = Resolve(c[1]);
            auto* s = o->GetComponent<SpriteRenderer>();
            if (!s) throw Failure{"\"" + c[1] + "\" has no sprite"};
            return Compare(c[2], Unquote(c[3]), s->sprite);
        }
        if (IsExtraReader(k)) return EvaluateExtraReader(c);
        // A probe the game registered: door, room, items, selected, ...
        const Probes::Reader* r = Probes::GetReader(k);
        if (!r) throw Failure{"no probe \"" + k + "\" is registered (the game registers door, room, items, selected)"};
        // The probe's answer is compared with white space ignored, so `items == key, lamp` matches
        // an answer of "key,lamp".
        return Compare(c[1], Unquote(Join(c, 2, c.size())), (*r)(), true);
    }

    // Called before a sound check is evaluated. The first of a row of sound checks opens a window
    // where the last row ended; those right after it share that window, so several sounds of one
    // action can be checked in any order. If a check ends with 15 events logged and a tap follows,
    // the next check searches from index 15, and a sound heard earlier does not satisfy it.
    void SoundWindow(const std::vector<std::string>& cond) {
        bool isSound = !cond.empty() && (cond[0] == "sound" || cond[0] == "no-sound");
        if (isSound && !lastWasSoundCheck) soundFrom = soundTo;
    }
    // Called once the check is over. For `until` that is after the waiting, so the frames it
    // waited through belong to its own window and not to the next.
    void AfterCheck(const std::vector<std::string>& cond) {
        bool isSound = !cond.empty() && (cond[0] == "sound" || cond[0] == "no-sound");
        if (isSound) soundTo = EventLog::Get().events().size();
    }

    // ---- commands ----

    // Syntax only; selectors and values are looked at when the line runs.
    static void Validate(const Line& l) {
        const auto& w = l.words;
        const std::string& cmd = w[0];
        // The counts include the command word itself, so need(4, 5, ...) means three arguments and
        // an optional fourth.
        auto need = [&](size_t lo, size_t hi, const char* form) {
            if (w.size() < lo || w.size() > hi) throw Failure{std::string("write ") + form};
        };
        // For durations and other amounts that cannot be negative. A missing argument passes
        // without a word, since it may be optional; `need` runs first and has already refused a
        // line that is too short.
        auto number = [&](size_t i) {
            float v;
            if (i < w.size() && !ParseFloat(w[i], v)) throw Failure{"expected a number, got \"" + w[i] + "\""};
            if (i < w.size() && v < 0) throw Failure{"expected a number of 0 or more, got \"" + w[i] + "\""};
            if (i < w.size() && v > kMaxSeconds) throw Failure{"expected at most " + std::to_string(kMaxSeconds) + " seconds, got \"" + w[i] + "\""};
        };
        auto signedNumber = [&](size_t i) {
            float v;
            if (i < w.size() && !ParseFloat(w[i], v)) throw Failure{"expected a number, got \"" + w[i] + "\""};
        };
        if (cmd == "start") return need(1, 1, cmd.c_str());
        if (cmd == "shake") return need(1, 2, "shake [G]"), number(1);
        if (cmd == "lang") return need(2, 2, "lang CODE");
        if (cmd == "pref") {
            int v;
            if (w.size() != 4 || w[2] != "=" || !ParseInt(w[3], v)) throw Failure{"write pref KEY = N (N a whole number that fits 32 bits)"};
            return;
        }
        if (cmd == "wait") return need(2, 2, "wait SECONDS"), number(1);
        if (cmd == "frames") {
            int n;
            if (w.size() != 2 || !ParseInt(w[1], n) || n < 0) throw Failure{"write frames N (a whole number from 0 to 2147483647)"};
            return;
        }
        if (cmd == "tap" || cmd == "press" || cmd == "release") return need(2, 2, "tap SEL");
        if (cmd == "item") return need(2, 2, "item NAME");
        if (cmd == "type") return need(2, 2, "type TEXT");
        if (cmd == "hold" || cmd == "rub") return need(3, 3, "hold SEL SECONDS"), number(2);
        if (cmd == "move") return need(4, 5, "move SEL DX DY [SECONDS]"), signedNumber(2), signedNumber(3), number(4);
        if (cmd == "drag") return need(4, 5, "drag SEL DX DY [SECONDS]"), signedNumber(2), signedNumber(3), number(4);
        if (cmd == "drag-to") return need(3, 4, "drag-to SEL SEL2 [SECONDS]"), number(3);
        if (cmd == "turn") return need(3, 4, "turn SEL DEGREES [SECONDS]"), signedNumber(2), number(3);
        if (cmd == "swipe") {
            need(3, 3, "swipe SEL left|right|up|down");
            if (w[2] != "left" && w[2] != "right" && w[2] != "up" && w[2] != "down")
                throw Failure{"expected left, right, up or down, got \"" + w[2] + "\""};
            return;
        }
        if (cmd == "tilt") return need(4, 5, "tilt X Y Z [SECONDS]"), signedNumber(1), signedNumber(2), signedNumber(3), number(4);
        if (cmd == "key") {
            if (w.size() != 2 || w[1] != "back") throw Failure{"write key back"};
            return;
        }
        if (cmd == "notify") {
            // Taken from the raw line, because Words would break the JSON apart at its spaces. The
            // first "notify" is the command itself, so the payload starts six characters after it.
            // Execute cuts the payload out in the same way.
            std::string json = Trim(l.text.substr(l.text.find("notify") + 6));
            if (!nlohmann::json::accept(json)) throw Failure{"expected a JSON object, got " + (json.empty() ? "nothing" : json)};
            return;
        }
        if (cmd == "ads") {
            need(3, 3, "ads interstitial|video|banner ready|none");
            if (w[1] != "interstitial" && w[1] != "video" && w[1] != "banner")
                throw Failure{"expected interstitial, video or banner, got \"" + w[1] + "\""};
            if (w[2] != "ready" && w[2] != "none") throw Failure{"expected ready or none, got \"" + w[2] + "\""};
            return;
        }
        if (cmd == "net") {
            need(2, 2, "net up|down");
            if (w[1] != "up" && w[1] != "down") throw Failure{"expected up or down, got \"" + w[1] + "\""};
            return;
        }
        if (cmd == "screenshot") {
            need(2, 2, "screenshot NAME");
            // No path separator is among the characters, so the picture always lands directly in
            // the output folder.
            if (w[1].find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") != std::string::npos)
                throw Failure{"a screenshot name uses letters, digits, '_', '-' and '.' only"};
            return;
        }
        if (cmd == "expect") return CheckShape({w.begin() + 1, w.end()});
        if (cmd == "until") {
            if (w.size() < 3) throw Failure{"write until COND SECONDS"};
            float s;
            if (!ParseFloat(w.back(), s) || s < 0) throw Failure{"until needs the seconds to wait last, got \"" + w.back() + "\""};
            if (s > kMaxSeconds) throw Failure{"expected at most " + std::to_string(kMaxSeconds) + " seconds, got \"" + w.back() + "\""};
            // Leaves out the command in front and the seconds at the end; what remains has the
            // same shape as after `expect`.
            return CheckShape({w.begin() + 1, w.end() - 1});
        }
        throw Failure{"unknown command (known: start, lang, pref, wait, frames, tap, press, release, hold, drag, drag-to, "
                      "swipe, rub, tilt, shake, type, key, item, notify, ads, net, screenshot, expect, until)"};
    }

    void NeedStarted(const std::string& cmd) {
        if (!started) throw Failure{cmd + " needs the game running (add start before it)"};
    }

    void Execute(const Line& l) {
        const auto& w = l.words;
        const std::string& cmd = w[0];
        // Reads an optional number or gives the default. Validate has already accepted the text,
        // so the parse result need not be looked at.
        auto num = [&](size_t i, float def) {
            float v = def;
            if (i < w.size()) ParseFloat(w[i], v);
            return v;
        };
        if (cmd == "lang") {
            if (started) throw Failure{"lang must come before start"};
            SetLanguageOverride(w[1]);
        } else if (cmd == "pref") {
            if (started) throw Failure{"pref must come before start"};
            int v = 0;
            ParseInt(w[3], v);
            Prefs::SetInt(w[1], v);
            Prefs::Save();
        } else if (cmd == "start") {
            if (started) throw Failure{"the game is already started"};
            if (!owner.onStart) throw Failure{"nothing to start (no start function)"};
            // `started` is set after this call, so a start that throws leaves the game marked as
            // not running. The Step that follows gives the new scene its first frame before the
            // next line looks for objects.
            owner.onStart(engine);
            started = true;
            Step();
        } else if (cmd == "wait") {
            Steps(FramesFor(num(1, 0)));
        } else if (cmd == "frames") {
            int n = 0;
            ParseInt(w[1], n);
            Steps(n);
        } else if (cmd == "tap") {
            NeedStarted(cmd);
            Tap(TouchPoint(Resolve(w[1]), w[1]));
        } else if (cmd == "item") {
            NeedStarted(cmd);
            // Searches below the inventory alone, so a pickup of the same name still lying in the
            // room is not tapped by mistake.
            GameObject* inv = engine.scene().FindWithTag("Inventory");
            if (!inv) throw Failure{"no active object is tagged \"Inventory\""};
            std::vector<GameObject*> hits;
            std::set<std::string> names;
            Walk(inv, [&](GameObject* o) {
                if (o == inv) return;
                names.insert(o->name());
                if (o->name() == w[1]) hits.push_back(o);
            });
            if (hits.empty()) throw Failure{"no \"" + w[1] + "\" in the inventory (there: " + Similar(w[1], names) + ")"};
            Tap(TouchPoint(Ordered(hits).front(), w[1]));
        } else if (cmd == "press") {
            NeedStarted(cmd);
            Vec2 p = TouchPoint(Resolve(w[1]), w[1]);
            int id = FreeFinger();
            // Recorded before the frame runs: should Step throw, RunText still finds this finger
            // in the list and lifts it.
            held.push_back({id, p});
            SetTouch(id, p, true);
            Step();
        } else if (cmd == "release") {
            NeedStarted(cmd);
            if (held.empty()) throw Failure{"no finger is down (press something first)"};
            // A copy, because the entry is popped before its values are used. The finger pressed
            // last is the one released, and it is lifted over the object named here, which may
            // differ from the pressed one: `press A` then `release B` drops onto B.
            Finger f = held.back();
            GameObject* o = Resolve(w[1]);
            // An object that hid itself while pressed is let go where the finger is.
            Vec2 p = o->activeInHierarchy() ? TouchPoint(o, w[1]) : f.at;
            held.pop_back();
            SetTouch(f.id, p, false);
            Step();
        } else if (cmd == "move") {
            // The finger left down by the last `press` moves on, still down (another can tap meanwhile).
            NeedStarted(cmd);
            if (held.empty()) throw Failure{"no finger is down (press something first)"};
            Finger& f = held.back();
            // The selector does not say where the finger goes; it supplies the scale that turns
            // world units into pixels. The finger moves on from where it was left.
            Vec2 from = f.at, to = from + ScreenDelta(Resolve(w[1]), num(2, 0), num(3, 0));
            int n = std::max(1, FramesFor(num(4, kDragSeconds)));
            for (int i = 1; i <= n; ++i) {
                // `f` refers to the entry in the list, so the stored place follows the finger. A
                // later `move`, or a `release` on an object that has hidden itself, starts from
                // there.
                f.at = from + (to - from) * (static_cast<float>(i) / n);
                SetTouch(f.id, f.at, true);
                Step();
            }
        } else if (cmd == "hold") {
            NeedStarted(cmd);
            Vec2 p = TouchPoint(Resolve(w[1]), w[1]);
            int id = FreeFinger();
            SetTouch(id, p, true);
            // The finger is down for at least one frame, or the game would never see the press.
            // One second is 60 frames.
            Steps(std::max(1, FramesFor(num(2, 0))));
            SetTouch(id, p, false);
            Step();
        } else if (cmd == "drag") {
            NeedStarted(cmd);
            GameObject* o = Resolve(w[1]);
            Vec2 from = TouchPoint(o, w[1]);
            // Both ends are worked out before the finger goes down, so the path does not chase an
            // object that moves along with the drag.
            Drag(from, from + ScreenDelta(o, num(2, 0), num(3, 0)), num(4, kDragSeconds));
        } else if (cmd == "drag-to") {
            NeedStarted(cmd);
            GameObject* o = Resolve(w[1]);
            Vec2 from = TouchPoint(o, w[1]);
            // Aims at the target's centre even when something covers it, unlike the start, which
            // looks for a part of the object that can be hit.
            Vec2 to = ScreenPoint(Resolve(w[2]), w[2]);
            Drag(from, to, num(3, kDragSeconds));
        } else if (cmd == "turn") {
            // The finger goes down just below the object's centre and circles it, counter-clockwise
            // for positive degrees (screen y points down, hence the minus).
            NeedStarted(cmd);
            GameObject* o = Resolve(w[1]);
            Vec2 c = ScreenPoint(o, w[1]);
            float r = ScreenDelta(o, kTurnUnits, 0).x;
            // At -90 degrees the cosine is 0 and the negated sine is +1, so the finger starts r
            // pixels below the centre. A sweep of 90 ends at angle 0, to the right of it, which is
            // counter-clockwise on the screen.
            float from = -kPi / 2, sweep = num(2, 0) * kPi / 180;
            auto at = [&](float a) { return c + Vec2{r * std::cos(a), -r * std::sin(a)}; };
            Gesture(at(from), num(3, kDragSeconds), [&](float t) { return at(from + sweep * t); });
        } else if (cmd == "swipe") {
            NeedStarted(cmd);
            GameObject* o = Resolve(w[1]);
            Vec2 from = TouchPoint(o, w[1]);
            // Directions are in world units with y up; ScreenDelta turns "up" into a smaller
            // screen y.
            float dx = w[2] == "left" ? -kSwipeUnits : w[2] == "right" ? kSwipeUnits : 0;
            float dy = w[2] == "down" ? -kSwipeUnits : w[2] == "up" ? kSwipeUnits : 0;
            Drag(from, from + ScreenDelta(o, dx, dy), kSwipeSeconds);
        } else if (cmd == "rub") {
            NeedStarted(cmd);
            GameObject* o = Resolve(w[1]);
            Vec2 from = TouchPoint(o, w[1]);
            float seconds = num(2, 0);
            // At least a drag threshold's worth of pixels, so small test screens still rub.
            float amp = std::max(ScreenDelta(o, kRubUnits, 0).x, kRubMinPixels);
            // Swings sideways kRubHertz times a second whatever the length: t runs from 0 to 1, so
            // over 2 seconds the sine makes six full swings. At 100 pixels a unit the reach is 15
            // pixels, while at 50 it would be 7.5 and is raised to 10.
            Gesture(from, seconds, [&](float t) {
                return from + Vec2{amp * std::sin(2 * kPi * kRubHertz * seconds * t), 0};
            });
        } else if (cmd == "tilt") {
            // Held for the whole time, then dropped, followed by one more frame in which the game
            // runs without the override.
            Input::Get().OverrideAcceleration(true, {num(1, 0), num(2, 0), num(3, -1)});
            Steps(std::max(1, FramesFor(num(4, kTiltSeconds))));
            Input::Get().OverrideAcceleration(false);
            Step();
        } else if (cmd == "shake") {
            if (w.size() > 1) {
                // A jolt of exactly G (in g) along gravity for one frame, not the shake key's.
                Input::Get().OverrideAcceleration(true, {0, 0, -num(1, 0)});
                Step();
                Input::Get().OverrideAcceleration(false);
            } else {
                engine.injected().shake = true;
                Step();
            }
        } else if (cmd == "key") {
            engine.injected().back = true;
            Step();
        } else if (cmd == "type") {
            NeedStarted(cmd);
            std::string text = TextOf(w[1]);
            const Probes::Finder* find = Probes::GetFinder("keypad-key");
            if (!find) throw Failure{"no \"keypad-key\" finder is registered"};
            for (char ch : text) {
                // Looked up again for each character, since a tap may change the keypad. A tap
                // takes three frames, so typing "123" takes nine.
                GameObject* key = (*find)(std::string(1, ch));
                if (!key) throw Failure{"no keypad key for '" + std::string(1, ch) + "' (typing \"" + text + "\")"};
                Tap(TouchPoint(key, std::string("key '") + ch + "'"));
            }
        } else if (cmd == "notify") {
            std::string json = Trim(l.text.substr(l.text.find("notify") + 6));
            // The test scene listens itself; the game hears it through its push service.
            if (ScriptHooks::onNotify) ScriptHooks::onNotify(json);
            else PushService::Get().Open(json);
        } else if (cmd == "ads") {
            if (!ScriptHooks::onAdsReadiness) throw Failure{"the game set no ads readiness hook"};
            ScriptHooks::onAdsReadiness(w[1], w[2] == "ready");
        } else if (cmd == "net") {
            SetNetwork(w[1] == "up");
        } else if (cmd == "screenshot") {
            if (outDir.empty()) throw Failure{"screenshots need an output folder (--out DIR)"};
            RenderBackend* r = engine.render();
            if (!r) throw Failure{"no render back end"};
            // The picture is drawn without a Step, so taking one moves neither the game nor the
            // frame count.
            r->FinishSprites();
            engine.Draw();
            std::string path = (fs::path(outDir) / (w[1] + ".png")).string();
            std::string why;
            if (!r->SavePng(path, &why)) throw Failure{"could not write " + path + ": " + why};
        } else if (cmd == "expect") {
            std::vector<std::string> cond(w.begin() + 1, w.end());
            // The window is moved before the check and closed after it but ahead of the throws, so
            // the marks are kept up whichever way the check ends.
            SoundWindow(cond);
            Check ch = Evaluate(cond);
            AfterCheck(cond);
            if (!ch.error.empty()) throw Failure{ch.error};
            if (!ch.pass) throw Failure{"expected " + ch.expected + ", got " + ch.got};
        } else if (cmd == "until") {
            std::vector<std::string> cond(w.begin() + 1, w.end() - 1);
            float seconds = num(w.size() - 1, 0);
            SoundWindow(cond);
            // Evaluated once before any frame, so a condition that already holds costs no time,
            // and 0 seconds means "now". With n frames allowed it is evaluated at most n + 1
            // times.
            Check ch = Evaluate(cond);
            for (int i = 0, n = FramesFor(seconds); !ch.pass && i < n; ++i) {
                Step();
                ch = Evaluate(cond);
            }
            AfterCheck(cond);
            // A lookup error counts only if it is still there when time runs out; before that the
            // missing object was merely being waited for.
            if (!ch.pass && !ch.error.empty()) throw Failure{ch.error + " after " + Number(seconds) + " s"};
            if (!ch.pass) throw Failure{"expected " + ch.expected + " within " + Number(seconds) + " s, got " + ch.got};
        }
        // Any other command resets this, and the next sound check then starts a new window.
        lastWasSoundCheck = (cmd == "expect" || cmd == "until") && w.size() > 1 && (w[1] == "sound" || w[1] == "no-sound");
    }

    void WriteEvents() {
        // Without an output folder the events serve the script's own checks and are not written
        // out.
        if (outDir.empty()) return;
        std::ofstream out(fs::path(outDir) / "events.jsonl", std::ios::binary | std::ios::trunc);
        // A log line may quote a file name that is not UTF-8; it must not cost the whole log.
        for (auto& e : EventLog::Get().events()) out << e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
};

// Impl keeps a reference to the driver and reads onStart and stepFrame when it needs them, so they
// can be set after construction.
ScriptDriver::ScriptDriver(Engine& engine) : impl_(std::make_unique<Impl>(engine, *this)) {}
// Defined here, where Impl is a complete type, as std::unique_ptr needs in order to delete it.
ScriptDriver::~ScriptDriver() = default;

ScriptResult ScriptDriver::Run(const std::string& file, const std::string& outDir) {
    // A script that cannot be read gives a failed result in the usual form, with "open" standing
    // in for the command, so callers report it like any failing line.
    auto refuse = [&](const std::string& why) {
        ScriptResult r;
        r.ok = false;
        r.file = file;
        r.command = "open";
        r.message = why;
        return r;
    };
    fileio::ReadResult read = fileio::ReadFile(file, {.maxBytes = kMaxScriptBytes});
    if (read.status == fileio::ReadStatus::TooLarge)
        return refuse("cannot read the script (larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB)");
    if (!read.ok()) return refuse("cannot read the script (" + read.why + ")");
    const std::string& text = read.bytes;
    return RunText(text, file, outDir);
}

namespace {

// Reads every line and checks its syntax; false (and `result` says where) at the first bad one.
bool ParseScript(const std::string& text, std::vector<Line>& lines, ScriptResult& result) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // Numbers count each line of the text, blank ones and comments included, so they match
        // what an editor shows. Trimming also removes the \r of a file with Windows line ends.
        Line l{number, Trim(StripComment(raw)), {}};
        if (l.text.empty()) continue;
        l.words = Words(l.text);
        try {
            // Tested after the comment is cut, so odd bytes inside a comment do no harm.
            if (!IsUtf8(l.text)) throw Failure{"the line is not UTF-8 text"};
            ScriptDriver::Impl::Validate(l);
        } catch (const Failure& f) {
            result.ok = false;
            result.line = number;
            result.command = l.text;
            result.message = f.message;
            return false;
        }
        lines.push_back(std::move(l));
    }
    return true;
}

}  // namespace

// Checks the syntax without touching the engine. A misspelt object or type name goes unnoticed
// here, as names are looked up only when a line runs.
ScriptResult ScriptDriver::CheckText(const std::string& text, const std::string& name) {
    ScriptResult result;
    result.file = name;
    std::vector<Line> lines;
    ParseScript(text, lines, result);
    return result;
}

ScriptResult ScriptDriver::RunText(const std::string& text, const std::string& name, const std::string& outDir) {
    ScriptResult result;
    result.file = name;
    Impl& d = *impl_;
    d.outDir = outDir;

    std::vector<Line> lines;
    // Returns before anything has been changed: a typo in the last line costs no run, creates no
    // folder and leaves the event log as it was.
    if (!ParseScript(text, lines, result)) return result;

    if (!outDir.empty()) {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (ec) {
            result.ok = false;
            result.command = "--out";
            result.message = "cannot create " + outDir + ": " + ec.message();
            return result;
        }
    }

    // The language and the URL handler are shared with whoever uses the engine next, so both are
    // remembered here and put back at the end.
    std::string langBefore = LanguageOverride();
    auto urlBefore = d.engine.onOpenUrl;
    // For the length of the run addresses are noted instead of being passed to the earlier
    // handler.
    d.engine.onOpenUrl = [&d](const std::string& url) { d.urls.push_back(url); };
    EventLog& log = EventLog::Get();
    // The ad counts and sound checks read this log, so events from before the run must not be in
    // it.
    log.Clear();
    log.SetRecording(true);
    // Log lines go into the event log as well, where they stand in order between the script lines
    // that caused them.
    SetLogSink([](LogLevel level, const std::string& text) {
        EventLog::Get().Record("log", {{"level", LevelName(level)}, {"text", text}});
    });
    d.errorsAtStart = ErrorCount();

    for (const Line& l : lines) {
        // Recorded before the line runs, so the events it causes follow it in the log.
        log.Record("script", {{"line", l.number}, {"cmd", l.text}});
        try {
            d.Execute(l);
        } catch (const Failure& f) {
            result.ok = false;
            result.line = l.number;
            result.command = l.text;
            result.message = f.message;
            break;
        } catch (const std::exception& e) {
            // An exception from game code is charged to the line being run and ends the script
            // like a failed check, so the clean-up below still happens.
            result.ok = false;
            result.line = l.number;
            result.command = l.text;
            result.message = std::string("the game threw: ") + e.what();
            break;
        }
    }
    // Fingers left down by the script come up, so the engine is not left mid-press.
    for (auto& f : d.held) d.SetTouch(f.id, f.at, false);
    // Emptied so that a later run on this driver does not begin with fingers it never pressed. No
    // frame is stepped here; the lifted touches wait for the engine's next one.
    d.held.clear();
    Input::Get().OverrideAcceleration(false);

    // Has to come before WriteEvents for the reason of the failure to be in the file, and before
    // recording is switched off.
    if (!result.ok) log.Record("failure", {{"line", result.line}, {"message", result.message}});
    d.WriteEvents();
    SetLogSink(nullptr);
    log.SetRecording(false);
    d.engine.onOpenUrl = urlBefore;
    SetLanguageOverride(langBefore);
    result.frames = d.frames;
    return result;
}

}  // namespace lumi
