/*
 * Simulates particles as plain values: Update spawns them by elapsed time, moves and ages them,
 * then drops the expired ones. Awake enters each emitter in a static list, which AnyLive scans.
 */
#include "engine/render/particles.h"

#include <cmath>

#include "engine/time/time.h"

namespace lumi {

namespace {
std::vector<Ref<ParticleEmitter>>& Emitters() {
    static std::vector<Ref<ParticleEmitter>> emitters;
    return emitters;
}
}  // namespace

void ParticleEmitter::Awake() { Emitters().push_back(this); }

bool ParticleEmitter::AnyLive() {
    auto& all = Emitters();
    // Nothing else takes entries out of the list, so references gone null are removed here before
    // the loop follows them.
    std::erase_if(all, [](const Ref<ParticleEmitter>& e) { return !e; });
    for (auto& e : all)
        if (e->isActiveAndEnabled() && (!e->particles_.empty() || (e->emitting && e->rate > 0))) return true;
    return false;
}

void ParticleEmitter::Describe(TypeInfo<ParticleEmitter>& t) {
    t.Field("sprite", &ParticleEmitter::sprite).Field("rate", &ParticleEmitter::rate)
        .Field("lifetime", &ParticleEmitter::lifetime).Field("speed", &ParticleEmitter::speed)
        .Field("spread", &ParticleEmitter::spread).Field("direction", &ParticleEmitter::direction)
        .Field("gravity", &ParticleEmitter::gravity).Field("startSize", &ParticleEmitter::startSize)
        .Field("endSize", &ParticleEmitter::endSize).Field("color", &ParticleEmitter::color)
        .Field("sortingOrder", &ParticleEmitter::sortingOrder).Field("maxParticles", &ParticleEmitter::maxParticles)
        .Field("emitting", &ParticleEmitter::emitting).Field("folder", &ParticleEmitter::folder);
}

void ParticleEmitter::Spawn() {
    // At the cap a spawn is skipped, not postponed: Update still spends its carry, so no backlog
    // bursts out later.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    std::uniform_real_distribution<float> u(-0.5f, 0.5f), s(0.6f, 1.0f);
    // u gives half a unit either way, so a spread of 360 reaches 180 degrees to each side of
    // direction.
    float a = (direction + u(rng_) * spread) * kDeg2Rad;
    float v = speed * s(rng_);
    particles_.push_back({transform().position(), {std::cos(a) * v, std::sin(a) * v}, 0});
}

void ParticleEmitter::Burst(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleEmitter::Update() {
    float dt = Time::deltaTime;
    if (emitting) {
        // The fraction is kept between frames: at rate 20 and dt 0.016 each frame adds 0.32, so
        // the first particle comes on the fourth frame.
        carry_ += rate * dt;
        while (carry_ >= 1) {
            Spawn();
            carry_ -= 1;
        }
    }
    for (auto& p : particles_) {
        p.velocity = p.velocity + gravity * dt;
        p.position += Vec3{p.velocity.x * dt, p.velocity.y * dt, 0};
        p.age += dt;
    }
    std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
}

}  // namespace lumi
