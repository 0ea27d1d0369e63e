#pragma once

#include "state/form1.h"
#include "stats/timing_analysis.h"

#include <cstdint>

namespace scorvia {

/// The timing arrays of the last run as the analysis reads them: only the completed chords.
RunTiming LastRunTiming(const Form1& f);

/// The goal tempo: the number in the tempo box, 0 when it holds none.
std::int32_t GoalTempo(const Form1& f);

/// Ticks of the beat the tempo box counts: from the time signature and metronome mark where they
/// make a known pair, otherwise from the score's first notes and the metronome mark.
std::int32_t TempoBeatTicks(const Form1& f);

/// Every figure of the time accuracy window for the last run, without changing the window.
TimingFigures LastRunFigures(const Form1& f);

/// `SetRhythmAccuracyScore`: the final figures on the main window (`lblRhythm`, `lblNotes`,
/// `lblScore` with their tooltips). nStaccatoAccuracy is accepted and not used. With nothing
/// judged, `lblCorrect` keeps its text and the note accuracy and total show 0.
void SetRhythmAccuracyScore(Form1& f, double nRhythmAccuracy, double nNoteAccuracy, double nStaccatoAccuracy,
                            double nTempoAccuracy);

/// What opening the time accuracy window does to the main window: works out the figures of the
/// last run, rates it and returns the figures the window shows.
TimingFigures RateLastRun(Form1& f);

} // namespace scorvia
