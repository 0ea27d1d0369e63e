#include "run_helpers.h"

namespace scorvia::testing {
namespace {

constexpr int C = 60, D = 62, E = 64, F = 65, G = 67;

std::vector<TestNote> TriadThenDThenF() {
    return {{0, C}, {0, E}, {0, G}, {48, D}, {96, F}};
}

TEST(Play, LookAheadPrepareTheNextChord) {
    RunFixture r(TriadThenDThenF(), kModePlay);
    EXPECT_EQ(r.Expected(), (std::vector<int>{C, E, G}));
    EXPECT_EQ(r.f.run.NextChord[0][0] + 21, D);
    EXPECT_EQ(r.f.run.LookAheadPosition, 4);
}

TEST(Play, NoteOfTheNextChordMovesOnAndMissesTheRest) {
    RunFixture r(TriadThenDThenF(), kModePlay);
    r.On(C);
    r.On(D);
    EXPECT_EQ(r.Marks(0).first, 1);
    EXPECT_EQ(r.Marks(1).first, 2);
    EXPECT_EQ(r.Marks(2).first, 2);
    EXPECT_EQ(r.Marks(3).first, 1);
    EXPECT_EQ(r.Expected(), (std::vector<int>{F}));
}

TEST(Play, NoteInNeitherChordCostsTheRestOfTheChord) {
    RunFixture r(TriadThenDThenF(), kModePlay);
    r.On(C);
    r.On(72);
    EXPECT_EQ(r.Marks(1).first, 2);
    EXPECT_EQ(r.Expected(), (std::vector<int>{E, G}));
    r.On(E);
    r.On(G);
    EXPECT_EQ(r.Marks(1).first, 2);
    EXPECT_EQ(r.Marks(2).first, 2);
    EXPECT_EQ(r.Expected(), (std::vector<int>{D}));
}

TEST(Play, SingleNoteChordAndANoteOfTheNextChord) {
    RunFixture r({{0, C}, {48, D}, {48, E}, {96, F}}, kModePlay);
    r.On(D);
    EXPECT_EQ(r.Marks(0).first, 2);
    EXPECT_EQ(r.Marks(1).first, 1);
    EXPECT_EQ(r.f.ChordsDone, 1);
}

TEST(Play, RunningScoresFollowTheCounters) {
    RunFixture q({{0, C}, {48, D}, {96, E}}, kModePlay);
    q.f.lblScore.text = "x";
    q.f.lblNotes.text = "y";
    q.Off(C); // releases are not counted
    EXPECT_EQ(q.f.lblScore.text, "x");
    q.On(C);
    EXPECT_EQ(q.f.lblCorrect.text, "1");
    q.On(C); // an extra note-on lowers the score
    EXPECT_EQ(q.f.lblNotesDiff.text, "1");
    EXPECT_EQ(q.f.lblScore.text, "0");
    EXPECT_EQ(q.f.lblNotes.text, "0");
}

TEST(Play, GuideModeJudgesLikePlayMode) {
    for (std::int16_t mode : {kModePlay, kModeGuide}) {
        RunFixture r(TriadThenDThenF(), kModePlay);
        r.f.Mode = mode;
        r.On(C);
        r.On(D);
        EXPECT_EQ(r.Marks(3).first, 1) << mode;
        EXPECT_EQ(r.Expected(), (std::vector<int>{F})) << mode;
    }
}

TEST(Play, FinalSingleNoteCanBePlayedAhead) {
    RunFixture r({{0, C}, {0, E}, {48, D}}, kModePlay);
    EXPECT_EQ(r.f.run.NextChord[0][0] + 21, D);
    r.On(D);
    EXPECT_EQ(r.Marks(2).first, 1);
}

} // namespace
} // namespace scorvia::testing
