// The judges and the chord advance work on the run, the score and the options alone: what the
// window should show comes back as a verdict, so these tests build no window state at all.
#include "fake_host.h"
#include "perform/chord_advance.h"
#include "perform/judge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace scorvia::testing {
namespace {

constexpr int C = 60, D = 62, E = 64, F = 65;

// Holds only the run, score, options and engraving. It loads a chord of C and E at tick 0, D at 48
// and C at 96, and advances to the first chord before marking the run active, so keys sent through
// Key are judged against that chord.
struct Judged {
    Score score;
    RunState run;
    RunOptions options;
    Engraving engraving;

    explicit Judged(Mode mode) {
        LoadTestScore(score, {{0, C}, {0, E}, {48, D}, {96, C}});
        options.Mode = mode;
        run.ForgetPlaying(score.Notes.size());
        run.TimeIntervals.assign(4, 0);
        run.TimePositions.assign(4, 0);
        RunVerdict first;
        // The first advance's verdict is dropped; only the state it leaves in run matters here.
        AdvanceUntilChord(run, score, options, engraving, first);
        run.RunActive = true;
    }
    RunVerdict Key(int note, int velocity, int timeMs) {
        return ProcessNotes(run, score, options, engraving, note, velocity, timeMs);
    }
};

// Keeps the values of one kind of step, in verdict order.
std::vector<std::int32_t> Steps(const RunVerdict& v, ViewStep::Kind kind) {
    std::vector<std::int32_t> values;
    for (const ViewStep& s : v.steps) {
        if (s.kind == kind) {
            values.push_back(s.value);
        }
    }
    return values;
}

TEST(Verdict, TheChordSetUpNamesTheKeysToLightAndTheNotesToMark) {
    Score score;
    LoadTestScore(score, {{0, C}, {0, E}, {48, D}});
    RunState run;
    run.ForgetPlaying(score.Notes.size());
    RunVerdict v;
    // The first chord highlights C and E as key indices, redraws notes 0 and 1, shows one chord,
    // and records note 1 in slot 1 of MarkedNotes.
    EXPECT_TRUE(AdvanceChord(run, score, RunOptions{}, Engraving{}, false, v));
    EXPECT_EQ(Steps(v, ViewStep::Kind::HighlightKey), (std::vector<std::int32_t>{C - 21, E - 21}));
    EXPECT_EQ(Steps(v, ViewStep::Kind::RedrawNote), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(Steps(v, ViewStep::Kind::ShowChord).size(), 1u);
    EXPECT_EQ(run.MarkedNotes[1].note, 1);
    EXPECT_EQ(v.figures.correct, 0);

    // Without highlighted keys the same chord lights nothing, and the next advance first clears
    // the marks the last one painted.
    RunOptions quiet;
    quiet.ShowKeys = false;
    RunVerdict next;
    AdvanceChord(run, score, quiet, Engraving{}, false, next);
    EXPECT_TRUE(Steps(next, ViewStep::Kind::HighlightKey).empty());
    const auto redrawn = Steps(next, ViewStep::Kind::RedrawNote);
    // Notes 0 and 1 are redrawn first, with colour 0, which clears the last chord's marks; note 2
    // of the new chord follows.
    EXPECT_EQ(redrawn, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(next.steps.front().colour, 0);
}

TEST(Verdict, JudgedKeysComeBackAsMarksAndCounters) {
    struct Case {
        const char* name;
        Mode mode;
        std::vector<int> keys; // struck and released in turn, 100 ms apart
        std::vector<std::int16_t> marks;
        std::int32_t played, correct, score;
    } cases[] = {
        {"learn: a clean chord moves on", Mode::Learn, {C, E}, {1, 1, 0, 0}, 2, 2, 100},
        {"learn: a wrong key spoils the chord", Mode::Learn, {C, F, E}, {1, 2, 0, 0}, 3, 1, 50},
        {"play: a skipped chord is wrong", Mode::Play, {C, E, C}, {1, 1, 2, 1}, 3, 3, 75},
    };
    // Each key is struck at velocity 80 and released 50 ms later, with strikes 150 ms apart. In
    // learn mode, a stray F between C and E leaves E marked 2 and counts three keys played. In
    // play mode, the second C is taken as the chord at tick 96, so D is marked 2 and that C is
    // marked 1.
    for (const Case& c : cases) {
        Judged j(c.mode);
        RunVerdict last;
        std::int32_t t = 0;
        for (int key : c.keys) {
            last = j.Key(key, 80, t += 100);
            // Each press yields exactly one PlayedKey step, holding that key's index.
            EXPECT_EQ(Steps(last, ViewStep::Kind::PlayedKey), (std::vector<std::int32_t>{key - 21}))
                << c.name;
            j.Key(key, 0, t += 50);
        }
        std::vector<std::int16_t> marks;
        for (int n = 0; n < 4; ++n) {
            marks.push_back(j.score.Notes[n].MarkPass1);
        }
        EXPECT_EQ(marks, c.marks) << c.name;
        EXPECT_EQ(j.run.NotesPlayed, c.played) << c.name;
        EXPECT_EQ(CountMarks(j.score).correct, c.correct) << c.name;
        const MarkCounts counts = CountMarks(j.score);
        // The running score comes from the marks and the extra notes: 100, 50 and 75 across the
        // three cases.
        EXPECT_EQ(RunningScore(counts, ExtraNotes(j.run, j.options, counts)), c.score) << c.name;
    }
}

TEST(Verdict, NothingIsJudgedOutsideARun) {
    Judged j(Mode::Learn);
    // With the run inactive, a key returns an empty verdict and no notesPlayed figure, and leaves
    // the marks at 0.
    j.run.RunActive = false;
    const RunVerdict v = j.Key(C, 80, 100);
    EXPECT_TRUE(v.steps.empty());
    EXPECT_FALSE(v.figures.notesPlayed.has_value());
    EXPECT_EQ(j.score.Notes[0].MarkPass1, 0);
}

} // namespace
} // namespace scorvia::testing
