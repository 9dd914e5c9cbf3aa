/*
 * Builds the sound effects and the music loop from oscillators, noise and filters instead of
 * recorded samples. SynthesizeClip looks a name up in Recipes, seeds a Noise from that name, lets
 * the recipe add its parts into a Buf of floats, and hands that to Finish, which fades, levels and
 * quantises it to 16 bits. SynthesizeMusicLoop fills a wrapping Buf instead and skips the fades.
 * Times are in seconds and become sample positions through Index. Amplitudes in a recipe mainly
 * set the balance between its parts, because Finish rescales the whole.
 */
#include "engine/audio/synth.h"

#include "engine/audio/mix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace lumi {
namespace {

constexpr double TAU = 6.283185307179586;
constexpr float RATE = float(kSynthRate);
constexpr float PEAK_LIMIT = 0.708f;  // -3 dBFS: no one sound comes near full scale
// Upper bound on the rounds of levelling in Finish: rounding the peaks changes the loudness, so
// each rounding calls for another gain.
constexpr int LEVEL_PASSES = 6;

// A table sine is several times faster than std::sin and its error (~1e-6) is far below 16-bit noise.
constexpr int SINE_BITS = 12;
constexpr int SINE_SIZE = 1 << SINE_BITS;

const std::array<float, SINE_SIZE + 1>& SineTable() {
    static const auto table = [] {
        std::array<float, SINE_SIZE + 1> t{};
        // Fills one entry beyond the cycle, so Sine can read t[i + 1] at the last step without
        // wrapping.
        for (int i = 0; i <= SINE_SIZE; ++i) t[i] = float(std::sin(TAU * i / SINE_SIZE));
        return t;
    }();
    return table;
}

// phase in cycles, [0, 1)
float Sine(float phase) {
    const auto& t = SineTable();
    float x = phase * SINE_SIZE;
    int i = int(x);
    float f = x - float(i);
    // A phase that rounded up to exactly 1.0 gives index 4096, which wraps to 0 here instead of
    // reading past the table. The fraction is taken first, as it needs the unwrapped index.
    i &= SINE_SIZE - 1;
    return t[i] + (t[i + 1] - t[i]) * f;
}

enum class Wave { Sine, Triangle, Saw, Square };

struct Osc {
    float phase = 0;
    float Next(float freq, Wave wave) {
        float p = phase;
        float v = 0;
        switch (wave) {
            case Wave::Sine: v = Sine(phase); break;
            case Wave::Triangle: v = 4.0f * std::fabs(p - 0.5f) - 1.0f; break;
            case Wave::Saw: v = 2.0f * p - 1.0f; break;
            case Wave::Square: v = p < 0.5f ? 1.0f : -1.0f; break;
        }
        // The phase carries over between calls, so the frequency may change at every sample
        // without a jump in the wave.
        phase += freq / RATE;
        // One subtraction is enough while freq stays below the sample rate.
        if (phase >= 1) phase -= 1;
        return v;
    }
};

// Seeded so every run of the game (and every test) hears the same clip.
class Noise {
public:
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The top 24 bits fit a float exactly; scaled by 2^-23 and shifted down they cover -1 up
        // to, but not including, 1.
        return float(state_ >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
    // Takes a draw from the same sequence as the noise itself, so adding, removing or moving a
    // call changes the random values that follow it in the recipe.
    float Uniform(float lo, float hi) { return lo + (hi - lo) * 0.5f * (Next() + 1.0f); }

private:
    uint32_t state_;
};

// The name alone decides the noise a clip gets, so renaming a clip changes its sound slightly.
// Reading bytes as unsigned gives the same hash whether or not char is signed.
uint32_t Seed(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

enum class Pass { Low, Band, High };

// State-variable filter in the trapezoidal form: stays stable while its cutoff moves, which the sweeps need.
class Svf {
public:
    Svf(Pass pass, float cutoff, float q = 0.707f) : pass_(pass) { Set(cutoff, q); }
    // Leaves the two integrator states alone, so the cutoff can move in the middle of a sound
    // without a click.
    void Set(float cutoff, float q) {
        // The tangent below runs off to infinity as the cutoff nears half the sample rate, so it
        // is held at 0.45 of the rate.
        cutoff = std::clamp(cutoff, 10.0f, RATE * 0.45f);
        float g = std::tan(float(TAU / 2) * cutoff / RATE);
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    float Process(float x) {
        // v1 is the band-pass output and v2 the low-pass one; the high-pass is the input with both
        // taken away.
        float v3 = x - ic2_;
        float v1 = a1_ * ic1_ + a2_ * v3;
        float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (pass_) {
            case Pass::Low: return v2;
            case Pass::Band: return v1 * k_;  // unity gain at the centre
            case Pass::High: return x - k_ * v1 - v2;
        }
        return v2;
    }

private:
    Pass pass_;
    float k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Linear attack, optional hold, exponential decay (time constant; 0 keeps the level), linear release at
// the end of the note so nothing ends on a step.
struct Env {
    float attack = 0.002f;
    float hold = 0;
    float decay = 0.1f;
    float release = 0.004f;
    // For attack 0.01, hold 0.08, decay 0.03, release 0.02 and a note of 0.16 s, t = 0.12 is 0.03
    // s into the decay, giving exp(-1), about 0.37; the release only starts at 0.14.
    float At(float t, float dur) const {
        float v = t < attack ? t / attack : 1.0f;
        float d = t - attack - hold;
        // With decay 0 the hold makes no difference, since the level stays up until the release
        // anyway.
        if (decay > 0 && d > 0) v *= std::exp(-d / decay);
        float r = dur - t;
        // The release multiplies whatever level is left, and clamping r at 0 keeps the envelope
        // silent past the end of the note.
        if (r < release) v *= std::max(r, 0.0f) / release;
        return v;
    }
};

// Env::At, sample by sample without an exp per sample.
class EnvGen {
public:
    // All times are turned into sample counts and the decay into one factor per sample, so Next
    // needs only a multiplication. Decay 0 gives a factor of 1, a steady level.
    EnvGen(const Env& env, float dur)
        : attack_(env.attack * RATE), decayFrom_((env.attack + env.hold) * RATE),
          factor_(env.decay > 0 ? std::exp(-1.0f / (env.decay * RATE)) : 1.0f), release_(env.release * RATE),
          length_(dur * RATE) {}
    float Next() {
        float i = float(i_++);
        float v = i < attack_ ? i / attack_ : 1.0f;
        // The decay is a running product, so Next must be called once for each sample, in order;
        // it cannot skip ahead as Env::At can.
        if (i > decayFrom_) level_ *= factor_;
        float r = length_ - i;
        if (r < release_) v *= std::max(r, 0.0f) / release_;
        return v * level_;
    }

private:
    float attack_, decayFrom_, factor_, release_, length_;
    float level_ = 1;
    long i_ = 0;
};

struct Buf {
    std::vector<float> s;
    bool wrap = false;  // loops: whatever runs past the end continues at the start
    explicit Buf(float seconds) : s(size_t(seconds * RATE + 0.5f), 0.0f) {}
    long Len() const { return long(s.size()); }
    float Seconds() const { return float(s.size()) / RATE; }
    // false once a non-wrapping write runs off the end
    bool Add(long i, float v) {
        // Reports success for a position before the start, so the caller goes on to the samples
        // that do land inside.
        if (i < 0) return true;
        if (i >= Len()) {
            if (!wrap) return false;
            i %= Len();
        }
        s[size_t(i)] += v;
        return true;
    }
};

// Rounds to the nearest sample for times of 0 and later; the cast alone would cut downwards.
long Index(float seconds) { return long(seconds * RATE + 0.5f); }

// dst[i] += amp * sin(2 pi inc i). A steady sine by rotating unit vectors: eight of them, each a sample
// apart, so the multiply-adds do not wait on each other. Rounding slowly changes their length, so they are
// pulled back to 1 now and then.
void AccumulateSine(float* dst, long n, float inc, float amp) {
    constexpr int LANES = 8;
    float re[LANES], im[LANES];
    for (int l = 0; l < LANES; ++l) {
        // Lane l starts l samples into the wave, with the sine in the imaginary part, so the eight
        // lanes together hold the first eight samples.
        re[l] = float(std::cos(TAU * inc * l));
        im[l] = float(std::sin(TAU * inc * l));
    }
    // One turn by this angle moves each lane on by eight samples, to its place in the next block.
    const float cr = float(std::cos(TAU * inc * LANES)), ci = float(std::sin(TAU * inc * LANES));
    for (long i = 0; i < n; i += LANES) {
        float* out = dst + i;
        if (i + LANES <= n) {
            for (int l = 0; l < LANES; ++l) out[l] += amp * im[l];
        } else {
            // The last block may be partial; writing all eight lanes would run past dst.
            for (int l = 0; l < n - i; ++l) out[l] += amp * im[l];
        }
        for (int l = 0; l < LANES; ++l) {
            float r = re[l] * cr - im[l] * ci;
            im[l] = re[l] * ci + im[l] * cr;
            re[l] = r;
        }
        // i moves in steps of 8, so this is true once every 8192 samples, the first block
        // included.
        if ((i & 8191) == 0) {
            for (int l = 0; l < LANES; ++l) {
                // One Newton step towards 1 / length, without a square root: a squared length of
                // 1.0002 gives g = 0.9999, which brings the length back to 1 almost exactly.
                float g = 1.5f - 0.5f * (re[l] * re[l] + im[l] * im[l]);
                re[l] *= g;
                im[l] *= g;
            }
        }
    }
}

// Adds `voice` shaped by `env`, starting at `start`.
void AddShaped(Buf& b, float start, float dur, const std::vector<float>& voice, const Env& env) {
    long n = long(voice.size()), len = b.Len(), j = Index(start);
    // A looping buffer wraps the start; otherwise the note is cut at the end of the buffer, and a
    // start beyond the end makes n negative, so the loop below does not run.
    if (b.wrap) j %= len;
    else n = std::min(n, len - j);
    // The envelope spans the whole of dur even when the buffer cuts the note short, so a cut note
    // stops before its release has finished.
    EnvGen gen(env, dur);
    float* s = b.s.data();
    for (long i = 0; i < n; ++i, ++j) {
        // j starts below len and grows by one, so a single subtraction is enough even for a voice
        // longer than the loop.
        if (j >= len) j -= len;
        s[j] += gen.Next() * voice[size_t(i)];
    }
}

template <Wave W>
float Shape(float p) {
    // Decided at compile time for each W, which leaves the tone loop without a branch on the wave.
    if constexpr (W == Wave::Sine) return Sine(p);
    if constexpr (W == Wave::Triangle) return 4.0f * std::fabs(p - 0.5f) - 1.0f;
    if constexpr (W == Wave::Saw) return 2.0f * p - 1.0f;
    return p < 0.5f ? 1.0f : -1.0f;
}

// The inner loop of every tone: one wave shape, no per-sample switch, no per-sample exp.
template <Wave W>
void ToneLoop(Buf& b, float start, float dur, float f0, float f1, float amp, const Env& env) {
    long n = Index(dur), len = b.Len(), j = Index(start);
    if (b.wrap) j %= len;
    else n = std::min(n, len - j);
    float inc = f0 / RATE;
    // The step is multiplied by this at every sample, so n samples carry it from f0 to f1 in equal
    // musical intervals: 900 to 350 Hz passes about 561 Hz halfway. Equal frequencies give exactly
    // 1, which the test for a steady sine below relies on. n is already cut to the buffer, so a
    // cut glide still arrives at f1.
    float ratio = f0 == f1 ? 1.0f : float(std::pow(double(f1) / f0, 1.0 / double(std::max(n, 1L))));
    float phase = 0;
    EnvGen gen(env, dur);
    float* s = b.s.data();
    // A steady sine takes the fast path: rendered flat by AccumulateSine, then shaped. AddShaped
    // gets the original start because it does its own wrapping and cutting.
    if (W == Wave::Sine && ratio == 1.0f) {
        // n is negative when the note starts past the end; cast to size_t unclamped, it would ask
        // for a huge vector.
        std::vector<float> voice(size_t(std::max(n, 0L)), 0.0f);
        AccumulateSine(voice.data(), n, inc, amp);
        AddShaped(b, start, dur, voice, env);
        return;
    }
    for (long i = 0; i < n; ++i, ++j) {
        if (j >= len) j -= len;
        s[j] += amp * gen.Next() * Shape<W>(phase);
        phase += inc;
        if (phase >= 1) phase -= 1;
        inc *= ratio;
    }
}

// A tone gliding exponentially from f0 to f1 over the note.
void AddTone(Buf& b, float start, float dur, float f0, float f1, float amp, Env env, Wave wave = Wave::Sine) {
    switch (wave) {
        case Wave::Sine: ToneLoop<Wave::Sine>(b, start, dur, f0, f1, amp, env); break;
        case Wave::Triangle: ToneLoop<Wave::Triangle>(b, start, dur, f0, f1, amp, env); break;
        case Wave::Saw: ToneLoop<Wave::Saw>(b, start, dur, f0, f1, amp, env); break;
        case Wave::Square: ToneLoop<Wave::Square>(b, start, dur, f0, f1, amp, env); break;
    }
}

// A steady note made of the first few harmonics (amps[0] is the fundamental) under one envelope.
void AddVoice(Buf& b, float start, float dur, float f, std::initializer_list<float> amps, Env env) {
    std::vector<float> voice(size_t(Index(dur)), 0.0f);
    float harmonic = 1;
    for (float a : amps) {
        // The n-th amplitude belongs to n times f: for 440 Hz the amounts go to 440, 880 and 1320
        // Hz. The frequencies only rise, so the first one too high ends the loop.
        float inc = f * harmonic++ / RATE;
        if (inc >= 0.49f) break;  // above Nyquist it would only alias
        AccumulateSine(voice.data(), long(voice.size()), inc, a);
    }
    AddShaped(b, start, dur, voice, env);
}

// decay is a time constant in seconds: the partial falls to about 37% in that time.
struct Partial {
    float freq, amp, decay;
};

// A struck object: decaying sines, each stopped once inaudible.
void AddStrike(Buf& b, float start, const std::vector<Partial>& partials, float gain = 1.0f) {
    for (const Partial& p : partials) {
        // After seven time constants a partial is at exp(-7), under 0.1% of its start. Limiting
        // the length to what is left of the buffer makes the release fall inside it, so a long
        // ring fades out rather than being cut off.
        float dur = std::min(p.decay * 7.0f, b.Seconds() - start);
        AddTone(b, start, dur, p.freq, p.freq, p.amp * gain, Env{0.0008f, 0, p.decay, 0.004f});
    }
}

// Filtered noise whose cutoff glides exponentially from c0 to c1.
void AddNoise(Buf& b, Noise& rng, float start, float dur, float amp, Env env, Pass pass, float c0, float c1,
              float q = 0.707f) {
    long n = Index(dur), at = Index(start);
    Svf svf(pass, c0, q);
    EnvGen gen(env, dur);
    for (long i = 0; i < n; ++i) {
        // Working out a cutoff costs a pow and a tan, so it moves only every 16 samples. The glide
        // is even in pitch: from 400 to 2500 Hz it passes 1000 Hz halfway.
        if (c1 != c0 && (i & 15) == 0) svf.Set(c0 * std::pow(c1 / c0, float(i) / float(std::max(n, 1L))), q);
        // Stops at the first sample past the end, and with it the draws from rng, so the length of
        // the buffer can affect the random values of later parts.
        if (!b.Add(at + i, amp * gen.Next() * svf.Process(rng.Next()))) break;
    }
}

void AddNoise(Buf& b, Noise& rng, float start, float dur, float amp, Env env, Pass pass, float cutoff) {
    AddNoise(b, rng, start, dur, amp, env, pass, cutoff, cutoff);
}

// Tiny random pops (burning wood, a match head).
void AddCrackles(Buf& b, Noise& rng, float from, float to, int count, float amp) {
    for (int i = 0; i < count; ++i) {
        float t = rng.Uniform(from, to);
        AddNoise(b, rng, t, 0.006f, amp * rng.Uniform(0.3f, 1.0f), Env{0.0002f, 0, 0.0012f, 0.001f}, Pass::High,
                 rng.Uniform(1500, 4000));
    }
}

// Adds to what dst already holds. Recipes build a part in a buffer of its own when a filter or a
// wobble must touch only that part, then bring it in here.
void Mix(Buf& dst, const Buf& src, float start, float gain = 1.0f) {
    long at = Index(start);
    for (long i = 0; i < src.Len(); ++i)
        if (!dst.Add(at + i, gain * src.s[size_t(i)])) break;
}

// Works on everything added so far and nothing added later, so its place in a recipe matters.
void FilterAll(Buf& b, Pass pass, float cutoff, float q = 0.707f) {
    Svf svf(pass, cutoff, q);
    for (float& v : b.s) v = svf.Process(v);
}

// Amplitude wobble between (1 - depth) and 1.
void Tremolo(Buf& b, float rate, float depth) {
    for (long i = 0; i < b.Len(); ++i) {
        // Worked out from i in double rather than summed up, so the wobble does not drift over a
        // long buffer.
        double phase = double(rate) * double(i) / RATE;
        // 1 + Sine runs from 0 to 2, so the gain dips by at most depth: a depth of 0.8 moves it
        // between 0.2 and 1.
        b.s[size_t(i)] *= 1.0f - depth * 0.5f * (1.0f + Sine(float(phase - std::floor(phase))));
    }
}

// Brings the sound to the wanted loudness and quantises. A sound whose peaks would then pass PEAK_LIMIT
// (a tick is mostly one transient) has its peaks rounded off by the soft knee and is levelled again, so
// every clip keeps the same loudness and the same headroom. Clips get a short fade at both ends so the
// mixer never starts or stops on a step.
std::vector<int16_t> Finish(Buf& b, double loudnessDb, bool fadeEnds) {
    if (fadeEnds) {
        // Taking at most a quarter of the length keeps the two fades from overlapping in a tiny
        // clip. At 44100 Hz they are 22 and 220 samples; a length of 0 skips its loop and so the
        // division.
        long in = std::min(b.Len() / 4, long(RATE * 0.0005f)), out = std::min(b.Len() / 4, long(RATE * 0.005f));
        for (long i = 0; i < in; ++i) b.s[size_t(i)] *= float(i) / float(in);
        for (long i = 0; i < out; ++i) b.s[size_t(b.Len() - 1 - i)] *= float(i) / float(out);
    }
    auto peak = [&] {
        float max = 0;
        for (float v : b.s) max = std::max(max, std::fabs(v));
        return max;
    };
    auto roundPeaks = [&] {
        // The knee works on levels, so the sign is taken off and put back. Peaks up to half of
        // PEAK_LIMIT stay as they are.
        for (float& v : b.s) v = std::copysign(SoftKnee(std::fabs(v), PEAK_LIMIT / 2, PEAK_LIMIT), v);
    };
    // Silence has no loudness to raise; levelling it would only ask for an enormous gain.
    if (peak() > 0) {
        for (int pass = 0; pass < LEVEL_PASSES; ++pass) {
            double now = LoudnessDb(b.s.data(), b.s.size(), kSynthRate);
            // Decibels of amplitude: a sound 6 dB too quiet gets 10^0.3, close to twice the level.
            float gain = float(std::pow(10.0, (loudnessDb - now) / 20));
            for (float& v : b.s) v *= gain;
            // Nothing was rounded after the last gain, so the loudness is on target and the work
            // is done.
            if (peak() <= PEAK_LIMIT) break;
            roundPeaks();
        }
        if (peak() > PEAK_LIMIT) roundPeaks();
    }
    std::vector<int16_t> out(b.s.size());
    for (size_t i = 0; i < b.s.size(); ++i) {
        float v = std::clamp(b.s[i] * 32767.0f, -32767.0f, 32767.0f);
        // The cast cuts towards zero, so half a step is added away from zero first: -8191.75
        // becomes -8192.25 and then -8192.
        out[i] = int16_t(v >= 0 ? v + 0.5f : v - 0.5f);
    }
    return out;
}

// --- the clips -----------------------------------------------------------------------------------------

using Recipe = std::function<Buf(Noise&)>;

Buf PushToInventory(Noise& rng) {
    Buf b(0.32f);
    // With decay 0 the noise swells for 0.12 s, and the 0.1 s release begins just as the attack
    // ends, since 0.22 - 0.1 = 0.12. The falling tone comes in over its last 0.02 s.
    AddNoise(b, rng, 0, 0.22f, 0.6f, Env{0.12f, 0, 0, 0.1f}, Pass::Band, 400, 2500, 1.2f);
    AddTone(b, 0.2f, 0.11f, 900, 350, 1.0f, Env{0.001f, 0, 0.03f, 0.01f});
    return b;
}

Buf Touch(Noise& rng) {
    Buf b(0.09f);
    AddTone(b, 0, 0.09f, 520, 440, 1.0f, Env{0.001f, 0, 0.025f, 0.01f});
    AddNoise(b, rng, 0, 0.01f, 0.3f, Env{0.0005f, 0, 0.003f, 0.002f}, Pass::Low, 3000);
    return b;
}

Buf Touch2(Noise& rng) {
    Buf b(0.1f);
    AddTone(b, 0, 0.1f, 660, 600, 1.0f, Env{0.001f, 0, 0.03f, 0.01f}, Wave::Triangle);
    AddTone(b, 0, 0.06f, 1320, 1200, 0.2f, Env{0.001f, 0, 0.015f, 0.01f});
    AddNoise(b, rng, 0, 0.008f, 0.2f, Env{0.0005f, 0, 0.002f, 0.002f}, Pass::High, 2000);
    return b;
}

Buf Tick(Noise& rng) {
    Buf b(0.05f);
    AddNoise(b, rng, 0, 0.01f, 1.0f, Env{0.0002f, 0, 0.0015f, 0.002f}, Pass::High, 3000);
    AddTone(b, 0, 0.04f, 4200, 4200, 0.6f, Env{0.0002f, 0, 0.006f, 0.005f});
    return b;
}

Buf Click(Noise& rng) {
    Buf b(0.06f);
    AddNoise(b, rng, 0, 0.012f, 1.0f, Env{0.0002f, 0, 0.002f, 0.002f}, Pass::Band, 2500, 2500, 1.0f);
    AddTone(b, 0, 0.05f, 1800, 1700, 0.7f, Env{0.0003f, 0, 0.01f, 0.005f});
    return b;
}

Buf Click2(Noise& rng) {
    Buf b(0.12f);
    for (auto [t, f] : {std::pair{0.0f, 1100.0f}, std::pair{0.05f, 1500.0f}}) {
        // The noise is centred above the tone, at 1980 Hz for the first click and 2700 Hz for the
        // second.
        AddNoise(b, rng, t, 0.01f, 0.8f, Env{0.0002f, 0, 0.002f, 0.002f}, Pass::Band, f * 1.8f, f * 1.8f, 1.0f);
        AddTone(b, t, 0.06f, f, f * 0.95f, 0.7f, Env{0.0003f, 0, 0.012f, 0.005f});
    }
    return b;
}

Buf Magic(Noise& rng) {
    Buf b(1.0f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f};
    for (int i = 0; i < 5; ++i) {
        // The notes start 0.09 s apart, so the fifth begins at 0.36 s and ends at 0.96 s, still
        // inside the buffer.
        float t = 0.09f * float(i);
        AddTone(b, t, 0.6f, notes[i], notes[i], 0.5f, Env{0.005f, 0, 0.25f, 0.05f});
        AddTone(b, t, 0.4f, notes[i] * 2, notes[i] * 2, 0.15f, Env{0.005f, 0, 0.12f, 0.05f});
    }
    // shimmer: a bright noise band fluttering over a high vibrato tone
    Buf shimmer(1.0f);
    AddNoise(shimmer, rng, 0, 1.0f, 0.5f, Env{0.3f, 0, 0.25f, 0.2f}, Pass::Band, 5000, 8000, 4.0f);
    // The shimmer has its own buffer so that this flutter leaves the notes steady.
    Tremolo(shimmer, 14.0f, 0.8f);
    Mix(b, shimmer, 0);
    Osc osc;
    Env env{0.35f, 0, 0.3f, 0.2f};
    for (long i = 0; i < b.Len(); ++i) {
        float t = float(i) / RATE;
        // The pitch swings 1% either way, about 21 Hz, seven times a second. AddTone can only
        // glide one way, hence the oscillator driven by hand.
        float f = 2093.0f * (1.0f + 0.01f * Sine(float(std::fmod(7.0 * t, 1.0))));
        b.s[size_t(i)] += 0.12f * env.At(t, 1.0f) * osc.Next(f, Wave::Sine);
    }
    return b;
}

Buf Dz(Noise&) {
    Buf b(0.25f);
    Env env{0.005f, 0.2f, 0, 0.03f};
    AddTone(b, 0, 0.25f, 120, 118, 0.6f, env, Wave::Square);
    AddTone(b, 0, 0.25f, 240, 236, 0.25f, env, Wave::Saw);
    // Comes after both tones, so it dulls the hard upper harmonics of the square and the saw
    // together.
    FilterAll(b, Pass::Low, 1500);
    return b;
}

Buf Beep(Noise&) {
    Buf b(0.15f);
    AddTone(b, 0, 0.15f, 1000, 1000, 1.0f, Env{0.005f, 0.12f, 0, 0.02f});
    return b;
}

Buf Beep2(Noise&) {
    Buf b(0.24f);
    AddTone(b, 0, 0.11f, 880, 880, 1.0f, Env{0.004f, 0.09f, 0, 0.015f});
    // Starts 10 ms after the first beep ends and runs to the end of the buffer, 0.12 + 0.12 =
    // 0.24.
    AddTone(b, 0.12f, 0.12f, 1320, 1320, 1.0f, Env{0.004f, 0.1f, 0, 0.015f});
    return b;
}

Buf Blow(Noise& rng) {
    Buf b(0.6f);
    AddNoise(b, rng, 0, 0.6f, 1.0f, Env{0.15f, 0.1f, 0, 0.3f}, Pass::Band, 600, 900, 0.8f);
    AddNoise(b, rng, 0, 0.6f, 0.4f, Env{0.15f, 0.1f, 0, 0.3f}, Pass::Low, 300);
    FilterAll(b, Pass::Low, 2000);  // breath, not hiss
    return b;
}

Buf Snake(Noise& rng) {
    Buf b(0.8f);
    AddNoise(b, rng, 0, 0.8f, 1.0f, Env{0.1f, 0.3f, 0, 0.3f}, Pass::High, 4000, 5000);
    Tremolo(b, 18.0f, 0.35f);
    return b;
}

Buf Tap(Noise& rng) {
    Buf b(0.08f);
    AddTone(b, 0, 0.08f, 320, 260, 1.0f, Env{0.0005f, 0, 0.015f, 0.01f});
    AddNoise(b, rng, 0, 0.02f, 0.6f, Env{0.0002f, 0, 0.004f, 0.004f}, Pass::Band, 1800, 1800, 1.5f);
    return b;
}

Buf Matches(Noise& rng) {
    Buf b(0.8f);
    Buf scrape(0.16f);
    AddNoise(scrape, rng, 0, 0.16f, 0.7f, Env{0.01f, 0.08f, 0.03f, 0.02f}, Pass::Band, 2500, 3500, 0.7f);
    // Done before the flare is added, so only the scrape stutters.
    Tremolo(scrape, 60.0f, 0.7f);
    Mix(b, scrape, 0);
    AddNoise(b, rng, 0.12f, 0.68f, 1.0f, Env{0.03f, 0, 0.25f, 0.1f}, Pass::Low, 1200, 600);
    AddCrackles(b, rng, 0.15f, 0.7f, 10, 0.5f);
    return b;
}

Buf Roar(Noise& rng) {
    Buf b(1.2f);
    Env env{0.25f, 0.5f, 0, 0.45f};
    // Two filters in a row fall off twice as steeply as one, which keeps the noise and the voice
    // dark.
    Svf lp1(Pass::Low, 300), lp2(Pass::Low, 300);
    Svf body(Pass::Low, 400), body2(Pass::Low, 400);
    Osc saw;
    for (long i = 0; i < b.Len(); ++i) {
        float t = float(i) / RATE;
        if ((i & 15) == 0) {
            // Half a sine over the 1.2 s: the cutoff opens from 250 Hz to 450 Hz at 0.6 s and
            // closes again.
            float c = 250.0f + 200.0f * std::sin(float(TAU / 2.4) * t);
            lp1.Set(c, 0.707f);
            lp2.Set(c, 0.707f);
        }
        // The level moves between 0.2 and 1 around 28 times a second, and the inner sine makes
        // that rate waver so it does not sound mechanical.
        float growl = 0.6f + 0.4f * std::sin(float(TAU) * 28.0f * t + 3.0f * std::sin(float(TAU) * 3.0f * t));
        float noise = lp2.Process(lp1.Process(rng.Next())) * 3.0f;
        float f = 65.0f * (1.0f + 0.08f * std::sin(float(TAU) * 4.5f * t));
        float voice = body2.Process(body.Process(saw.Next(f, Wave::Saw))) * 0.5f;
        b.s[size_t(i)] = env.At(t, 1.2f) * growl * (noise + voice);
    }
    return b;
}

Buf MachineOpen(Noise& rng) {
    Buf b(1.2f);
    Buf motor(0.86f);
    Osc saw, sine;
    double f = 55;
    // Multiplying by this at each sample takes the motor from 55 Hz to 140 Hz over its length;
    // double keeps the rounding small over so many multiplications.
    double ratio = std::pow(140.0 / 55.0, 1.0 / double(motor.Len()));
    Env env{0.1f, 0, 0, 0.05f};
    for (long i = 0; i < motor.Len(); ++i, f *= ratio) {
        float t = float(i) / RATE;
        motor.s[size_t(i)] = env.At(t, motor.Seconds()) *
                             (0.6f * saw.Next(float(f), Wave::Saw) + 0.3f * sine.Next(float(f) * 2, Wave::Sine));
    }
    // Filtered on its own, before the clunk joins, so the latch stays bright.
    FilterAll(motor, Pass::Low, 900);
    Mix(b, motor, 0);
    // the clunk as it latches open
    AddTone(b, 0.85f, 0.3f, 110, 70, 1.0f, Env{0.001f, 0, 0.06f, 0.02f});
    AddNoise(b, rng, 0.85f, 0.12f, 0.8f, Env{0.0005f, 0, 0.02f, 0.01f}, Pass::Low, 1200);
    AddStrike(b, 0.86f, {{1250, 0.2f, 0.04f}, {2010, 0.12f, 0.03f}});
    return b;
}

Buf Unlock(Noise& rng) {
    Buf b(0.35f);
    AddNoise(b, rng, 0, 0.01f, 0.6f, Env{0.0002f, 0, 0.002f, 0.002f}, Pass::Band, 3500, 3500, 1.0f);
    AddStrike(b, 0, {{2600, 0.5f, 0.015f}, {4100, 0.3f, 0.01f}});
    AddNoise(b, rng, 0.13f, 0.01f, 0.7f, Env{0.0002f, 0, 0.002f, 0.002f}, Pass::Band, 2500, 2500, 1.0f);
    AddStrike(b, 0.13f, {{1900, 0.5f, 0.02f}, {3300, 0.3f, 0.012f}});
    AddTone(b, 0.13f, 0.15f, 220, 180, 0.6f, Env{0.001f, 0, 0.03f, 0.01f});
    return b;
}

Buf Okay(Noise&) {
    Buf b(0.42f);
    AddTone(b, 0, 0.16f, 784, 784, 0.8f, Env{0.005f, 0, 0.12f, 0.02f});
    AddTone(b, 0, 0.16f, 1568, 1568, 0.2f, Env{0.005f, 0, 0.06f, 0.02f});
    // The second note enters while the first is still fading, from 0.12 to 0.16 s, so the two join
    // without a gap.
    AddTone(b, 0.12f, 0.3f, 1046.5f, 1046.5f, 0.8f, Env{0.005f, 0, 0.2f, 0.05f});
    AddTone(b, 0.12f, 0.3f, 2093, 2093, 0.2f, Env{0.005f, 0, 0.1f, 0.05f});
    return b;
}

Buf Gun(Noise& rng) {
    Buf b(0.5f);
    AddNoise(b, rng, 0, 0.5f, 1.0f, Env{0.0005f, 0, 0.06f, 0.05f}, Pass::Low, 6000, 800);
    AddTone(b, 0, 0.25f, 120, 45, 0.9f, Env{0.001f, 0, 0.07f, 0.03f});
    AddNoise(b, rng, 0.02f, 0.48f, 0.3f, Env{0.01f, 0, 0.15f, 0.05f}, Pass::Low, 500);
    return b;
}

Buf Glass(Noise& rng) {
    Buf b(0.7f);
    AddNoise(b, rng, 0, 0.02f, 0.6f, Env{0.0003f, 0, 0.01f, 0.005f}, Pass::High, 5000);
    // The partials are not whole multiples of the lowest (3710 / 2350 is about 1.58), so they ring
    // like struck glass, not like a sung note, and the higher ones die sooner.
    AddStrike(b, 0, {{2350, 1.0f, 0.25f}, {3710, 0.7f, 0.18f}, {5180, 0.55f, 0.12f}, {6930, 0.4f, 0.08f},
                     {8420, 0.3f, 0.05f}});
    // falling shards
    AddStrike(b, 0.12f, {{3120, 0.4f, 0.08f}, {4870, 0.3f, 0.05f}, {7340, 0.2f, 0.03f}});
    AddStrike(b, 0.21f, {{2760, 0.3f, 0.07f}, {5520, 0.25f, 0.04f}, {8010, 0.15f, 0.03f}});
    return b;
}

Buf Wind(Noise& rng) {
    Buf b(1.5f);
    Env env{0.5f, 0.4f, 0, 0.6f};
    Svf band(Pass::Band, 500, 1.5f), low(Pass::Low, 250);
    for (long i = 0; i < b.Len(); ++i) {
        float t = float(i) / RATE;
        // The centre sweeps between 220 and 880 Hz, 0.7 times a second, which makes the gusts.
        if ((i & 15) == 0) band.Set(550.0f * (1.0f + 0.6f * std::sin(float(TAU) * 0.7f * t)), 1.5f);
        float n = rng.Next();
        // One noise sample feeds both filters, so the gust and the rumble under it belong to the
        // same wind.
        b.s[size_t(i)] = env.At(t, 1.5f) * (band.Process(n) + 0.5f * low.Process(n));
    }
    FilterAll(b, Pass::Low, 1200);  // the band's skirts would otherwise leave a hiss on top
    return b;
}

Buf StartEngine(Noise& rng) {
    Buf b(1.5f);
    // the starter cranks a few times
    AddTone(b, 0, 0.6f, 160, 200, 0.2f, Env{0.02f, 0.5f, 0, 0.05f}, Wave::Saw);
    for (int k = 0; k < 5; ++k) {
        // The fifth crank starts at 0.48 s and ends at 0.58 s, just before the engine comes in at
        // 0.6 s.
        float t = 0.12f * float(k);
        AddNoise(b, rng, t, 0.1f, 0.6f, Env{0.005f, 0, 0.03f, 0.02f}, Pass::Low, 500);
        AddTone(b, t, 0.1f, 90, 70, 0.5f, Env{0.003f, 0, 0.04f, 0.02f});
    }
    // then it catches: revs up and settles to idle
    Buf engine(0.9f);
    Osc saw;
    Env env{0.05f, 0, 0, 0.2f};
    for (long i = 0; i < engine.Len(); ++i) {
        float t = float(i) / RATE;
        // Starts at 32 Hz, peaks at about 60 Hz after some 0.05 s, when the fast rise has nearly
        // caught up with the slower fall, then settles back towards 32 Hz.
        float f = 32.0f + 16.0f * std::exp(-t / 0.15f) * (1.0f - std::exp(-t / 0.03f)) * 3.0f;
        float firing = 0.7f + 0.3f * std::sin(float(TAU) * f * 0.5f * t);
        engine.s[size_t(i)] = env.At(t, engine.Seconds()) * firing * saw.Next(f, Wave::Saw);
    }
    FilterAll(engine, Pass::Low, 350);
    FilterAll(engine, Pass::Low, 600);
    // The engine's 0.9 s end exactly with the buffer, 0.6 + 0.9 = 1.5.
    Mix(b, engine, 0.6f, 1.5f);
    return b;
}

Buf Projector(Noise& rng) {
    Buf b(1.2f);
    Env env{0.1f, 0, 0, 0.15f};
    AddTone(b, 0, 1.2f, 100, 100, 0.25f, env);
    AddTone(b, 0, 1.2f, 200, 200, 0.1f, env, Wave::Saw);
    // the film gate clatters at 24 frames a second
    for (int k = 0; k < 28; ++k) {
        float t = float(k) / 24.0f;
        // Every other click is weaker, and each takes its level from the whole sound's envelope,
        // so the clatter fades in and out together with the hum.
        float amp = (k % 2 ? 0.5f : 0.8f) * env.At(t, 1.2f);
        AddNoise(b, rng, t, 0.012f, amp, Env{0.0003f, 0, 0.003f, 0.003f}, Pass::Band, 2500, 2500, 1.2f);
    }
    FilterAll(b, Pass::High, 60);
    return b;
}

Buf MenHmm(Noise&) {
    Buf b(0.6f);
    Env env{0.06f, 0, 0, 0.15f};
    Osc saw;
    Svf lp(Pass::Low, 450), nasal(Pass::Band, 250, 3.0f);
    for (long i = 0; i < b.Len(); ++i) {
        float t = float(i) / RATE;
        float contour = 105.0f + 15.0f * std::sin(float(TAU / 2 / 0.6) * t);  // up and down again, thoughtful
        // A slight vibrato, 1% five times a second, on top of the slow contour.
        float f = contour * (1.0f + 0.01f * std::sin(float(TAU) * 5.0f * t));
        float x = saw.Next(f, Wave::Saw);
        b.s[size_t(i)] = env.At(t, 0.6f) * (lp.Process(x) + 0.8f * nasal.Process(x));
    }
    return b;
}

Buf Helicopter(Noise& rng) {
    Buf b(1.5f);
    Env env{0.2f, 0, 0, 0.25f};
    // At 11 beats a second the seventeenth starts at 16 / 11, about 1.45 s; an eighteenth would
    // fall past the 1.5 s buffer.
    for (int k = 0; k < 17; ++k) {
        float t = float(k) / 11.0f;
        // Read once for each beat, so the beats swell as steps: the one at 0.09 s gets about 0.45
        // and those after 0.2 s get the full level, until the release.
        float amp = env.At(t, 1.5f);
        AddNoise(b, rng, t, 0.08f, amp, Env{0.004f, 0, 0.025f, 0.01f}, Pass::Low, 400);
        AddTone(b, t, 0.08f, 70, 50, 0.7f * amp, Env{0.003f, 0, 0.03f, 0.01f});
    }
    AddTone(b, 0, 1.5f, 1800, 1850, 0.03f, env);
    AddTone(b, 0, 1.5f, 45, 45, 0.15f, env);
    return b;
}

Buf Generator(Noise& rng) {
    Buf b(1.2f);
    Env env{0.1f, 0, 0, 0.15f};
    AddTone(b, 0, 1.2f, 50, 50, 0.6f, env, Wave::Saw);
    AddTone(b, 0, 1.2f, 100, 100, 0.4f, env);
    AddNoise(b, rng, 0, 1.2f, 0.15f, env, Pass::Low, 800);
    FilterAll(b, Pass::Low, 600);
    // After the filter, so hum and noise throb together, between 0.75 and 1, seven times a second.
    Tremolo(b, 7.0f, 0.25f);
    return b;
}

Buf BreakWood(Noise& rng) {
    Buf b(0.5f);
    AddNoise(b, rng, 0, 0.08f, 1.0f, Env{0.0005f, 0, 0.03f, 0.01f}, Pass::Band, 900, 900, 1.0f);
    AddTone(b, 0, 0.15f, 180, 120, 0.5f, Env{0.001f, 0, 0.03f, 0.01f});
    AddStrike(b, 0, {{410, 0.3f, 0.05f}, {930, 0.2f, 0.03f}});
    for (int k = 0; k < 6; ++k) {
        // Splinters start between 0.03 and 0.3 s and last 0.03 s, so all of them end well inside
        // the buffer. Each glides between two random cutoffs, some upwards and some downwards.
        float t = rng.Uniform(0.03f, 0.3f);
        AddNoise(b, rng, t, 0.03f, rng.Uniform(0.2f, 0.6f), Env{0.0005f, 0, 0.006f, 0.005f}, Pass::Band,
                 rng.Uniform(500, 1500), rng.Uniform(500, 1500), 1.5f);
    }
    return b;
}

Buf NogMetal(Noise& rng) {
    Buf b(0.6f);
    // knock-knock on a hollow metal panel
    for (auto [t, g] : {std::pair{0.0f, 1.0f}, std::pair{0.18f, 0.75f}}) {
        AddNoise(b, rng, t, 0.01f, 0.5f * g, Env{0.0003f, 0, 0.004f, 0.003f}, Pass::Low, 2000);
        // The partials stay the same for both knocks and only the gain differs, so the second
        // sounds like the same panel hit more softly.
        AddStrike(b, t, {{180, 1.0f, 0.18f}, {472, 0.6f, 0.12f}, {835, 0.4f, 0.08f}, {1290, 0.25f, 0.05f}}, g);
    }
    return b;
}

Buf Metal(Noise& rng) {
    Buf b(1.0f);
    AddNoise(b, rng, 0, 0.02f, 0.5f, Env{0.0003f, 0, 0.006f, 0.005f}, Pass::Band, 3000, 3000, 1.0f);
    // detuned pairs beat like a real plate
    AddStrike(b, 0, {{523, 0.5f, 0.45f}, {527, 0.5f, 0.45f}, {1371, 0.7f, 0.3f}, {2193, 0.5f, 0.22f},
                     {3018, 0.35f, 0.15f}, {4211, 0.25f, 0.1f}});
    return b;
}

Buf Hey(Noise& rng) {
    Buf b(0.45f);
    AddNoise(b, rng, 0, 0.08f, 0.35f, Env{0.02f, 0.03f, 0, 0.03f}, Pass::Band, 1500, 1500, 0.7f);
    Env env{0.04f, 0, 0, 0.12f};
    Osc saw;
    Svf f1(Pass::Band, 530, 4.0f), f2(Pass::Band, 1850, 5.0f), low(Pass::Low, 3000);
    // The voice enters while the breath noise, 0.08 s long, is still sounding, and its 0.4 s end
    // with the buffer.
    long start = Index(0.05f);
    float dur = 0.4f;
    for (long i = 0; i + start < b.Len(); ++i) {
        float t = float(i) / RATE;
        float glide = std::min(t / dur, 1.0f);  // "e" sliding to "i"
        if ((i & 15) == 0) {
            // The two band-pass filters act as the mouth's resonances: the lower moves from 530 to
            // 300 Hz and the upper from 1850 to 2300 Hz as glide goes from 0 to 1.
            f1.Set(530 - 230 * glide, 4.0f);
            f2.Set(1850 + 450 * glide, 5.0f);
        }
        // The pitch rises from 160 Hz to 200 Hz after about 0.15 s, then drops to about 128 Hz at
        // the end.
        float f = 160.0f + 40.0f * std::sin(float(TAU / 2) * glide * 1.3f);
        float x = low.Process(saw.Next(f, Wave::Saw));
        b.s[size_t(start + i)] += env.At(t, dur) * (f1.Process(x) + 0.5f * f2.Process(x));
    }
    return b;
}

Buf Crow(Noise&) {
    Buf b(0.9f);
    for (float start : {0.0f, 0.45f}) {
        // Each caw starts with a fresh buffer, oscillator and filters, so the second repeats the
        // first exactly.
        Buf caw(0.32f);
        Osc saw;
        Svf f1(Pass::Band, 1300, 1.5f), f2(Pass::Band, 2600, 2.0f);
        Env env{0.02f, 0.05f, 0.12f, 0.08f};
        for (long i = 0; i < caw.Len(); ++i) {
            float t = float(i) / RATE;
            float f = 520.0f * std::pow(440.0f / 520.0f, t / 0.32f);
            // The level shakes between 0.1 and 1, 70 times a second, which is too fast to hear as
            // separate pulses and so gives the hoarseness.
            float rasp = 0.55f + 0.45f * std::sin(float(TAU) * 70.0f * t);
            float x = saw.Next(f, Wave::Saw) * rasp;
            caw.s[size_t(i)] = env.At(t, 0.32f) * (f1.Process(x) + 0.4f * f2.Process(x));
        }
        Mix(b, caw, start);
    }
    return b;
}

Buf Coins(Noise& rng) {
    Buf b(0.7f);
    for (int k = 0; k < 8; ++k) {
        float t = rng.Uniform(0.0f, 0.45f);
        float f = rng.Uniform(2800, 4200);
        float g = rng.Uniform(0.4f, 1.0f);
        AddNoise(b, rng, t, 0.005f, 0.3f * g, Env{0.0002f, 0, 0.001f, 0.001f}, Pass::High, 4000);
        // The upper partials are fixed ratios of f, so each coin keeps the same timbre at its own
        // pitch. A late coin is shortened by AddStrike to fit the buffer.
        AddStrike(b, t, {{f, 1.0f, 0.12f}, {f * 1.47f, 0.5f, 0.08f}, {f * 2.09f, 0.3f, 0.05f}}, g);
    }
    return b;
}

Buf FireIgnite(Noise& rng) {
    Buf b(0.9f);
    Buf whoosh(0.9f);
    Svf lp(Pass::Low, 300);
    Env env{0.08f, 0, 0.3f, 0.1f};
    for (long i = 0; i < whoosh.Len(); ++i) {
        float t = float(i) / RATE;
        if ((i & 15) == 0) {
            float up = 300.0f * std::pow(2500.0f / 300.0f, std::min(t / 0.15f, 1.0f));
            // Both halves meet at 2500 Hz when t is 0.15, since 700 + 1800 = 2500, so the cutoff
            // has no jump where the rise turns into the fall towards 700 Hz.
            lp.Set(t < 0.15f ? up : 700.0f + 1800.0f * std::exp(-(t - 0.15f) / 0.1f), 0.707f);
        }
        whoosh.s[size_t(i)] = env.At(t, 0.9f) * lp.Process(rng.Next());
    }
    Mix(b, whoosh, 0);
    AddNoise(b, rng, 0, 0.9f, 0.4f, Env{0.05f, 0, 0.35f, 0.1f}, Pass::Low, 200);
    AddCrackles(b, rng, 0.1f, 0.8f, 12, 0.4f);
    return b;
}

// The one table behind both ClipNames and SynthesizeClip; a new clip needs only its function and
// an entry here. Names are compared whole, so the order matters only for the list that ClipNames
// returns.
const std::vector<std::pair<std::string, Recipe>>& Recipes() {
    static const std::vector<std::pair<std::string, Recipe>> recipes = {
        {"sndPushToInventory", PushToInventory}, {"sndTouch", Touch},
        {"sndTick", Tick},                       {"sndClick", Click},
        {"sndClick2", Click2},                   {"sndMagic", Magic},
        {"sndDz", Dz},                           {"sndBeep2", Beep2},
        {"sndBeep", Beep},                       {"sndBlow", Blow},
        {"sndTouch2", Touch2},                   {"sndSnake", Snake},
        {"sndTap", Tap},                         {"sndMatches", Matches},
        {"sndRoar", Roar},                       {"sndMachineOpen", MachineOpen},
        {"sndUnlock", Unlock},                   {"sndOkay", Okay},
        {"sndGun", Gun},                         {"sndGlass", Glass},
        {"sndWind", Wind},                       {"sndStartEngine", StartEngine},
        {"sndProjector", Projector},             {"sndMenHmm", MenHmm},
        {"sndHelicopter", Helicopter},           {"sndGenerator", Generator},
        {"sndBreakWood", BreakWood},             {"sndNogMetal", NogMetal},
        {"sndMetal", Metal},                     {"sndHey", Hey},
        {"sndCrow", Crow},                       {"sndCoins", Coins},
        {"fireIgnite", FireIgnite},
    };
    return recipes;
}

// Note 69 is 440 Hz and twelve steps double the frequency, so 81 gives 880 Hz and 57 gives 220 Hz.
float Midi(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f); }

}  // namespace

const std::vector<std::string>& ClipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, recipe] : Recipes()) n.push_back(name);
        return n;
    }();
    return names;
}

