/*
 * Connects the last run's recorded timing and the window's tempo box to the timing analysis and
 * the final score. LastRunTiming trims the run's interval and position arrays to the completed
 * chords. GoalTempo reads the tempo box, TempoBeatTicks picks the length of the counted beat, and
 * LastRunFigures feeds all of these, with the mark counts, to ComputeTimingFigures. RateLastRun
 * then passes those figures to SetRhythmAccuracyScore, which rates the run and writes three
 * labels.
 */
#include "app/time_accuracy.h"

#include "model/nearest.h"
#include "perform/beat_value.h"
#include "perform/chord_advance.h"

#include <algorithm>
#include <charconv>

namespace scorvia {

namespace {

// Correct and wrong come from the marks left in the score, played from the run, and the flag is
// set in Learn mode.
RunCounts CountsOf(const Form1& f) {
    const MarkCounts c = CountMarks(f.score);
    return RunCounts{c.correct, c.wrong, f.run.NotesPlayed, f.options.Mode == Mode::Learn};
}

} // namespace

// A negative ChordsDone counts as zero, and a count larger than an array is cut to its size. For
// example, 12 completed chords with arrays of 200 give the first 12 of each.
RunTiming LastRunTiming(const Form1& f) {
    // The arrays are sized with the note table; the chords beyond those completed were never timed.
    const auto done = static_cast<std::size_t>(std::max(0, f.run.ChordsDone));
    const std::span<const std::int32_t> intervals(f.run.TimeIntervals);
    const std::span<const std::int32_t> positions(f.run.TimePositions);
    return RunTiming{intervals.first(std::min(done, intervals.size())),
                     positions.first(std::min(done, positions.size()))};
}

// Leading spaces and tabs are skipped and from_chars reads the digits that follow, so "96 bpm"
// gives 96. A blank box, a non-number such as "abc", or a number too large for int32 gives 0.
std::int32_t GoalTempo(const Form1& f) {
    const std::string& text = f.txtTempo.text;
    const std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return 0;
    }
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc{} ? value : 0;
}

std::int32_t TempoBeatTicks(const Form1& f) {
    const Engraving& e = f.engraving;
    if (const auto factor = TempoBeatFactor(e.TimeBeats, e.TimeBeatType, e.BeatUnit, e.BeatUnitDotted)) {
        // The factor scales 48 and nearest rounds the result; for example, a factor of 1.5 gives
        // 72. Without a known factor, the beat is measured from the notes.
        return nearest(48.0 * *factor);
    }
    return GetBeatValue(f.score.Notes, f.score.NoteCount, e.BeatUnit, e.BeatUnitDotted);
}

TimingFigures LastRunFigures(const Form1& f) {
    return ComputeTimingFigures(LastRunTiming(f), f.score, TempoBeatTicks(f), GoalTempo(f), CountsOf(f));
}

void SetRhythmAccuracyScore(Form1& f, double nRhythmAccuracy, double nNoteAccuracy, double,
                            double nTempoAccuracy) {
    const FinalScore s = RateRun(nRhythmAccuracy, nNoteAccuracy, nTempoAccuracy, CountsOf(f));
    f.lblRhythm.text = FigureText(s.rhythm);
    f.lblRhythm.tooltip = "Rhythm and Note Value Accuracy Score";
    f.lblNotes.text = FigureText(s.notes);
    f.lblNotes.tooltip = "Note Accuracy Score";
    f.lblScore.text = FigureText(s.total);
    f.lblScore.tooltip = "Performance Score Total";
}

TimingFigures RateLastRun(Form1& f) {
    TimingFigures figures = LastRunFigures(f);
    // A missing staccato rate becomes 0, but that argument is unnamed in SetRhythmAccuracyScore
    // and has no effect.
    SetRhythmAccuracyScore(f, figures.rhythmAccuracy, figures.noteValues.accuracy,
                           figures.noteValues.staccatoHitRate.value_or(0), figures.tempo.tempoAccuracy);
    return figures;
}

} // namespace scorvia
