#pragma once

#include "perform/place_search.h"
#include "state/form1.h"
#include "state/window_host.h"

#include <vector>

namespace scorvia {

constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kKeyWhiteHighlight = 0xFFFF80;
constexpr std::uint32_t kKeyBlackHighlight = 0xFFFF00;
constexpr std::uint32_t kCaptionBlue = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

/// Sets up the next chord of a run. In display mode (fLookAhead false) it fills `ExpectedNotes`,
/// highlights keys, marks the notes and aims the view; in look-ahead mode it only fills `NextChord`.
/// Returns true when a chord has been set up (or the run has passed the end of the range).
bool AdvanceChord(Form1& f, WindowHost& host, bool fLookAhead);

/// Calls `AdvanceChord` in display mode until it reports. Each call moves on by at least one
/// position, so the bound grows with the score: a long passage for the other hand never stalls a run.
void AdvanceUntilChord(Form1& f, WindowHost& host);

/// The chords after the look-ahead chord, as the advance would set them up, up to measuresAhead
/// measures past the current chord's and never past a repeat or the end of the range. Leaves the
/// run where it is.
std::vector<PlaceChord> ChordsAhead(Form1& f, WindowHost& host, int measuresAhead);

/// Recounts the marks of both passes and shows the counters.
void UpdateCounts(Form1& f);

/// Shows the running score: `lblNotesDiff`, and `lblScore` (and `lblNotes` when alsoNotes) once
/// something has been judged.
void ShowRunningScore(Form1& f, bool alsoNotes);

/// Counts of marks 1 and 2 over every note and both passes.
struct MarkCounts {
    std::int32_t correct = 0;
    std::int32_t wrong = 0;
};
MarkCounts CountMarks(const Form1& f);

/// The note-ons that were neither a note of the score nor a replay the mode asks for; never
/// negative, so a missed note cannot make up for an extra one.
std::int32_t ExtraNotes(const Form1& f, const MarkCounts& c);

/// At the end of a run that finished by itself: every note the run expected (in the pass it was
/// expected in) and that has no mark was missed.
void MarkUnplayedNotesWrong(Form1& f);

/// Whether the note at a position can be expected with the run's hand choice and options
/// (tie continuations, the other hand, ignored ornaments and inverted mordents are not).
bool IsExpectable(const Form1& f, std::int32_t position);

} // namespace scorvia
