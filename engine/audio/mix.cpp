/*
 * Measures loudness, limits peaks and renders logged sound events into one mono buffer, so
 * overlaps can be counted without playing anything. MixCuesFromEvents turns events into cues in
 * time order, which MixDown relies on. MixDown renders each distinct clip once, adds clips and
 * music into a float sum, counts the samples beyond full scale, then runs the limiter over the
 * same buffer and measures again.
 */
#include "engine/audio/mix.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/synth.h"

namespace lumi {

namespace {
constexpr double LOUDNESS_WINDOW = 0.1;  // seconds
constexpr double LOUDNESS_HOP = 0.01;
constexpr double HIGH_PASS_HZ = 100;
constexpr double SILENCE_DB = -120;
constexpr double BURST_GAP = 0.01;  // seconds
}  // namespace

double LoudnessDb(const std::vector<int16_t>& samples, int rate) {
    std::vector<float> v(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) v[i] = samples[i] / 32768.0f;
    return LoudnessDb(v.data(), v.size(), rate);
}

double LoudnessDb(const float* samples, size_t count, int rate) {
    if (count == 0) return SILENCE_DB;
    // Second-order Butterworth high-pass (bilinear transform).
    const double w = std::tan(M_PI * HIGH_PASS_HZ / rate), q = M_SQRT1_2;
    const double norm = 1 / (1 + w / q + w * w);
    const double b0 = norm, b1 = -2 * norm, b2 = norm;
    const double a1 = 2 * (w * w - 1) * norm, a2 = (1 - w / q + w * w) * norm;
    std::vector<double> energy(count);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < count; ++i) {
        double x = samples[i];
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        energy[i] = y * y;
    }
    const size_t window = size_t(LOUDNESS_WINDOW * rate), hop = size_t(LOUDNESS_HOP * rate);
    std::vector<double> prefix(energy.size() + 1, 0);
    for (size_t i = 0; i < energy.size(); ++i) prefix[i + 1] = prefix[i] + energy[i];
    double best = 0;
    for (size_t from = 0;; from += hop) {
        size_t to = std::min(from + window, energy.size());
        // Dividing by the full window even for a short span is what pads with silence: 50 ms at
        // 44100 Hz is 2205 samples over 4410, half the mean energy, so it reads 3 dB lower than
        // the same sound held for 100 ms.
        best = std::max(best, (prefix[to] - prefix[from]) / double(window));
        // The first span to touch the end is the last one; as hop is shorter than window, from
        // stays inside the data.
        if (to == energy.size()) break;
    }
    return best > 0 ? 10 * std::log10(best) : SILENCE_DB;
}

SoftLimiter::SoftLimiter() : SoftLimiter(Settings{}) {}

// The envelope shrinks by this factor per frame: with the defaults, exp(-1 / 6615), it falls to
// about 37% in 0.15 s.
SoftLimiter::SoftLimiter(const Settings& settings)
    : s_(settings), releaseFactor_(std::exp(-1.0f / (settings.releaseSeconds * float(settings.rate)))) {}

// The curve leaves the knee with slope 1, so there is no kink. With knee 0.5 and ceiling 0.98, a
// level of 1.0 gives 0.5 + 0.48 * tanh(0.5 / 0.48), about 0.874.
float SoftKnee(float level, float knee, float ceiling) {
    if (level <= knee) return level;
    float room = ceiling - knee;
    return knee + room * std::tanh((level - knee) / room);
}

float SoftLimiter::Curve(float level) const { return SoftKnee(level, s_.knee, s_.ceiling); }

void SoftLimiter::Process(float* samples, long frames, int channels) {
    for (long f = 0; f < frames; ++f) {
        float* frame = samples + f * channels;
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
        envelope_ = std::max(peak, envelope_ * releaseFactor_);
        // Also keeps a silent envelope of 0 away from the division below.
        if (envelope_ <= s_.knee) continue;
        // |sample| <= envelope, so every output stays at or below Curve(envelope) < ceiling.
        float gain = Curve(envelope_) / envelope_;
        for (int c = 0; c < channels; ++c) frame[c] *= gain;
    }
}

