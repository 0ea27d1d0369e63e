/*
 * Tests the chord advance that steps a run through the score. AdvanceChordShown moves one position
 * per call and returns true only once a chord is shown. AdvanceUntilChordShown repeats it until
 * one is. Each test loads a score, sets hand, range, repeat or display options, then reads the
 * chord the run now expects from f.run.ExpectedNotes. Each slot there holds a key index, the MIDI
 * note minus 21, with a negative value for an empty slot. UpdateCounts is checked separately on a
 * bare Score and RunState.
 */
#include "perform/chord_advance.h"
#include "run_helpers.h"
#include "state/colours.h"

namespace scorvia::testing {

using namespace colours;
namespace {

// MIDI note numbers; the run stores them as key indexes, MIDI minus 21.
constexpr int C = 60, D = 62, E = 64, F = 65, G = 67, A = 69;

// One note per measure, measures 1..6, right hand; a left-hand note under measure 3.
std::vector<TestNote> SixMeasures() {
    // Each entry is tick, MIDI note, measure, and optionally a fourth field, where 2 marks the
    // left hand. Measures are 192 ticks apart.
    return {{0, C, 1}, {192, D, 2}, {384, E, 3}, {384, 48, 3, 2}, {576, F, 4}, {768, G, 5}, {960, A, 6}};
}

// With the range starting at measure 5, the notes before G are C, D, E, the left-hand 48 and F.
// That is five calls that return false, one per position, and the sixth shows G.
TEST(Advance, RangeStartIsReachedOnePositionPerCall) {
    Form1 f;
    FakeHost host;
    LoadTestScore(f, SixMeasures());
    f.score.range.RangeStartMeasure = 5;
    f.options.HandsInForce = true;
    std::vector<bool> results;
    for (int i = 0; i < 6; ++i) {
        results.push_back(AdvanceChordShown(f, host));
    }
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(f.run.ExpectedNotes[0][0] + 21, G);
}

// Only the first chord shown is compared. Both hands and the right hand start with C in measure 1.
// The left hand has nothing before its 48 in measure 3, so that is its first chord.
TEST(Advance, HandChoiceLeavesOutTheOtherHand) {
    struct Case {
        Hand hand;
        std::vector<int> first;
    } cases[] = {{Hand::Both, {C}}, {Hand::Left, {48}}, {Hand::Right, {C}}};
    for (const auto& c : cases) {
        Form1 f;
        FakeHost host;
        LoadTestScore(f, SixMeasures());
        f.options.HandMode = c.hand;
        f.options.HandsInForce = true;
        AdvanceUntilChordShown(f, host);
        std::vector<int> got;
        for (const auto& s : f.run.ExpectedNotes) {
            // Negative slots are empty and are left out of the list.
            if (s[0] >= 0) {
                got.push_back(s[0] + 21);
            }
        }
        EXPECT_EQ(got, c.first) << static_cast<int>(c.hand);
    }
}

// The first position holds the right hand's C, so for the left hand the call passes over it,
// returns false and stops at position 1.
TEST(Advance, RightHandChordIsSkippedForTheLeftHand) {
    Form1 f;
    FakeHost host;
    LoadTestScore(f, SixMeasures());
    f.options.HandMode = Hand::Left;
    f.options.HandsInForce = true;
    EXPECT_FALSE(AdvanceChordShown(f, host));
    EXPECT_EQ(f.run.CurrentPosition, 1);
}

// After the repeat table is set, the run is stopped and started again, so the new start sees it.
// Marks(0) being (1, 1) means C was marked on both the first and the second pass.
TEST(Advance, RepeatsPlayedJumpBackAndMarkTheSecondPass) {
    RunFixture r({{0, C, 1}, {192, D, 2}, {384, E, 3}});
    r.f.engraving.HasRepeatSigns = true;
    r.f.engraving.RepeatTable = {RepeatRecord{1, 2, 2, 3, 0, 0, 0}};
    r.f.options.PlayRepeats = true;
    StopGame(r.f, r.host);
    imgStart_Click(r.f, r.host);
    r.Tap(C);
    r.Tap(D);
    EXPECT_EQ(r.Expected(), (std::vector<int>{C})); // back to measure 1
    EXPECT_TRUE(r.f.run.SecondPass);
    r.Tap(C);
    EXPECT_EQ(r.Marks(0), std::make_pair(1, 1));
    r.Tap(D);
    EXPECT_EQ(r.Expected(), (std::vector<int>{E}));
    EXPECT_FALSE(r.f.run.SecondPass);
}

// PlayRepeats is left unset here, so the repeat is not taken and the first ending is jumped over.
TEST(Advance, RepeatsIgnoredSkipTheFirstEnding) {
    // Measures 1, 2 (first ending), 3 (second ending): skip from 1 to 3.
    RunFixture r({{0, C, 1}, {192, D, 2}, {384, E, 3}});
    r.f.engraving.HasRepeatSigns = true;
    r.f.engraving.RepeatTable = {RepeatRecord{1, 2, 1, 3, 0, 0, 0}, RepeatRecord{3, 1, 0, 0, 0, 0, 0}};
    StopGame(r.f, r.host);
    imgStart_Click(r.f, r.host);
    r.Tap(C);
    EXPECT_EQ(r.Expected(), (std::vector<int>{E}));
}

// C and 61 sound together, and 61 is a black key. Highlighting is set only when ShowKeys is on;
// otherwise the keys keep their plain colours. The first note is marked magenta either way.
TEST(Advance, KeysLightUpOnlyWhenShown) {
    for (bool show : {true, false}) {
        Form1 f;
        FakeHost host;
        LoadTestScore(f, {{0, C}, {0, 61}, {48, D}});
        f.options.ShowKeys = show;
        f.options.HandsInForce = true;
        AdvanceUntilChordShown(f, host);
        EXPECT_EQ(f.piano.key[C - 21].backColour, show ? kKeyWhiteHighlight : kWhite);
        EXPECT_EQ(f.piano.key[61 - 21].backColour, show ? kKeyBlackHighlight : 0u);
        EXPECT_EQ(f.view.MarkedNotes[0].note, 0);
        EXPECT_EQ(f.view.MarkedNotes[0].colour, kMagenta);
    }
}

// The fields after tick and MIDI note are measure, hand, duration and tie flag. The C at tick 48
// is a tie continuation, so the second chord shows it with slot 0 set to −1, and E is the note
// due, in slot 1.
TEST(Advance, TieContinuationsAreShownButNotExpected) {
    Form1 f;
    FakeHost host;
    LoadTestScore(f, {{0, C}, {48, C, 1, 1, 48, true}, {48, E}, {96, G}});
    f.options.HandsInForce = true;
    AdvanceUntilChordShown(f, host);
    AdvanceUntilChordShown(f, host);
    EXPECT_EQ(f.run.ExpectedNotes[0][0], -1);
    EXPECT_EQ(f.run.ExpectedNotes[1][0] + 21, E);
}

// Marks here are set by hand: note 0 has 1 on the first pass and 2 on the second, note 1 has 2,
// and note 2 has 3. These come to one correct and two wrong.
TEST(Advance, UpdateCountsCountsBothPasses) {
    Score score;
    LoadTestScore(score, {{0, C}, {48, D}, {96, E}});
    score.Notes[0].MarkPass1 = 1;
    score.Notes[0].MarkPass2 = 2;
    score.Notes[1].MarkPass1 = 2;
    score.Notes[2].MarkPass1 = 3;
    RunState run;
    run.NotesPlayed = 5;
    RunOptions options;
    // The extra notes: in the learning mode the notes asked for again after a wrong note are not.
    for (auto [mode, diff] : {std::pair{Mode::Play, 2}, std::pair{Mode::Learn, 0}}) {
        options.Mode = mode;
        RunFigures figures;
        UpdateCounts(run, score, options, figures);
        EXPECT_EQ(figures.correct, 1);
        EXPECT_EQ(figures.wrong, 2);
        EXPECT_EQ(figures.notesInMusic, 3);
        EXPECT_EQ(figures.notesPlayed, 5);
        EXPECT_EQ(figures.notesDiff, diff) << static_cast<int>(mode);
    }
    // 1 − 3 would be negative; the difference stays at 0 rather than going below it.
    run.NotesPlayed = 1; // fewer notes played than judged: nothing extra
    RunFigures figures;
    UpdateCounts(run, score, options, figures);
    EXPECT_EQ(figures.notesDiff, 0);
}

} // namespace
} // namespace scorvia::testing
