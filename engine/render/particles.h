#pragma once
// A simple particle emitter: sprites spawned at the object, flying out with gravity, shrinking and
// fading over their life. Particles are plain data, not objects; the drawing pass draws them.
#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

class ParticleEmitter : public Component {
public:
    std::string sprite;        // shared or template folder sprite
    std::string folder;
    float rate = 20;           // particles per second
    float lifetime = 1;
    float speed = 1.5f;
    float spread = 360;        // degrees around `direction`
    float direction = 90;      // degrees, 0 = +x
    Vec2 gravity{0, -2};
    float startSize = 0.25f, endSize = 0.05f;
    Color color{1, 0.8f, 0.3f, 1};
    int sortingOrder = 60;
    int maxParticles = 200;
    bool emitting = true;

    struct Particle {
        Vec3 position;
        Vec2 velocity;
        float age = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    void Burst(int count);

    void Awake() override;
    void Update() override;
    // Particles in flight, or an active emitter still emitting: the picture changes with time.
    static bool AnyLive();
    static void Describe(TypeInfo<ParticleEmitter>& t);

private:
    void Spawn();
    std::vector<Particle> particles_;
    float carry_ = 0;
    std::mt19937 rng_{7};
};

}  // namespace lumi
