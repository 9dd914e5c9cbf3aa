/*
 * Runs synthetic tones and lists of timed cues through the engine's audio code and checks
 * loudness, limiting and mixing by numbers. Sine makes 16-bit mono tones at kSynthRate; LoudnessDb
 * reads them as they are, while the limiter gets them as floats from Floats and overwrites the
 * buffer it is given. The MixDown tests build cues by hand or from recorded JSON events and judge
 * the peaks and clip counts in the report. The tests share no state, but the first limiter test
 * keeps one limiter across three calls, because its gain carries over from one call to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mix.h"
#include "engine/audio/synth.h"

namespace lumi {
namespace {

std::vector<int16_t> Sine(double hz, double amplitude, double seconds) {
    std::vector<int16_t> s(size_t(seconds * kSynthRate));
    // A scale of 32767 keeps a full-amplitude peak inside int16_t; 32768 would not fit.
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * double(i) / kSynthRate)));
    return s;
}

TEST(Loudness, ReadsLevelDurationAndRumble) {
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        double db, within;
    };
    // A full-scale sine has an RMS of 0.707, which is -3.01 dB, and halving the amplitude takes
    // off another 6.02. The 50 ms burst sits 3.01 dB under the long tone, which is half its
    // energy. Silence and an empty buffer must both give exactly -120, so no logarithm of zero
    // gets out.
    const Case cases[] = {
        {"full-scale 1 kHz", Sine(1000, 1.0, 0.5), -3.01, 0.1},
        {"half scale", Sine(1000, 0.5, 0.5), -9.03, 0.1},
        {"a 50 ms burst counts half", Sine(1000, 1.0, 0.05), -6.02, 0.2},
        {"40 Hz rumble reads far quieter", Sine(40, 1.0, 0.5), -19.0, 3.0},
        {"silence", std::vector<int16_t>(4410, 0), -120, 0},
        {"nothing", {}, -120, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(LoudnessDb(c.samples, kSynthRate), c.db, c.within) << c.what;
}

std::vector<float> Floats(const std::vector<int16_t>& s, float gain) {
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = gain * s[i] / 32768.0f;
    return out;
}

TEST(SoftLimiter, LeavesQuietSoundAloneAndKeepsLoudSoundUnderFullScale) {
    SoftLimiter limiter;
    // Process works in place, so a copy is kept to prove that not one sample changed.
    std::vector<float> quiet = Floats(Sine(440, 0.45, 0.2), 1), in = quiet;
    limiter.Process(in.data(), long(in.size()), 1);
    EXPECT_EQ(in, quiet);

    // Four times over full scale, on two channels sharing the gain.
    std::vector<float> loud(Sine(440, 1.0, 0.5).size() * 2);
    std::vector<int16_t> tone = Sine(440, 1.0, 0.5);
    for (size_t i = 0; i < tone.size(); ++i) loud[2 * i] = loud[2 * i + 1] = 4.0f * tone[i] / 32768.0f;
    // The length is given in frames, not samples: the buffer holds twice tone.size() floats, left
    // and right interleaved.
    limiter.Process(loud.data(), long(tone.size()), 2);
    float peak = 0;
    for (float v : loud) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.98f);
    EXPECT_GT(peak, 0.9f) << "limited far below what it had to";
    for (size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(loud[2 * i], loud[2 * i + 1]);

    // Once the loud part is over the gain comes back: a quiet tone a second later passes unchanged.
    std::vector<float> after = Floats(Sine(440, 0.3, 1.5), 1), expected = after;
    limiter.Process(after.data(), long(after.size()), 1);
    // The first second is left unchecked as time for the gain to recover; only the last half
    // second must match.
    size_t late = size_t(1.0 * kSynthRate);
    for (size_t i = late; i < after.size(); ++i) ASSERT_NEAR(after[i], expected[i], 1e-6f) << "sample " << i;
}

TEST(SoftLimiter, CurveIsSmoothAndBounded) {
    SoftLimiter limiter;
    float previous = 0;
    for (float x = 0; x < 20; x += 0.01f) {
        float y = limiter.Curve(x);
        EXPECT_LE(y, 0.98f);
        EXPECT_GE(y, previous);
        // The step in x is 0.01; the extra 0.0001 allows for float rounding.
        EXPECT_LE(y - previous, 0.0101f) << "steeper than identity at " << x;
        previous = y;
    }
}

TEST(MixDown, OverlapsNeverClipThroughTheLimiter) {
    // A door opening: its beeps, the machine and the music at once. Headroom alone keeps it in range.
    std::vector<MixCue> door = {{0.0, "", true}, {0.5, "sndBeep2"}, {0.5, "sndMachineOpen"}, {0.5, "sndPushToInventory"}};
    MixReport r = MixDown(door);
    EXPECT_EQ(r.overFullScale, 0);
    EXPECT_EQ(r.clippedAfterLimiter, 0);

    // Every clip at the same moment over the music is far past full scale; the limiter still holds it.
    std::vector<MixCue> all = {{0.0, "", true}};
    for (const auto& name : ClipNames()) all.push_back({0.25, name});
    r = MixDown(all);
    EXPECT_GT(r.overFullScale, 0);
    EXPECT_GT(r.sumPeak, 2.0f);
    EXPECT_EQ(r.clippedAfterLimiter, 0);
    EXPECT_LT(r.limitedPeak, 1.0f);
}

TEST(MixDown, ReadsTheRecordedSoundsAndMusic) {
    std::vector<nlohmann::json> events = {
        {{"t", 1.0}, {"type", "sound"}, {"clip", "sndBeep"}},
        {{"t", 0.0}, {"type", "music"}, {"on", true}},
        {{"t", 0.5}, {"type", "pref"}, {"key", "X"}},
        {{"t", 2.0}, {"type", "music"}, {"on", false}},
        {{"type", "sound"}, {"clip", "sndNoTime"}},
    };
    // The events come out of order. The pref event and the sound without a time are dropped, and
    // the other three must be sorted by time: music on at 0, the beep at 1, music off at 2.
    std::vector<MixCue> cues = MixCuesFromEvents(events);
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_TRUE(cues[0].clip.empty() && cues[0].musicOn);
    EXPECT_EQ(cues[1].clip, "sndBeep");
    EXPECT_TRUE(cues[2].clip.empty() && !cues[2].musicOn);
    MixReport r = MixDown(cues);
    // The length expected is the time of the closing music-off cue.
    EXPECT_NEAR(r.seconds, 2.0, 0.01);
    EXPECT_GT(r.limitedPeak, 0.05f) << "nothing was heard";
}

}  // namespace
}  // namespace lumi
