/*
 * Gathers pointer events into one touch list per frame and turns held tilt keys into a tilt
 * vector. Down, Move and Up edit the held pointers between frames; Collect then reports those
 * together with the releases since its last call.
 */
#include "engine/platform/sdl_render_input.h"

#include <algorithm>

namespace lumi {

namespace {

// With KEY_TILT_Z, one key gives a unit vector: 0.36 + 0.64 = 1.
constexpr float KEY_TILT = 0.6f;
constexpr float KEY_TILT_Z = -0.8f;

// The result points into the vector, so it is good only until the next insert or erase.
RawTouch* Find(std::vector<RawTouch>& touches, int id) {
    auto it = std::find_if(touches.begin(), touches.end(), [id](const RawTouch& t) { return t.id == id; });
    return it == touches.end() ? nullptr : &*it;
}

}  // namespace

void PointerTracker::Down(int id, float x, float y) {
    // A repeated press only moves the pointer, keeping ids unique in down_; Up erases just one
    // entry.
    if (RawTouch* t = Find(down_, id)) {
        t->x = x;
        t->y = y;
        return;
    }
    down_.push_back(RawTouch{id, x, y, true});
}

void PointerTracker::Move(int id, float x, float y) {
    if (RawTouch* t = Find(down_, id)) {
        t->x = x;
        t->y = y;
    }
}

void PointerTracker::Up(int id, float x, float y) {
    auto it = std::find_if(down_.begin(), down_.end(), [id](const RawTouch& t) { return t.id == id; });
    // Ends without a held pointer are dropped, such as an Up after ReleaseAll.
    if (it == down_.end()) return;
    down_.erase(it);
    released_.push_back(RawTouch{id, x, y, false});
}

void PointerTracker::ReleaseAll() {
    for (RawTouch t : down_) {
        t.down = false;
        released_.push_back(t);
    }
    down_.clear();
}

void PointerTracker::Collect(std::vector<RawTouch>& out) {
    out.clear();
    // Releases first: a pointer lifted and put down again within one frame then reads as end + begin.
    out.insert(out.end(), released_.begin(), released_.end());
    out.insert(out.end(), down_.begin(), down_.end());
    // Releases are reported once; held pointers stay for the next call.
    released_.clear();
}

bool ApplyTiltKeys(const TiltKeys& keys, PlatformInput& input) {
    float x = (keys.right ? KEY_TILT : 0.0f) - (keys.left ? KEY_TILT : 0.0f);
    float y = (keys.up ? KEY_TILT : 0.0f) - (keys.down ? KEY_TILT : 0.0f);
    // Tests the keys, not x and y: left plus right cancel to 0 but still override the input, with
    // z at -1.
    if (!keys.left && !keys.right && !keys.up && !keys.down) return false;
    input.tiltX = x;
    input.tiltY = y;
    input.tiltZ = (x == 0 && y == 0) ? -1.0f : KEY_TILT_Z;
    return true;
}

}  // namespace lumi
