#pragma once

#include "midi/midi_message.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace scorvia {

constexpr int kRenderRate = 44100;

/// Told the fraction done (0..1) now and then; returning false cancels the rendering.
using RenderProgress = std::function<bool(double fraction)>;

/// Plays a queue through the built-in synthesizer off-line, with no audio device: each message is
/// sent when the rendering reaches its time, and the sound runs on `tailMs` after the last one so
/// the final notes die away. Returns interleaved stereo samples at 44.1 kHz; empty with a reason in
/// `error` when the synthesizer cannot be set up or the rendering was cancelled.
std::vector<float> RenderQueue(std::span<const QueuedMidiMessage> messages, std::string& error,
                               const RenderProgress& progress = {}, std::int32_t tailMs = 2000);

/// Writes interleaved stereo samples as a 16-bit PCM WAV file; false with a reason on failure.
bool WriteWav(const std::string& path, std::span<const float> stereo, int rate, std::string& error);

/// Reads a 16-bit PCM stereo WAV file written by WriteWav into interleaved samples.
bool ReadWav(const std::string& path, std::vector<float>& stereo, int& rate, std::string& error);

} // namespace scorvia
