/*
 * Tests the timing statistics of a run: the median pulse, the in-place quicksort, rhythm accuracy
 * against that pulse, note-value and staccato accuracy, tempo against a goal, the weighted final
 * rating and its text, and the lookups from timed chords to measures and intervals. Most tests are
 * case tables whose inputs come from Samples, a RunTiming with no positions, or from Notes, a
 * ScoreTables holding the given notes. Rhythm accuracy is always checked against the pulse
 * GetMedian computes from the same run, so both tests share the rule that only positive samples
 * count.
 */
#include "stats/timing_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace scorvia {
namespace {

// The positions are left empty; only GetTimeMeas needs them, and its test builds its own
// RunTiming.
RunTiming Samples(const std::vector<std::int32_t>& samples) {
    return RunTiming{samples, {}};
}

// Only samples above zero count, index 0 included when positive ({5} gives 5). An even count
// averages the two middle values and truncates: 10, 11, 12, 13 gives (11 + 12) / 2 = 11. With no
// positive sample the expected pulse is 1.
TEST(Pulse, MedianOfPositiveSamples) {
    struct Case {
        std::vector<std::int32_t> samples;
        std::int32_t pulse;
    };
    const Case cases[] = {
        {{0, 10, 12, 11, 0, 13}, 11}, // 10, 11, 12, 13: (11 + 12) / 2 truncated
        {{0, 7, 3, 9}, 7},
        {{0, -5, 4}, 4},
        {{5}, 5},
        {{0, 0}, 1}, // nothing timed: the pulse is 1
        {{}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetMedian(Samples(c.samples)), c.pulse) << ::testing::PrintToString(c.samples);
    }
}

// Quicksort takes inclusive bounds: sorting 100..4000 must match std::sort over begin + 100 to
// begin + 4001. The fixed seed 7 makes the list repeatable, and % 40 - 5 keeps the values in
// -5..34, so there are many equal values.
TEST(Pulse, QuicksortSortsRangesAndEqualRuns) {
    std::mt19937 random(7);
    std::vector<std::int32_t> list(5000);
    for (auto& v : list) {
        v = static_cast<std::int32_t>(random() % 40) - 5; // many equal values, some negative
    }
    std::vector<std::int32_t> expected = list;
    std::sort(expected.begin() + 100, expected.begin() + 4001);
    Quicksort(list, 100, 4000);
    EXPECT_EQ(list, expected); // only 100..4000 moved

    // Only that the call returns and every value is still 11 is checked.
    std::vector<std::int32_t> same(200000, 11); // a steady player: one value throughout
    Quicksort(same, 0, static_cast<std::int32_t>(same.size()) - 1);
    EXPECT_TRUE(std::all_of(same.begin(), same.end(), [](std::int32_t v) { return v == 11; }));

    std::vector<std::int32_t> two = {3, 1};
    // A high bound of 5 on a two-element list must not read past the end, and the list must still
    // be sorted.
    Quicksort(two, 0, 5); // bounds beyond the list are clipped
    EXPECT_EQ(two, (std::vector<std::int32_t>{1, 3}));
}

// Accuracy is the mean over the samples after index 0, up to the last positive one. A sample
// scores 100 less 10 per 8 ms step away from the pulse, never below 0, and a zero sample scores 0.
// Worked case: {0, 10, 12, 11, 0, 13} has pulse 11; 10, 12, 11 and 13 each round to 0 steps and
// score 100, the 0 scores 0, so 400 / 5 = 80. In {0, 11, 11, 11, 500}, the 500 scores 0: 300 / 4 =
// 75.
TEST(Rhythm, AccuracyTable) {
    struct Case {
        std::vector<std::int32_t> samples; // index 0 is the run's first chord
        double accuracy;
    };
    const Case cases[] = {
        {{0, 11, 11, 11, 11}, 100},   // in time throughout: full marks despite the untimed first chord
        {{0, 10, 12, 11, 0, 13}, 80}, // four in time, the zero sample scores 0
        {{0, 11, 27}, 90},            // the pulse is 19: each sample is one step of 8 ms off
        {{0, 11, 11, 0, 0}, 100},     // zeros after the last positive sample are not part of the run
        {{50, 11, 11}, 100},          // whatever stands at index 0 is left out
        {{0, 11, 11, 11, 500}, 75},   // far off scores 0, never below
        {{0, 0, 0}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        const RunTiming run = Samples(c.samples);
        EXPECT_DOUBLE_EQ(RhythmAccuracy(run, GetMedian(run)), c.accuracy)
            << ::testing::PrintToString(c.samples);
    }
    // 8 ms per tick off is one step: 10 points.
    EXPECT_EQ(SampleDeviation(19, 11), 1);
    // SampleDeviation(sample, pulse) is the signed step count: 3 - 11 = -8 is one step down. 14 -
    // 11 = 3 rounds to 0, while 15 - 11 = 4 is half a step and rounds up to 1.
    EXPECT_EQ(SampleDeviation(3, 11), -1);
    EXPECT_EQ(SampleDeviation(14, 11), 0);
    EXPECT_EQ(SampleDeviation(15, 11), 1); // half a step rounds up
}

// NoteCount matches the vector and UnitsPerDivision is 1, so each case uses every note it lists.
ScoreTables Notes(const std::vector<NoteRecord>& notes) {
    ScoreTables t;
    t.Notes = notes;
    t.NoteCount = static_cast<std::int32_t>(notes.size());
    t.UnitsPerDivision = 1;
    return t;
}

// Sign 1 is treated as staccato and 2 as no staccato in the cases below. Duration defaults to 48,
// and a Duration of 0 leaves the note out.
NoteRecord Held(std::int32_t held, std::int16_t sign = 0, std::int32_t duration = 48, bool grace = false) {
    NoteRecord r;
    r.HeldRatioPass1 = held;
    r.SignKind = sign;
    r.Duration = duration;
    r.IsGrace = grace;
    return r;
}

// With a pulse of 10, a plain note scores the smaller of held / 10 and 10 / held: 5 gives 50 and
// 20 gives 10 / 20 = 50. A staccato held to at most half the pulse is a hit and scores 100.
// Otherwise it is a miss and is scored like a plain note: 6 gives 60 and 25 gives 40. In the mixed
// case, 3 hits, 8 scores 80 and 30 scores 33.3. The hit rate 1 of 3 is expected as exactly 33.33,
// and as nullopt when no note is staccato.
TEST(NoteValues, AccuracyAndStaccatoTable) {
    struct Case {
        const char* what;
        std::vector<NoteRecord> notes;
        double accuracy;
        std::int32_t hits, misses;
        std::optional<double> rate;
    };
    // The pulse is 10 ms per tick throughout.
    const Case cases[] = {
        {"all held exactly", {Held(10), Held(10)}, 100, 0, 0, std::nullopt},
        {"all held half", {Held(5), Held(5)}, 50, 0, 0, std::nullopt},
        {"held twice as long", {Held(20)}, 50, 0, 0, std::nullopt},
        {"staccato at 40 %", {Held(4, 1)}, 100, 1, 0, 100.0},
        {"staccato at half", {Held(5, 1)}, 100, 1, 0, 100.0},
        {"staccato held 60 %", {Held(6, 1)}, 60, 0, 1, 0.0},
        {"staccato held 2.5 times", {Held(25, 1)}, 40, 0, 1, 0.0},
        {"one staccato of three",
         {Held(3, 1), Held(8, 1), Held(30, 1)},
         (100 + 80 + 100.0 / 3) / 3,
         1,
         2,
         33.33},
        {"accent is no staccato", {Held(4, 2)}, 40, 0, 0, std::nullopt},
        {"grace, unheld and unwritten notes left out",
         {Held(10), Held(2, 0, 48, true), Held(0), Held(-3), Held(2, 0, 0)},
         100,
         0,
         0,
         std::nullopt},
        {"nothing held", {Held(0)}, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const ScoreTables score = Notes(c.notes);
        // The pulse is passed directly as 10 rather than taken from a run.
        const NoteValueFigures f = NoteValueAccuracy(score, score.UnitsPerDivision, 10);
        EXPECT_DOUBLE_EQ(f.accuracy, c.accuracy) << c.what;
        EXPECT_EQ(f.staccatoHits, c.hits) << c.what;
        EXPECT_EQ(f.staccatoMisses, c.misses) << c.what;
        EXPECT_EQ(f.staccatoHitRate, c.rate) << c.what;
    }
}

// Counted, the second note (held 1) would pull the mean below 100. NoteCount 1 leaves it out even
// though it is in the vector.
TEST(NoteValues, NotesBeyondTheCountAreNotPartOfTheScore) {
    ScoreTables score = Notes({Held(10), Held(1)});
    score.NoteCount = 1;
    score.UnitsPerDivision = 0; // a score without divisions counts in ticks
    EXPECT_DOUBLE_EQ(NoteValueAccuracy(score, score.UnitsPerDivision, 10).accuracy, 100);
}

// With 10 ms per tick, a 48-tick beat lasts 480 ms, so 60000 / 480 = 125 is played. A 72-tick beat
// lasts 720 ms, giving 83. The difference is goal minus played: 100 - 125 = -25. Accuracy drops to
// 0 when far off or with no goal. With no positive sample or no beat, played and difference are
// nullopt.
TEST(Tempo, PlayedAgainstGoalTable) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> samples;
        std::int32_t beatTicks, goal;
        std::optional<std::int32_t> played, difference;
        double accuracy;
    };
    const Case cases[] = {
        {"quarter beat in time", {0, 10, 10}, 48, 125, 125, 0, 100},
        {"dotted quarter beat counts the same beat", {0, 10, 10}, 72, 83, 83, 0, 100},
        {"slower than asked", {0, 10, 10}, 48, 100, 125, -25, 75},
        {"far off", {0, 10, 10}, 48, 50, 125, -75, 0},
        {"no goal", {0, 10, 10}, 48, 0, 125, -125, 0},
        {"nothing timed", {0, 0}, 48, 120, std::nullopt, std::nullopt, 0},
        {"no beat", {0, 10}, 0, 120, std::nullopt, std::nullopt, 0},
        {"beat of a very slow player", {0, 2000000000}, 48, 60, 0, 60, 0},
    };
    for (const Case& c : cases) {
        const TempoFigures t = TempoOf(Samples(c.samples), c.beatTicks, c.goal);
        EXPECT_EQ(t.goalTempo, c.goal) << c.what;
        EXPECT_EQ(t.tempoPlayed, c.played) << c.what;
        EXPECT_EQ(t.tempoDifference, c.difference) << c.what;
        EXPECT_DOUBLE_EQ(t.tempoAccuracy, c.accuracy) << c.what;
    }
}

// In every case rhythmPart is rhythm × 0.33, and the shown rhythm is the mean of the rhythm and
// note-value accuracies: (90 + 80) / 2 = 85. A perfect run totals 99, and a tempo accuracy of 0
// leaves a tenth of that, 9.9. A run with no correct notes (first count 0) is not judged and
// totals 0. The learning flag changes the notes figure for the same counts (66.66 against 83.33).
TEST(FinalScore, RatingTable) {
    struct Case {
        const char* what;
        double rhythm, noteValues, tempo;
        RunCounts counts;
        double shownRhythm, notes, total;
        bool judged;
    };
    const Case cases[] = {
        {"perfect", 100, 100, 100, {10, 0, 10, false}, 100, 100, 99, true},
        {"tempo accuracy 0 leaves a tenth", 100, 100, 0, {10, 0, 10, false}, 100, 100, 9.9, true},
        {"extra notes in play mode", 100, 100, 100, {8, 2, 12, false}, 100, 60, 68.64, true},
        {"learning mode counts wrong notes once more",
         90,
         80,
         100,
         {10, 2, 14, false},
         85,
         66.66,
         65.56,
         true},
        {"learning mode", 90, 80, 100, {10, 2, 14, true}, 85, 83.33, 74.52, true},
        {"more extras than correct notes", 100, 100, 100, {2, 0, 9, false}, 100, 0, 33, true},
        {"nothing judged", 100, 50, 100, {0, 0, 3, false}, 75, 0, 0, false},
    };
    for (const Case& c : cases) {
        const FinalScore s = RateRun(c.rhythm, c.noteValues, c.tempo, c.counts);
        EXPECT_DOUBLE_EQ(s.rhythm, c.shownRhythm) << c.what;
        EXPECT_DOUBLE_EQ(s.notes, c.notes) << c.what;
        EXPECT_DOUBLE_EQ(s.total, c.total) << c.what;
        EXPECT_EQ(s.judged, c.judged) << c.what;
        EXPECT_DOUBLE_EQ(s.rhythmPart, c.rhythm * 0.33) << c.what;
    }
}

// Trailing zeros are dropped, and negative zero is written "0".
TEST(FinalScore, FiguresAsShown) {
    const std::pair<double, const char*> cases[] = {
        {87.5, "87.5"}, {100, "100"}, {9.9, "9.9"}, {0, "0"}, {33.33, "33.33"}, {-0.0, "0"}, {68.64, "68.64"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FigureText(value), text);
    }
}

// The chain is sample index → positions[i] → PositionNote[...] → note → MeasureNumber. Index 0:
// positions[0] = 1, PositionNote[1] = 0, so measure 1. Index 1: positions[1] = 0, PositionNote[0]
// = 2, so measure 3. Index 2 points at position 7, past the three-entry table, and index -1 is out
// of range: both give 0. GetTimeInterval returns samples[i], or 0 past the end, and two samples
// give an interval size of 1.
TEST(TimedChords, MeasuresOfTheTimedChords) {
    ScoreTables score = Notes({Held(0), Held(0), Held(0)});
    score.Notes[0].MeasureNumber = 1;
    score.Notes[1].MeasureNumber = 2;
    score.Notes[2].MeasureNumber = 3;
    score.PositionNote = {2, 0, 1};
    const std::vector<std::int32_t> samples = {0, 12};
    const std::vector<std::int32_t> positions = {1, 0, 7};
    const RunTiming run{samples, positions};
    EXPECT_EQ(GetTimeMeas(run, score, 0), 1);
    EXPECT_EQ(GetTimeMeas(run, score, 1), 3);
    EXPECT_EQ(GetTimeMeas(run, score, 2), 0); // position beyond the table
    EXPECT_EQ(GetTimeMeas(run, score, -1), 0);
    EXPECT_EQ(GetTimeInterval(run, 1), 12);
    EXPECT_EQ(GetTimeInterval(run, 2), 0);
    EXPECT_EQ(GetTimeIntervalSize(run), 1);
}

} // namespace
} // namespace scorvia
