#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/audio/mix.h"
#include "engine/audio/synth.h"
#include "engine/platform/platform.h"

namespace lumi {
namespace {

double Rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Mean frequency weighted by energy, from how much the signal changes per sample: for a tone of f Hz the
// first difference carries (2 sin(pi f / rate))^2 of its energy.
double MeanFrequency(const std::vector<int16_t>& s) {
    double energy = 0, diffEnergy = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        energy += double(s[i]) * s[i];
        double d = double(s[i]) - s[i - 1];
        diffEnergy += d * d;
    }
    double r = std::min(std::sqrt(diffEnergy / energy) / 2, 1.0);
    return std::asin(r) * kSynthRate / M_PI;
}

// Sample positions where the signal crosses zero upwards, within [from, to).
std::vector<size_t> UpCrossings(const std::vector<int16_t>& s, size_t from, size_t to) {
    std::vector<size_t> at;
    for (size_t i = from + 1; i < std::min(to, s.size()); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) at.push_back(i);
    return at;
}

// Frequency of a clean tone from its zero crossings; fails the test when the periods wander (not a tone).
double ToneFrequency(const std::vector<int16_t>& s, size_t from, size_t to) {
    std::vector<size_t> at = UpCrossings(s, from, to);
    if (at.size() < 10) {
        ADD_FAILURE() << "too few zero crossings for a tone: " << at.size();
        return 0;
    }
    double period = double(at.back() - at.front()) / double(at.size() - 1);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(double(at[i] - at[i - 1]), period, 1.5) << "period " << i << " of a supposedly clean tone";
    return kSynthRate / period;
}

TEST(Synth, EveryClipIsShortAudibleAndUnclipped) {
    const auto& names = ClipNames();
    EXPECT_EQ(names.size(), 33u);
    std::set<std::vector<int16_t>> distinct;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<int16_t> clip = SynthesizeClip(name);
        double seconds = double(clip.size()) / kSynthRate;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 1.5);
        int peak = 0;
        for (int16_t v : clip) peak = std::max(peak, std::abs(int(v)));
        // One loudness for every clip, and no clip near full scale on its own.
        EXPECT_NEAR(LoudnessDb(clip, kSynthRate), kClipLoudnessDb, 1.0);
        EXPECT_LE(20 * std::log10(peak / 32768.0), -3.0) << "peak " << peak;
        EXPECT_GT(Rms(clip), 300.0) << "practically silent";
        // Both ends fade, so the mixer never starts or stops on a step.
        EXPECT_LT(std::abs(int(clip.front())), 200);
        EXPECT_LT(std::abs(int(clip.back())), 200);
        EXPECT_EQ(clip, SynthesizeClip(name)) << "not deterministic";
        distinct.insert(std::move(clip));
    }
    EXPECT_EQ(distinct.size(), names.size()) << "two clip names make the same sound";
}

TEST(Synth, UnknownNameIsEmpty) {
    EXPECT_TRUE(SynthesizeClip("sndNoSuchThing").empty());
    EXPECT_TRUE(SynthesizeClip("").empty());
}

TEST(Synth, ClipsHaveTheirCharacter) {
    struct Case {
        const char* name;
        double minHz, maxHz;  // energy-weighted mean frequency
    };
    const Case cases[] = {
        {"sndBeep", 600, 2000},        {"sndRoar", 0, 500},       {"sndGlass", 2000, 10000},
        {"sndHelicopter", 0, 400},     {"sndCoins", 2500, 10000}, {"sndGenerator", 0, 300},
        {"sndSnake", 3000, 15000},     {"sndMenHmm", 0, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double f = MeanFrequency(SynthesizeClip(c.name));
        EXPECT_GE(f, c.minHz);
        EXPECT_LE(f, c.maxHz);
    }
}

TEST(Synth, BeepsAreCleanTones) {
    auto at = [](double seconds) { return size_t(seconds * kSynthRate); };
    // Measured inside each tone, away from the fades where quantised near-silence crosses zero at random.
    std::vector<int16_t> beep = SynthesizeClip("sndBeep");
    double f = ToneFrequency(beep, at(0.01), at(0.13));
    EXPECT_GE(f, 600);
    EXPECT_LE(f, 2000);

    // beep2 is two tones, the second clearly higher
    std::vector<int16_t> beep2 = SynthesizeClip("sndBeep2");
    double low = ToneFrequency(beep2, at(0.01), at(0.09)), high = ToneFrequency(beep2, at(0.135), at(0.22));
    EXPECT_GT(high, low * 1.3);
}

TEST(Synth, BurstsStartLoudAndDecay) {
    for (const char* name : {"sndGun", "sndClick", "sndTick", "sndGlass", "sndMetal"}) {
        SCOPED_TRACE(name);
        std::vector<int16_t> clip = SynthesizeClip(name);
        size_t quarter = clip.size() / 4;
        EXPECT_GT(Rms(clip, 0, quarter), 4 * Rms(clip, 3 * quarter));
    }
}

TEST(Synth, MachineOpenHumRisesBeforeTheClunk) {
    std::vector<int16_t> clip = SynthesizeClip("sndMachineOpen");
    auto rate = [&](double from, double to) {
        return double(UpCrossings(clip, size_t(from * kSynthRate), size_t(to * kSynthRate)).size()) / (to - from);
    };
    EXPECT_GT(rate(0.6, 0.8), rate(0.1, 0.3) * 1.5);
}

TEST(Synth, MusicLoopsSeamlessly) {
    std::vector<int16_t> loop = SynthesizeMusicLoop();
    double seconds = double(loop.size()) / kSynthRate;
    EXPECT_GE(seconds, 8.0);
    EXPECT_LE(seconds, 16.0);
    EXPECT_NEAR(LoudnessDb(loop, kSynthRate), kMusicLoudnessDb, 1.0);
    int largestStep = 0;
    for (size_t i = 1; i < loop.size(); ++i) largestStep = std::max(largestStep, std::abs(loop[i] - loop[i - 1]));
    // The join from the last sample back to the first is no bigger a step than the tune takes anywhere.
    EXPECT_LE(std::abs(loop.front() - loop.back()), largestStep);
    // And it is not silence papering over the seam.
    EXPECT_GT(Rms(loop, 0, 2000), 300.0);
    EXPECT_GT(Rms(loop, loop.size() - 2000), 300.0);
}

TEST(MixerAudio, PlaysOnTheDummyDeviceAndIgnoresUnknownClips) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<AudioBackend> audio = CreateMixerAudio();
    ASSERT_NE(audio, nullptr);
    for (int i = 0; i < 40; ++i) audio->Play(ClipNames()[size_t(i) % ClipNames().size()], 0.5f);  // more than the channels
    audio->Play("sndNoSuchThing", 1.0f);
    audio->Play("sndBeep", 7.0f);
    audio->SetMusic(true);
    audio->SetMusic(true);
    audio->SetMusic(false);
    audio.reset();
    // The device was closed, so a second back end can open it again.
    std::unique_ptr<AudioBackend> again = CreateMixerAudio();
    ASSERT_NE(again, nullptr);
    again->Play("sndBeep", 1.0f);
}

}  // namespace
}  // namespace lumi