std::vector<MixCue> MixCuesFromEvents(const std::vector<nlohmann::json>& events) {
    std::vector<MixCue> cues;
    for (const auto& e : events) {
        if (!e.is_object() || !e.contains("t") || !e["t"].is_number()) continue;
        std::string type = e.value("type", "");
        if (type == "sound" && e.contains("clip") && e["clip"].is_string())
            cues.push_back({e["t"].get<double>(), e["clip"].get<std::string>(), false});
        else if (type == "music" && e.contains("on") && e["on"].is_boolean())
            cues.push_back({e["t"].get<double>(), "", e["on"].get<bool>()});
    }
    // Stable, so an off and an on logged at the same time keep their order; MixDown takes the last
    // cue's time as the latest and searches forward for the switch-off.
    std::stable_sort(cues.begin(), cues.end(), [](const MixCue& a, const MixCue& b) { return a.time < b.time; });
    return cues;
}

MixReport MixDown(const std::vector<MixCue>& cues, const SoftLimiter::Settings& limiter) {
    MixReport report;
    if (cues.empty()) return report;
    std::map<std::string, std::vector<int16_t>> clips;
    const std::vector<int16_t> music = SynthesizeMusicLoop();
    double end = cues.back().time;
    for (const MixCue& c : cues) {
        if (c.clip.empty() || clips.count(c.clip)) continue;
        clips[c.clip] = SynthesizeClip(c.clip);
        end = std::max(end, c.time + double(clips[c.clip].size()) / kSynthRate);
    }
    // The extra sample keeps the last cue's rounded index inside the buffer.
    const long length = long(std::ceil(end * kSynthRate)) + 1;
    std::vector<float> sum(size_t(length), 0.0f);
    auto at = [](double t) { return long(std::lround(t * kSynthRate)); };
    for (size_t i = 0; i < cues.size(); ++i) {
        const MixCue& c = cues[i];
        if (!c.clip.empty()) {
            const auto& s = clips[c.clip];
            for (long k = 0, j = at(c.time); k < long(s.size()) && j < length; ++k, ++j) sum[size_t(j)] += s[size_t(k)] / 32768.0f;
        } else if (c.musicOn && !music.empty()) {
            // The loop restarts from its beginning each time it is switched on, and plays until switched off.
            long stop = length;
            for (size_t n = i + 1; n < cues.size(); ++n)
                if (cues[n].clip.empty() && !cues[n].musicOn) {
                    stop = std::min(length, at(cues[n].time));
                    break;
                }
            for (long j = at(c.time), k = 0; j < stop; ++j, ++k) sum[size_t(j)] += music[size_t(k) % music.size()] / 32768.0f;
        }
    }
    report.seconds = double(length) / kSynthRate;
    long lastOver = -1;
    for (long j = 0; j < length; ++j) {
        float v = std::fabs(sum[size_t(j)]);
        report.sumPeak = std::max(report.sumPeak, v);
        if (v <= 1.0f) continue;
        ++report.overFullScale;
        // At 44100 Hz the gap is 441 samples: an over 441 samples after the previous one joins its
        // burst, one 442 later starts a new one.
        if (lastOver < 0 || j - lastOver > long(BURST_GAP * kSynthRate)) ++report.overBursts;
        lastOver = j;
    }
    SoftLimiter limit(limiter);
    // Works in place, so the plain sum has to be measured before this.
    limit.Process(sum.data(), length, 1);
    for (float v : sum) {
        report.limitedPeak = std::max(report.limitedPeak, std::fabs(v));
        if (std::fabs(v) > 1.0f) ++report.clippedAfterLimiter;
    }
    return report;
}

}  // namespace lumi
