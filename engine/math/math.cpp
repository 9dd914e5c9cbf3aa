/*
 * Rotations are built from Euler degrees, combined, applied to vectors and read back as angles.
 * FromEuler and ToEuler depend on the same axis order, so a change to one needs the other changed
 * too.
 */
#include "engine/math/math.h"

namespace lumi {

namespace {
// The axis must have unit length for the result to be a unit quaternion.
Quat AxisAngle(float ax, float ay, float az, float deg) {
    float h = deg * kDeg2Rad * 0.5f, s = std::sin(h);
    return {ax * s, ay * s, az * s, std::cos(h)};
}
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative such as -0.00001 rounds to 360, which is out of range, so it
    // becomes 0.
    if (a >= 359.9999f) a = 0;
    return a;
}
}  // namespace

Quat Quat::FromEuler(Vec3 e) {
    // Rotation applied z first, then x, then y: q = qy * qx * qz.
    return AxisAngle(0, 1, 0, e.y) * AxisAngle(1, 0, 0, e.x) * AxisAngle(0, 0, 1, e.z);
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Vec3 Quat::ToEuler() const {
    // Inverse of FromEuler's y*x*z order.
    float sinx = 2 * (w * x - y * z);
    // Rounding can push the value just past 1, where asin returns NaN.
    sinx = sinx > 1 ? 1 : (sinx < -1 ? -1 : sinx);
    float ex = std::asin(sinx), ey, ez;
    if (std::fabs(sinx) < 0.99999f) {
        ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
        ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis, so y takes the whole
        // turn.
        ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
        ez = 0;
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

bool Quat::IsIdentity() const {
    // w = -1 describes the same rotation as w = 1.
    return std::fabs(std::fabs(w) - 1) < 1e-5f;
}

}  // namespace lumi
