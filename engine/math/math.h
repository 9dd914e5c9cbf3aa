/*
 * Small values passed by copy, with their simple arithmetic inline and the heavier quaternion work
 * in the source file. Angles cross the interface in degrees and are turned into radians inside.
 * Comparisons are exact, with no tolerance, except for IsIdentity.
 */
#pragma once
// Small value types: vectors, colours, and the rotation maths the transforms need.
#include <cmath>

namespace lumi {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // A zero s gives infinities or NaN, so callers check first.
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // t is not clamped: 0 gives a, 1 gives b, and 1.5 overshoots b by half the distance.
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
};

struct Color {
    // Defaults to opaque white.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// NaN fails both comparisons and comes back unchanged.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Unit quaternion; Euler angles are applied z, then x, then y (the usual order of mobile engines).
struct Quat {
    // The default is no rotation.
    float x = 0, y = 0, z = 0, w = 1;
    static Quat FromEuler(Vec3 degrees);
    Vec3 ToEuler() const;  // degrees, each in [0, 360)
    // The right-hand rotation is applied first: (a * b).Rotate(v) equals a.Rotate(b.Rotate(v)).
    Quat operator*(const Quat& o) const;
    Vec3 Rotate(Vec3 v) const;
    // The conjugate, which is the inverse only at unit length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    bool IsIdentity() const;
};

}  // namespace lumi
