#pragma once
// Window input bookkeeping kept free of SDL so the rules (what a frame's touch list holds, what the
// arrow keys mean as a tilt) can be checked without a display.
#include <vector>

#include "engine/platform/platform.h"

namespace lumi {

// Tracks pointers between frames: a frame reports every pointer still down at its last position,
// plus each pointer released since the previous frame.
class PointerTracker {
public:
    void Down(int id, float x, float y);
    void Move(int id, float x, float y);  // ignored unless the pointer is down
    void Up(int id, float x, float y);    // ignored unless the pointer is down
    void ReleaseAll();                    // focus lost: the up events will never come
    void Collect(std::vector<RawTouch>& out);

private:
    std::vector<RawTouch> down_;
    std::vector<RawTouch> released_;
};

struct TiltKeys {
    bool left = false, right = false, up = false, down = false;
};

// Desktop stand-in for the accelerometer. Returns false when no key is held (input untouched).
bool ApplyTiltKeys(const TiltKeys& keys, PlatformInput& input);

}  // namespace lumi
