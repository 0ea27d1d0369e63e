#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scorvia {

/// One key event of a scripted performance; velocity 0 is a release.
struct TimedNote {
    std::int32_t timeMs = 0;
    std::int32_t note = 0;
    std::int32_t velocity = 0;
};

/// Reads lines "<ms> on <note> <velocity>" and "<ms> off <note>" ('#' starts a comment). Returns false
/// and a message naming the line on bad input.
bool ParseEventText(std::string_view text, std::vector<TimedNote>& out, std::string& error);

/// Reads the note-ons and note-offs of a standard MIDI file (formats 0 and 1), timed in ms through
/// its tempo map. Returns false with a message on a malformed file.
bool ParseMidiFile(const std::vector<std::uint8_t>& bytes, std::vector<TimedNote>& out, std::string& error);

} // namespace scorvia
