#pragma once
// Sound: clips played once at a point, and the looping background music. Every play is recorded in
// the event log, so headless runs can assert what was heard.
#include <memory>
#include <string>

#include "engine/math/math.h"

namespace lumi {

class AudioBackend;

class Audio {
public:
    static void SetBackend(AudioBackend* backend);  // not owned; null plays nothing
    static void PlayClipAtPoint(const std::string& clip, Vec3 position, float volume = 1);
    static void SetMusic(bool on);
    static bool MusicOn();
};

// The music's audio source in the scene: enabling the component plays the loop, disabling stops it.
}  // namespace lumi

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace lumi {

// The background music's source: while it is enabled in an active object, the loop plays.
class AudioSource : public Component {
public:
    void OnEnable() override { Audio::SetMusic(true); }
    void OnDisable() override { Audio::SetMusic(false); }
    static void Describe(TypeInfo<AudioSource>&) {}
};

}  // namespace lumi
