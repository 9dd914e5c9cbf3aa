/*
 * Logs each clip and each real change of the music switch before passing it on, so the log is the
 * same with or without a backend.
 */
#include "engine/audio/audio.h"

#include "engine/core/event_log.h"
#include "engine/platform/platform.h"

namespace lumi {

namespace {
AudioBackend* backend = nullptr;
bool musicOn = false;
}  // namespace

void Audio::SetBackend(AudioBackend* b) { backend = b; }

void Audio::PlayClipAtPoint(const std::string& clip, Vec3, float volume) {
    if (clip.empty()) return;
    EventLog::Get().Record("sound", {{"clip", clip}});
    if (backend) backend->Play(clip, volume);
}

void Audio::SetMusic(bool on) {
    // Repeats stop here, before the log and the backend.
    if (on == musicOn) return;
    musicOn = on;
    EventLog::Get().Record("music", {{"on", on}});
    if (backend) backend->SetMusic(on);
}

bool Audio::MusicOn() { return musicOn; }

}  // namespace lumi
