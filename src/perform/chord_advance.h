#pragma once

#include "perform/place_search.h"
#include "perform/run_verdict.h"
#include "state/engraving.h"
#include "state/run_options.h"
#include "state/run_state.h"
#include "state/score.h"

#include <optional>
#include <vector>

namespace scorvia {

/// Sets up the next chord of a run. In display mode (fLookAhead false) it fills `ExpectedNotes`,
/// and the verdict gets the keys to highlight, the notes to mark and the view to aim; in look-ahead
/// mode it only fills `NextChord`. The repeats come from the engraving. Returns true when a chord
/// has been set up (or the run has passed the end of the range).
bool AdvanceChord(RunState& run, const Score& score, const RunOptions& options, const Engraving& engraving,
                  bool fLookAhead, RunVerdict& verdict);

/// Calls `AdvanceChord` in display mode until it reports. Each call moves on by at least one
/// position, so the bound grows with the score: a long passage for the other hand never stalls a run.
void AdvanceUntilChord(RunState& run, const Score& score, const RunOptions& options,
                       const Engraving& engraving, RunVerdict& verdict);

/// The chords after the look-ahead chord, as the advance would set them up, up to measuresAhead
/// measures past the current chord's and never past a repeat or the end of the range. Leaves the
/// run where it is.
std::vector<PlaceChord> ChordsAhead(RunState& run, const Score& score, const RunOptions& options,
                                    const Engraving& engraving, int measuresAhead);

/// Counts of marks 1 and 2 over every note and both passes.
struct MarkCounts {
    std::int32_t correct = 0;
    std::int32_t wrong = 0;
};
MarkCounts CountMarks(const Score& score);

/// The note-ons that were neither a note of the score nor a replay the mode asks for; never
/// negative, so a missed note cannot make up for an extra one.
std::int32_t ExtraNotes(const RunState& run, const RunOptions& options, const MarkCounts& c);

/// The running score in percent: right notes less extra notes over the notes judged, never below
/// 0; none before anything has been judged.
std::optional<std::int32_t> RunningScore(const MarkCounts& c, std::int32_t extra);

/// The counters after recounting the marks of both passes.
void UpdateCounts(const RunState& run, const Score& score, const RunOptions& options, RunFigures& figures);

/// The extra notes, and the running score (also as `lblNotes` when alsoNotes) once something has
/// been judged.
void ShowRunningScore(const RunState& run, const Score& score, const RunOptions& options, bool alsoNotes,
                      RunFigures& figures);

/// At the end of a run that finished by itself: every note the run expected (in the pass it was
/// expected in) and that has no mark was missed. Recounts.
void MarkUnplayedNotesWrong(const RunState& run, Score& score, const RunOptions& options,
                            RunFigures& figures);

/// Whether the note at a position can be expected with the run's hand choice and options
/// (tie continuations, the other hand, ignored ornaments and inverted mordents are not).
bool IsExpectable(const Score& score, const RunOptions& options, std::int32_t position);

/// True when the practice range holds at least one note the hand choice and options let through.
bool RangeHasPlayableNote(const Score& score, const RunOptions& options);

} // namespace scorvia
