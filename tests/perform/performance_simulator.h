#pragma once

// Performances for judging tests: the score's own note table played back exactly, or played as a
// person plays it, with tempo drift, uneven timing, rolled chords, notes held shorter or longer,
// and a few slips. Seeded: the same seed gives the same performance.

#include "app/judge_runner.h"
#include "state/form1.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scorvia::testing {

/// One note the run expects, or the second voice of a key the chord holds twice.
struct ScoreNote {
    std::int32_t note = 0; ///< note index
    std::int32_t tick = 0; ///< when it is played, in ticks from the start
    std::int32_t durationTicks = 0;
    int midi = 60;
    bool unison = false; ///< a second voice on the key of another note of its chord
};

/// The notes a run of f expects with its range, hand choice and options, in the order it expects
/// them, with the second voices of unisons. Ticks count on through repeats.
std::vector<ScoreNote> ExpectedScoreNotes(Form1& f);

/// The score's own note-ons and note-offs at a steady pace, every voice struck.
std::vector<TimedNote> ExactRendition(const std::vector<ScoreNote>& notes, double msPerTick = 10.0);

/// What the simulated player did wrong, by note index.
struct InjectedSlips {
    std::vector<std::int32_t> omitted;             ///< notes left out
    std::vector<std::int32_t> wrongKey;            ///< notes played on a neighbouring key instead
    std::vector<std::int32_t> skippedBeat;         ///< notes of the beat the player skipped
    std::int32_t rushFromTick = 0, rushToTick = 0; ///< the stretch played ahead of the beat
    int Missed() const { return static_cast<int>(omitted.size() + wrongKey.size() + skippedBeat.size()); }
};

struct SimulatedPerformance {
    std::vector<TimedNote> events;
    InjectedSlips slips;
    std::vector<std::int32_t> playedRight;  ///< notes played as written
    std::vector<std::int32_t> touchedTicks; ///< onsets of the chords a slip touched
};

struct SimulatorOptions {
    std::uint32_t seed = 1;
    bool slips = true;
};

/// A person's performance of the notes (second voices of unisons are struck once).
SimulatedPerformance SimulatePerformance(const std::vector<ScoreNote>& notes,
                                         const SimulatorOptions& options);

/// The events in the text form `scorvia-cli judge --events` reads.
std::string EventText(const std::vector<TimedNote>& events);

} // namespace scorvia::testing
