#pragma once
// The two cameras. The world camera is a perspective camera looking along +z (from z = -30 in the game), framing
// 10 world units of height at z = 0; sprites are planes facing it, so perspective is a scale about the
// screen centre. The UI camera is orthographic with the same framing at every depth.
//
// Screen coordinates here are pixels with the origin at the bottom left and y up; a screen point's z is
// its depth, "object z - camera z".
#include "engine/math/math.h"

namespace lumi {

// Depths within about 1e-4 world units are one plane for drawing and hit tests. An integer key, so
// sorting by it is a strict order (a tolerance in the comparison is not, and std::sort may then read
// out of bounds).
inline long long DepthKey(float z) { return std::llround(z * 1e4f); }

class Camera {
public:
    Camera(bool orthographic, float viewHeight = 10, float cameraZ = -10)
        : orthographic_(orthographic), viewHeight_(viewHeight), z_(cameraZ) {}

    void SetScreenSize(int w, int h) { width_ = w; height_ = h; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    bool orthographic() const { return orthographic_; }
    float z() const { return z_; }
    float viewHeight() const { return viewHeight_; }
    float viewWidth() const { return viewHeight_ * width_ / static_cast<float>(height_); }

    // Pixels per world unit for a plane at world depth z (0 behind the camera).
    float PixelsPerUnit(float worldZ) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;   // z of the result: world z - camera z
    Vec3 ScreenToWorldPoint(Vec3 screen) const;  // screen.z: depth in front of the camera
    static constexpr float kNearPlane = 0.3f;

private:
    bool orthographic_;
    float viewHeight_;  // world units visible at z = 0
    float z_;
    int width_ = 540, height_ = 960;
};

}  // namespace lumi
