#pragma once

#include <functional>
#include <string>

namespace scorvia {

enum class MidiLogLevel { Debug, Info, Warning, Error };

/// Where the MIDI layer and the libraries under it (RtMidi, FluidSynth, JACK, ALSA) report what
/// they have to say. Nothing goes to stderr: without a sink the lines are dropped. The sink may be
/// called from any thread and must be thread-safe.
void SetMidiLogSink(std::function<void(MidiLogLevel, const std::string&)> sink);

void MidiLog(MidiLogLevel level, const std::string& text);

} // namespace scorvia
