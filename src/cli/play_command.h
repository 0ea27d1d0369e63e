#pragma once

#include <string>
#include <vector>

namespace scorvia {

/// `scorvia-cli play FILE [--tempo BPM] [--repeats] [--hands both|left|right] [--ornaments]
/// [--measures FIRST-LAST] [--smf OUT.mid] [--wav OUT.wav] [--server BASE]`: prints every message
/// that starting playback hands to the output queue, one JSON object per line, and optionally
/// writes it as a standard MIDI file or renders it to a WAV file.
int PlayCommand(const std::vector<std::string>& args, const std::string& appFolder);

} // namespace scorvia
