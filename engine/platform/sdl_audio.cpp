#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <unordered_map>

#ifdef __unix__
#include <unistd.h>
#endif

#include "engine/audio/mix.h"
#include "engine/audio/synth.h"
#include "engine/platform/platform.h"

namespace lumi {
namespace {

constexpr int EFFECT_CHANNELS = 16;
constexpr int MUSIC_CHANNEL = 0;  // reserved, so effects never steal it
constexpr int EFFECT_GROUP = 1;

class SilentAudio final : public AudioBackend {
public:
    void Play(const std::string&, float) override {}
    void SetMusic(bool) override {}
};

// Mix_QuickLoad_RAW does not own its buffer; this keeps the converted samples alive beside the chunk.
struct Sound {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
};

class MixerAudio final : public AudioBackend {
public:
    ~MixerAudio() override {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [name, sound] : clips_) Mix_FreeChunk(sound.chunk);
        if (music_.chunk) Mix_FreeChunk(music_.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // False (with the reason in *error) when the device format cannot be served.
    bool Load(std::string* error) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&rate, &format, &channels)) {
            *error = Mix_GetError();
            return false;
        }
        // The device may have been opened at another rate or channel count than asked for.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kSynthRate, format, Uint8(channels), rate) < 0) {
            *error = SDL_GetError();
            return false;
        }
        for (const std::string& name : ClipNames()) {
            Sound sound;
            if (!Convert(cvt, SynthesizeClip(name), sound, error)) return false;
            clips_.emplace(name, std::move(sound));
        }
        if (!Convert(cvt, SynthesizeMusicLoop(), music_, error)) return false;
        // Mixed as floats, the sum of overlapping sounds can pass full scale unharmed until the limiter
        // brings it back; a sample format would already have clipped it.
        if (format == AUDIO_F32SYS) {
            limiter_ = SoftLimiter(SoftLimiter::Settings{.rate = rate});
            channels_ = channels;
            Mix_SetPostMix(&MixerAudio::PostMix, this);
        }
        Mix_AllocateChannels(EFFECT_CHANNELS + 1);
        Mix_ReserveChannels(1);
        Mix_GroupChannels(MUSIC_CHANNEL + 1, EFFECT_CHANNELS, EFFECT_GROUP);
        return true;
    }

    void Play(const std::string& clip, float volume) override {
        auto it = clips_.find(clip);
        if (it == clips_.end()) return;
        int channel = Mix_GroupAvailable(EFFECT_GROUP);
        if (channel < 0) {
            channel = Mix_GroupOldest(EFFECT_GROUP);
            if (channel < 0) return;
            Mix_HaltChannel(channel);
        }
        // Volume first: the channel is idle, so nothing is heard at the previous clip's level.
        float v = volume < 0 ? 0.0f : volume > 1 ? 1.0f : volume;
        Mix_Volume(channel, int(v * MIX_MAX_VOLUME + 0.5f));
        Mix_PlayChannel(channel, it->second.chunk, 0);
    }

    void SetMusic(bool on) override {
        bool playing = Mix_Playing(MUSIC_CHANNEL) != 0;
        if (on && !playing) {
            Mix_Volume(MUSIC_CHANNEL, MIX_MAX_VOLUME);
            Mix_PlayChannel(MUSIC_CHANNEL, music_.chunk, -1);
        } else if (!on && playing) {
            Mix_HaltChannel(MUSIC_CHANNEL);
        }
    }

private:
    // On the audio thread, which alone touches the limiter.
    static void PostMix(void* self, Uint8* stream, int bytes) {
        auto* audio = static_cast<MixerAudio*>(self);
        long frames = long(bytes) / long(sizeof(float)) / audio->channels_;
        audio->limiter_.Process(reinterpret_cast<float*>(stream), frames, audio->channels_);
    }

    static bool Convert(const SDL_AudioCVT& conversion, const std::vector<int16_t>& samples, Sound& sound,
                        std::string* error) {
        SDL_AudioCVT cvt = conversion;
        cvt.len = int(samples.size() * sizeof(int16_t));
        sound.bytes.assign(size_t(cvt.len) * size_t(cvt.len_mult), 0);
        SDL_memcpy(sound.bytes.data(), samples.data(), size_t(cvt.len));
        if (cvt.needed) {
            cvt.buf = sound.bytes.data();
            if (SDL_ConvertAudio(&cvt) < 0) {
                *error = SDL_GetError();
                return false;
            }
            sound.bytes.resize(size_t(cvt.len_cvt));
        }
        sound.chunk = Mix_QuickLoad_RAW(sound.bytes.data(), Uint32(sound.bytes.size()));
        if (!sound.chunk) {
            *error = Mix_GetError();
            return false;
        }
        return true;
    }

    std::unordered_map<std::string, Sound> clips_;
    Sound music_;
    SoftLimiter limiter_;
    int channels_ = 2;
};

// ALSA reports a missing card on stderr in a dozen lines of its own before SDL gives up; the game says
// it in one. What the sound system prints while the device opens is held back and dropped.
class QuietStderr {
public:
    QuietStderr() {
#ifdef __unix__
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        FILE* sink = std::fopen("/dev/null", "w");
        if (saved_ >= 0 && sink) dup2(fileno(sink), STDERR_FILENO);
        if (sink) std::fclose(sink);
#endif
    }
    ~QuietStderr() { Restore(); }
    void Restore() {
#ifdef __unix__
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
#endif
    }

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateMixerAudio() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.Restore();
        std::fprintf(stderr, "audio: no sound (%s)\n", SDL_GetError());
        return CreateSilentAudio();
    }
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        quiet.Restore();
        std::fprintf(stderr, "audio: no sound, the device did not open (%s)\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return CreateSilentAudio();
    }
    quiet.Restore();
    auto audio = std::make_unique<MixerAudio>();  // from here its destructor closes the device
    std::string error;
    if (!audio->Load(&error)) {
        std::fprintf(stderr, "audio: no sound, clips could not be prepared (%s)\n", error.c_str());
        return CreateSilentAudio();
    }
    return audio;
}

std::unique_ptr<AudioBackend> CreateSilentAudio() { return std::make_unique<SilentAudio>(); }

}  // namespace lumi