std::vector<int16_t> SynthesizeClip(const std::string& name) {
    for (const auto& [clipName, recipe] : Recipes()) {
        if (clipName != name) continue;
        // A new generator for each call, so a clip does not depend on which others were made
        // before it.
        Noise rng(Seed(name));
        Buf b = recipe(rng);
        return Finish(b, kClipLoudnessDb, true);
    }
    // An unknown name gives no samples; MixDown then adds nothing for that cue.
    return {};
}

std::vector<int16_t> SynthesizeMusicLoop() {
    // 16 beats at 80 bpm: C maj7, A m7, F maj7, G. Every note is rendered circularly, so tails that run
    // past the end sound at the start and the loop point is seamless.
    constexpr float BEAT = 0.75f;
    Buf b(16 * BEAT);
    // Must be set before the first note is added, as AddShaped would otherwise cut the tails at
    // the end. The loop is 16 * 0.75 = 12 s long.
    b.wrap = true;
    const int chords[4][4] = {{48, 64, 67, 71}, {45, 60, 64, 67}, {41, 57, 60, 64}, {43, 59, 62, 67}};
    for (int c = 0; c < 4; ++c) {
        float t = 4 * BEAT * float(c);
        // A chord runs 0.6 s into the next one. Its release starts at 3.6 - 0.8 = 2.8 s, so it
        // fades out while the next chord swells in.
        float dur = 4 * BEAT + 0.6f;
        Env pad{0.4f, 0, 0, 0.8f};
        // Starts at 1 because the first number in each row is the bass note, played separately
        // below.
        for (int v = 1; v < 4; ++v) AddVoice(b, t, dur, Midi(chords[c][v]), {0.12f, 0.03f, 0.015f}, pad);
        for (int beat : {0, 2}) {
            // The first bass note of a bar is an octave below the written one and the second is as
            // written: 36 and then 48 for the first chord.
            float f = Midi(chords[c][0] - 12 * (beat == 2 ? 0 : 1));
            AddVoice(b, t + BEAT * float(beat), 2 * BEAT, f, {0.35f, 0.08f}, Env{0.01f, 0, 0.6f, 0.2f});
        }
    }
    struct Note {
        float beat;
        int midi;
        float beats;
    };
    const Note melody[] = {{0, 76, 1},    {1, 79, 0.5f},  {1.5f, 81, 0.5f}, {2, 79, 1},     {3, 76, 1},
                           {4, 72, 1},    {5, 76, 0.5f},  {5.5f, 74, 0.5f}, {6, 72, 1.5f},  {7.5f, 69, 0.5f},
                           {8, 69, 1},    {9, 72, 1},     {10, 77, 1},      {11, 76, 1},    {12, 74, 1.5f},
                           {13.5f, 71, 0.5f}, {14, 74, 1}, {15, 67, 1}};
    for (const Note& n : melody) {
        // The extra 0.5 s lets a note ring into the next. The last one starts at 11.25 s and ends
        // at 12.5 s, so its final 0.5 s lands at the start of the loop.
        float dur = n.beats * BEAT + 0.5f;
        AddVoice(b, n.beat * BEAT, dur, Midi(n.midi), {0.3f, 0.08f, 0.03f}, Env{0.01f, 0, 0.45f, 0.3f});
    }
    // No fades here: they would leave a dip in the sound at each pass of the loop point.
    return Finish(b, kMusicLoudnessDb, false);
}

}  // namespace lumi
