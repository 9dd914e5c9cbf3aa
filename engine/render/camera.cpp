/*
 * Converts between world units and pixels with one scale per depth, so the two point conversions
 * undo each other wherever that scale is not zero.
 */
#include "engine/render/camera.h"

namespace lumi {

float Camera::PixelsPerUnit(float worldZ) const {
    float base = height_ / viewHeight_;
    if (orthographic_) return base;
    float depth = worldZ - z_;
    if (depth < kNearPlane) return 0;
    // With z_ = -10, a plane at z = 0 gets exactly base and one at z = 10 gets half of it.
    return base * (-z_) / depth;
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
    float depth = w.z - z_;
    float ppu = orthographic_ ? height_ / viewHeight_ : (depth > 1e-6f ? (height_ / viewHeight_) * (-z_) / depth : 0);
    return {width_ * 0.5f + w.x * ppu, height_ * 0.5f + w.y * ppu, depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    float ppu = orthographic_ ? height_ / viewHeight_ : (s.z > 1e-6f ? (height_ / viewHeight_) * (-z_) / s.z : 0);
    if (ppu == 0) return {0, 0, z_ + s.z};
    return {(s.x - width_ * 0.5f) / ppu, (s.y - height_ * 0.5f) / ppu, z_ + s.z};
}

}  // namespace lumi
