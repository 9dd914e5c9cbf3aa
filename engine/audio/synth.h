#pragma once
// Every sound the game plays is synthesised at start (no recorded assets ship).
#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

constexpr int kSynthRate = 44100;
// Every effect clip is levelled to one loudness (LoudnessDb), the music loop under it.
constexpr double kClipLoudnessDb = -18;
constexpr double kMusicLoudnessDb = -24;

// Every clip name the game uses.
const std::vector<std::string>& ClipNames();
// Mono 16-bit samples at kSynthRate; empty for an unknown name.
std::vector<int16_t> SynthesizeClip(const std::string& name);
// A short seamless loop for the background music.
std::vector<int16_t> SynthesizeMusicLoop();

}  // namespace lumi
