#pragma once
// The sound mix: how loud a clip is, the soft limiter on the mixed output, and an offline mixdown of
// a run's recorded sound events, so overlaps can be measured without a sound device.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumi {

// Short-term loudness in dB below full scale: the loudest 100 ms of the clip (shorter clips count as
// padded with silence, as the ear integrates a short burst), after a 100 Hz high-pass, since rumble
// below it reads far quieter than its energy.
double LoudnessDb(const std::vector<int16_t>& samples, int rate);
double LoudnessDb(const float* samples, size_t count, int rate);  // full scale 1.0

// The soft knee both the limiter and the clip levelling use: identity up to `knee`, then a smooth
// curve towards `ceiling` that never passes it.
float SoftKnee(float level, float knee, float ceiling);

// A peak limiter with a soft knee: below `knee` samples pass untouched; above it the gain follows the
// peak envelope (instant attack, smooth release) along a curve that never passes `ceiling`, so no sum
// of overlapping sounds clips and a gain change never steps.
class SoftLimiter {
public:
    struct Settings {
        float knee = 0.5f;       // linear, -6 dBFS
        float ceiling = 0.98f;   // linear, just under full scale
        float releaseSeconds = 0.15f;
        int rate = 44100;
    };
    SoftLimiter();
    explicit SoftLimiter(const Settings& settings);
    // Interleaved frames of `channels` samples, in place; the channels share one gain.
    void Process(float* samples, long frames, int channels);
    float Curve(float level) const;  // output level for an input peak level

private:
    Settings s_;
    float releaseFactor_ = 0;
    float envelope_ = 0;
};

// A run's sounds, as the event log recorded them ("sound" lines with their time, "music" on and off).
struct MixCue {
    double time = 0;
    std::string clip;      // "" for a music switch
    bool musicOn = false;  // for a music switch
};
std::vector<MixCue> MixCuesFromEvents(const std::vector<nlohmann::json>& events);

struct MixReport {
    double seconds = 0;
    long overFullScale = 0;  // samples of the plain sum beyond full scale: what a plain mixer clips
    int overBursts = 0;      // their runs, counting samples closer than 10 ms as one
    long clippedAfterLimiter = 0;
    float sumPeak = 0, limitedPeak = 0;  // linear
};

// Plays the cues through the synthesised clips and music loop (mono, full channel volume), as the
// mixer sums them, then through the limiter.
MixReport MixDown(const std::vector<MixCue>& cues, const SoftLimiter::Settings& limiter = {});

}  // namespace lumi
