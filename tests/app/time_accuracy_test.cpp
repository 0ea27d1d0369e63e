// The rating of a finished run on the main window, and the beat the tempo box counts.

#include "app/time_accuracy.h"

#include "fake_host.h"

#include <gtest/gtest.h>

namespace scorvia::testing {
namespace {

// Fixture for the rating tests: three notes 48 ticks apart, 4/4 time, a goal tempo of 120, and
// three chords done with intervals {0, 10, 10}. lblCorrect starts empty so a test can see whether
// rating writes to it.
struct RatedWindow {
    Form1 f;
    RatedWindow() {
        LoadTestScore(f, {{0, 60}, {48, 62}, {96, 64}});
        f.txtTempo.text = "120";
        f.engraving.TimeBeats = "4";
        f.engraving.TimeBeatType = "4";
        f.lblCorrect.text = "";
        f.run.ChordsDone = 3;
        f.run.TimeIntervals = {0, 10, 10};
        f.run.TimePositions = {0, 1, 2};
    }
    // Gives every loaded note the same first-pass mark. The loop runs to NoteCount, so it covers
    // only the notes that LoadTestScore placed.
    void Mark(std::int16_t mark) {
        for (std::int32_t i = 0; i < f.score.NoteCount; ++i) {
            f.score.Notes[i].MarkPass1 = mark;
        }
    }
};

// No Mark call here, so the run counts as not judged even though NotesPlayed is 2: the notes and
// score labels read 0 and the three tooltips are still set.
TEST(TimeAccuracy, NothingJudgedLeavesTheCountAloneAndScoresZero) {
    RatedWindow w;
    w.f.run.NotesPlayed = 2;
    const TimingFigures t = RateLastRun(w.f);
    EXPECT_EQ(w.f.lblCorrect.text, ""); // not made up as 1
    EXPECT_EQ(w.f.lblNotes.text, "0");
    EXPECT_EQ(w.f.lblScore.text, "0");
    EXPECT_FALSE(t.score.judged);
    EXPECT_EQ(w.f.lblRhythm.tooltip, "Rhythm and Note Value Accuracy Score");
    EXPECT_EQ(w.f.lblNotes.tooltip, "Note Accuracy Score");
    EXPECT_EQ(w.f.lblScore.tooltip, "Performance Score Total");
}

TEST(TimeAccuracy, LabelsAfterARun) {
    RatedWindow w;
    w.Mark(1);
    w.f.run.NotesPlayed = 3;
    w.f.options.Mode = Mode::Play;
    for (std::int32_t i = 0; i < 3; ++i) {
        w.f.score.Notes[i].HeldRatioPass1 = 10;
    }
    // Set to 125 because that is also the played tempo: a 48-tick quarter beat at 10 ms per tick
    // gives 60000 / 480 = 125, so the goal and the performance agree.
    w.f.txtTempo.text = "125";
    const TimingFigures t = RateLastRun(w.f);
    EXPECT_EQ(t.tempo.tempoPlayed, 125);
    EXPECT_EQ(w.f.lblRhythm.text, "100");
    EXPECT_EQ(w.f.lblNotes.text, "100");
    EXPECT_EQ(w.f.lblScore.text, "99");
    // Samples beyond the completed chords were never timed.
    w.f.run.TimeIntervals = {0, 10, 10, 99};
    // TimeIntervals now has a fourth entry, 99, beyond ChordsDone = 3, and the pulse stays at 10.
    EXPECT_EQ(LastRunFigures(w.f).pulse, 10);
}

TEST(TimeAccuracy, TempoCountsTheBeatOfTheTempoBox) {
    struct Case {
        const char *beats, *beatType, *unit;
        bool dotted;
        std::int32_t beatTicks;
        std::int32_t played; // at 10 ms per tick
    };
    // Each played value is 60000 / (beatTicks × 10) truncated. For example, 6/8 counted in dotted
    // quarters gives 72 ticks and 60000 / 720 = 83.3, which becomes 83; 2/2 in halves gives 96
    // ticks and 62.5, which becomes 62.
    const Case cases[] = {
        {"4", "4", "q", false, 48, 125},
        {"6", "8", "q", true, 72, 83}, // in dotted quarters, as the tempo box counts them
        {"2", "2", "h", false, 96, 62},
        {"2", "2", "e", false, 24, 250}, // no entry: the first plain note (a quarter) counted in eighths
    };
    for (const Case& c : cases) {
        RatedWindow w;
        // Every note is made a 48-tick quarter, so the beat length depends only on the time
        // signature and the beat unit.
        for (std::int32_t i = 0; i < 3; ++i) {
            w.f.score.Notes[i].TypeName = "quarter";
            w.f.score.Notes[i].Duration = 48;
        }
        w.f.engraving.TimeBeats = c.beats;
        w.f.engraving.TimeBeatType = c.beatType;
        w.f.engraving.BeatUnit = c.unit;
        w.f.engraving.BeatUnitDotted = c.dotted;
        EXPECT_EQ(TempoBeatTicks(w.f), c.beatTicks) << c.beats << "/" << c.beatType;
        EXPECT_EQ(LastRunFigures(w.f).tempo.tempoPlayed, c.played) << c.beats << "/" << c.beatType;
    }
}

// One window serves all cases. A leading space is still read as a number, while empty or
// non-numeric text gives 0.
TEST(TimeAccuracy, GoalTempoIsTheNumberInTheTempoBox) {
    RatedWindow w;
    const std::pair<const char*, std::int32_t> cases[] = {{"96", 96}, {" 72", 72}, {"", 0}, {"fast", 0}};
    for (const auto& [text, tempo] : cases) {
        w.f.txtTempo.text = text;
        EXPECT_EQ(GoalTempo(w.f), tempo) << text;
    }
}

} // namespace
} // namespace scorvia::testing
