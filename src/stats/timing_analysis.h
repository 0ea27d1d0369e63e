#pragma once

#include "model/score_tables.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace scorvia {

/// The raw timing a practice run leaves behind, as the judges wrote it: one sample per completed
/// chord (ms per tick from the chord before it to this one; 0 for the first chord, which has none
/// before it) and the position of that chord. Views only: the owner keeps the arrays.
struct RunTiming {
    std::span<const std::int32_t> TimeIntervals;
    std::span<const std::int32_t> TimePositions;
};

/// TimeIntervals(nIndex); 0 outside the array.
std::int32_t GetTimeInterval(const RunTiming& run, std::int32_t nIndex);
/// The upper bound of TimeIntervals (-1 when it is empty).
std::int32_t GetTimeIntervalSize(const RunTiming& run);
/// The measure of the chord of sample nIndex: the MeasureNumber of the note at its position; 0
/// when the sample or position is out of range.
std::int32_t GetTimeMeas(const RunTiming& run, const ScoreTables& score, std::int32_t nIndex);

/// Sorts list[min..max] ascending in place. Three-way partitions around a pseudo-random pivot and
/// recurses into the smaller side, so runs of equal samples cost linear time and the depth stays
/// logarithmic.
void Quicksort(std::vector<std::int32_t>& list, std::int32_t min, std::int32_t max);

/// The player's pulse in ms per tick: the median of the positive samples (the mean of the middle
/// two, truncated, for an even count); 1 when there is none.
std::int32_t GetMedian(const RunTiming& run);

/// True when the run has at least one positive sample.
bool HasPositiveSample(const RunTiming& run);

/// Deviation of one sample from the pulse in steps of 8 ms per tick, rounded half up.
std::int32_t SampleDeviation(std::int32_t sample, std::int32_t pulse);

/// Rhythm accuracy in percent with two decimals. Samples from index 1 up to the last positive one
/// count: 100 less 10 per step of deviation, not below 0; samples of 0 or less count 0. Index 0 is
/// the first chord of the run, which has no chord before it to be timed against. 0 without a
/// positive sample.
double RhythmAccuracy(const RunTiming& run, std::int32_t pulse);

/// How long notes were held against their written values, and the staccato notes among them.
struct NoteValueFigures {
    double accuracy = 0; ///< percent, not rounded
    std::int32_t staccatoHits = 0;
    std::int32_t staccatoMisses = 0;
    std::optional<double> staccatoHitRate; ///< percent, two decimals; empty with no staccato note
};

/// Every held, written, non-grace note scores H / pulse (or pulse / H when held longer, H being
/// its held ms per tick); a staccato note held at most half its value is a hit and scores 1, held
/// longer it is a miss and keeps its score. unitsPerDivision below 1 is taken as 1.
NoteValueFigures NoteValueAccuracy(const ScoreTables& score, std::int16_t unitsPerDivision,
                                   std::int32_t pulse);

/// The tempo played against the tempo box.
struct TempoFigures {
    std::int32_t goalTempo = 0;
    std::optional<std::int32_t> tempoPlayed;     ///< beats per minute; empty without a positive sample
    std::optional<std::int32_t> tempoDifference; ///< goal - played
    double tempoAccuracy = 0;                    ///< percent with two decimals, 0..100
};

/// beatTicks is the length of one counted beat in ticks, the beat the tempo box counts.
TempoFigures TempoOf(const RunTiming& run, std::int32_t beatTicks, std::int32_t goalTempo);

/// The counts of the main window the final rating uses.
struct RunCounts {
    std::int32_t correct = 0;
    std::int32_t wrong = 0;
    std::int32_t notesPlayed = 0;
    bool learningMode = false; ///< wrong notes were played again there, so they count twice as extras
};

/// The figures the main window shows after the rating (labels `lblRhythm`, `lblNotes`, `lblScore`).
struct FinalScore {
    double rhythmPart = 0; ///< rhythm accuracy x 0.33
    double rhythm = 0;     ///< mean of rhythm and note value accuracy, two decimals
    double notes = 0;      ///< note accuracy in percent, two decimals
    double total = 0;      ///< the weighted total, two decimals
    bool judged = false;   ///< correct + wrong above 0; otherwise notes and total are 0
};

/// The weighted total of note accuracy, rhythm, note values and tempo. The tempo scales the whole:
/// a tempo accuracy of 0 leaves a tenth of what a perfect tempo gives.
FinalScore RateRun(double rhythmAccuracy, double noteAccuracy, double tempoAccuracy, const RunCounts& counts);

/// Every figure of the time accuracy window at once.
struct TimingFigures {
    std::int32_t pulse = 1;
    double rhythmAccuracy = 0;
    NoteValueFigures noteValues;
    TempoFigures tempo;
    FinalScore score;
};

TimingFigures ComputeTimingFigures(const RunTiming& run, const ScoreTables& score, std::int32_t beatTicks,
                                   std::int32_t goalTempo, const RunCounts& counts);

/// A figure as the window shows it: at most two decimals, no trailing zeros ("87.5", "100").
std::string FigureText(double value);

} // namespace scorvia
