#pragma once
// The play-script driver: runs a .play script against an Engine in this process, feeding touches
// through the engine's injected input (the same path as a finger), and checking conditions.
//
// Commands, one a line, `#` starts a comment at the line start or after a space:
//   lang CODE | pref KEY = N        before start
//   start                           calls onStart (the game's setup, or a test scene)
//   wait SECONDS | frames N
//   tap SEL | press SEL | release SEL | hold SEL SECONDS
//   drag SEL DX DY [SECONDS=0.4] | drag-to SEL SEL2 [SECONDS=0.4] | swipe SEL left|right|up|down
//   turn SEL DEGREES [SECONDS=0.4]  circles the object from below it, counter-clockwise when positive
//   move SEL DX DY [SECONDS=0.4]    the finger of the last `press` moves by (DX, DY) on SEL's plane
//   rub SEL SECONDS | tilt X Y Z [SECONDS=0.5] | shake [G] | key back
//   type TEXT                       TEXT may be a field, e.g. @Keypad.validValue
//   item NAME                       the object NAME below the object tagged "Inventory"
//   notify JSON | ads interstitial|video|banner ready|none   (scripts start with no interstitial ready)
//   net up|down                     the help store's probe reaches a loopback site, or is refused
//   screenshot NAME                 OUT/NAME.png
//   expect COND | until COND SECONDS
// Conditions:
//   pref KEY == N | pref KEY missing | errors == N
//   READER == VALUE                 any Probes reader: door, room, items ([A, B]), selected, ...
//   active SEL == true|false | enabled SEL.Type == true|false
//   drawn SEL == true|false         its sprite shows: active, its drawing rasterised (rasters under way
//                                   land first), some alpha, on screen (a name only set is not drawn)
//   text SEL == "..." | sprite SEL == NAME
//   pos SEL.x|y|z ≈ V | lpos SEL.x|y|z ≈ V | alpha SEL ≈ V      (≈ or ~=, within 0.01)
//   rot SEL.x|y|z ≈ DEGREES         local Euler angle, round the circle (-30 ≈ 330)
//   scale SEL.x|y|z ≈ V             local scale
//   state SEL == NAME | state SEL#LAYER == NAME    the animator's current state on a layer (index
//                                   or name, default 0); for @Type#N write @Type#N#LAYER
//   exists SEL == true|false        whether the selector finds anything, active or not
//   ads interstitial|banner|video asked|shown == N    the ads facade's requests since the start
//   sound NAME | no-sound NAME      since the previous sound check (checks on consecutive lines
//                                   share one window, so several sounds of one action can be listed)
//   url ~ TEXT                      a URL opened so far contains TEXT
//   ads-asked KIND == N | ads-shown KIND == N   requests of the ads facade (banner, interstitial,
//                                   video) since the run began, and those that showed an ad
// `!=` works wherever `==` does.
// Selectors:
//   Name                            the active room first (Probes finder "active-room"), then the
//                                   object tagged or named "UI", then the whole scene; active
//                                   objects before inactive ones
//   A/B                             a path below a named object
//   @Type | @Type#N                 the N-th object (1-based, tree order, active first) with a Type
//   @Type.field | @Type.field[K]    the object a reference field points at (K: 0-based element)
//   >Type.Method                    the object whose clickable item calls Type.Method
//   any of them + /child/path
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace lumi {

struct ScriptResult {
    bool ok = true;
    std::string file;
    int line = 0;
    std::string command;
    std::string message;  // "expected X, got Y"
    long frames = 0;      // frames the script ran
    // "FILE:LINE: COMMAND: MESSAGE", or "" when ok.
    std::string Text() const;
};

class ScriptDriver {
public:
    explicit ScriptDriver(Engine& engine);
    ~ScriptDriver();

    // What `start` does. The app registers the game's types and calls its setup here.
    std::function<void(Engine&)> onStart;
    // One simulated frame; the default is engine.Frame(Time::kFixedStep). A window run paces it.
    std::function<void(Engine&)> stepFrame;

    ScriptResult Run(const std::string& file, const std::string& outDir);
    // Runs script text; `name` is the file name used in messages.
    ScriptResult RunText(const std::string& text, const std::string& name, const std::string& outDir);
    // Reads and checks every line of a script without running any (what a run does first).
    static ScriptResult CheckText(const std::string& text, const std::string& name);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumi
