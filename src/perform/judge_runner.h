#pragma once

#include "state/form1.h"
#include "state/window_host.h"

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

/// What a headless run ended with.
struct JudgeOutcome {
    bool runFinished = false; ///< the run ended by itself
    std::int32_t endMs = 0;   ///< simulated time when the simulation stopped
};

/// Runs a whole practice run on a simulated clock: the run starts at 0, the run timer ticks at its
/// own intervals between events, each event reaches `ProcessNotes` at its time, and after the last
/// event the ticks go on until the run stops or ten simulated seconds have passed.
JudgeOutcome RunJudge(Form1& f, WindowHost& host, std::vector<TimedNote> events);

/// The judgement of the last run as one JSON object.
std::string JudgeJson(const Form1& f, const JudgeOutcome& outcome);

} // namespace scorvia
