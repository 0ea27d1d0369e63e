#include "perform/chord_advance.h"
#include "run_helpers.h"

namespace scorvia::testing {
namespace {

constexpr int C = 60, D = 62, E = 64, F = 65, G = 67;

std::vector<TestNote> TriadThenDThenF() {
    return {{0, C}, {0, E}, {0, G}, {48, D}, {96, F}};
}

TEST(Play, LookAheadPrepareTheNextChord) {
    RunFixture r(TriadThenDThenF(), Mode::Play);
    EXPECT_EQ(r.Expected(), (std::vector<int>{C, E, G}));
    EXPECT_EQ(r.f.run.NextChord[0][0] + 21, D);
    EXPECT_EQ(r.f.run.LookAheadPosition, 4);
}

TEST(Play, NoteOfTheNextChordMovesOnAndMissesTheRest) {
    RunFixture r(TriadThenDThenF(), Mode::Play);
    r.On(C);
    r.On(D);
    EXPECT_EQ(r.Marks(0).first, 1);
    EXPECT_EQ(r.Marks(1).first, 2);
    EXPECT_EQ(r.Marks(2).first, 2);
    EXPECT_EQ(r.Marks(3).first, 1);
    EXPECT_EQ(r.Expected(), (std::vector<int>{F}));
}

TEST(Play, NoteInNeitherChordCostsTheRestOfTheChord) {
    RunFixture r(TriadThenDThenF(), Mode::Play);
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
    RunFixture r({{0, C}, {48, D}, {48, E}, {96, F}}, Mode::Play);
    r.On(D);
    EXPECT_EQ(r.Marks(0).first, 2);
    EXPECT_EQ(r.Marks(1).first, 1);
    EXPECT_EQ(r.f.run.ChordsDone, 1);
}

TEST(Play, RunningScoresFollowTheCounters) {
    RunFixture q({{0, C}, {48, D}, {96, E}}, Mode::Play);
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
    for (Mode mode : {Mode::Play, Mode::Guide}) {
        RunFixture r(TriadThenDThenF(), Mode::Play);
        r.f.options.Mode = mode;
        r.On(C);
        r.On(D);
        EXPECT_EQ(r.Marks(3).first, 1) << static_cast<int>(mode);
        EXPECT_EQ(r.Expected(), (std::vector<int>{F})) << static_cast<int>(mode);
    }
}

TEST(Play, FinalSingleNoteCanBePlayedAhead) {
    RunFixture r({{0, C}, {0, E}, {48, D}}, Mode::Play);
    EXPECT_EQ(r.f.run.NextChord[0][0] + 21, D);
    r.On(D);
    EXPECT_EQ(r.Marks(2).first, 1);
}

} // namespace
} // namespace scorvia::testing

namespace scorvia::testing {
namespace {

/// Eighth notes up the C major scale over two measures and a half, one a measure of 4/4.
std::vector<TestNote> Scale() {
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93};
    std::vector<TestNote> notes;
    for (int i = 0; i < 20; ++i) {
        notes.push_back({i * 24, keys[i], 1 + i / 8, 1, 24});
    }
    return notes;
}

TEST(PlayPlace, AfterASkippedBeatTheRunFindsThePlayerAgain) {
    RunFixture r(Scale(), Mode::Play);
    r.Tap(60);
    r.Tap(62);
    r.Tap(67); // 64 and 65 skipped: the run cannot tell yet where the player is
    EXPECT_EQ(r.Expected(), (std::vector<int>{64}));
    r.Tap(69); // two notes in order agree
    EXPECT_EQ(r.Expected(), (std::vector<int>{71}));
    for (int n : {0, 1, 4, 5}) {
        EXPECT_EQ(r.Marks(n).first, 1) << n;
    }
    EXPECT_EQ(r.Marks(2).first, 2);
    EXPECT_EQ(r.Marks(3).first, 2);
    for (int key : {71, 72, 74}) {
        r.Tap(key);
    }
    EXPECT_EQ(r.Marks(8).first, 1);
    EXPECT_EQ(r.f.lblCorrect.text, "7");
    EXPECT_EQ(r.f.lblWrong.text, "2");
}

TEST(PlayPlace, OneStrayKeyNeverMovesTheRun) {
    RunFixture r(Scale(), Mode::Play);
    r.Tap(60);
    r.Tap(62);
    r.Tap(74); // a key of the next measure, struck by mistake
    EXPECT_EQ(r.Expected(), (std::vector<int>{64}));
    r.Tap(64);
    r.Tap(65);
    EXPECT_EQ(r.Expected(), (std::vector<int>{67}));
    EXPECT_EQ(r.Marks(8).first, 0);
}

TEST(PlayPlace, NeverBackwards) {
    RunFixture r(Scale(), Mode::Play);
    for (int key : {60, 62, 64, 65, 67, 69, 71}) {
        r.Tap(key);
    }
    r.Tap(60); // the start again
    r.Tap(62);
    r.Tap(64);
    EXPECT_EQ(r.Expected(), (std::vector<int>{72}));
    EXPECT_EQ(r.Marks(0).first, 1);
}

TEST(PlayPlace, ARepeatedChordIsNotPassedOver) {
    // A bass note, D, then C-E three times and G. The player misses the bass note and the D and
    // comes in at the first C-E: the run goes there, not to a later repetition.
    RunFixture r(
        {{0, 48}, {48, 62}, {96, 60}, {96, 64}, {144, 60}, {144, 64}, {192, 60}, {192, 64}, {240, 67}},
        Mode::Play);
    r.Tap(50);
    r.On(60);
    r.On(64);
    EXPECT_EQ(r.Marks(0).first, 2);
    EXPECT_EQ(r.Marks(1).first, 2);
    EXPECT_EQ(r.Marks(2).first, 1);
    EXPECT_EQ(r.Marks(3).first, 1);
    EXPECT_EQ(r.Marks(4).first, 0);
    EXPECT_EQ(r.Expected(), (std::vector<int>{60, 64}));
    EXPECT_EQ(r.f.run.CurrentPosition, 6); // after the second C-E
}

TEST(PlayPlace, UnisonStruckTwiceIsNeitherWrongNorBlocking) {
    // C in two voices with E, then G. Struck C, C, E and C, E, C (both within a few ms): both
    // voices are credited.
    for (Mode mode : {Mode::Learn, Mode::Play}) {
        for (bool secondLast : {false, true}) {
            RunFixture r({{0, 60}, {0, 60}, {0, 64}, {48, 67}, {96, 69}}, mode);
            auto strike = [&](int key) { ProcessNotes(r.f, r.host, key, 80, r.clock += 15); };
            strike(60);
            if (secondLast) {
                strike(64);
                strike(60);
            } else {
                strike(60);
                strike(64);
            }
            EXPECT_EQ(r.Expected(), (std::vector<int>{67})) << static_cast<int>(mode) << secondLast;
            EXPECT_EQ(r.f.lblWrong.text, "0") << static_cast<int>(mode) << secondLast;
            EXPECT_EQ(r.Marks(0).first, 1) << static_cast<int>(mode) << secondLast;
            EXPECT_EQ(r.Marks(1).first, 1) << static_cast<int>(mode) << secondLast;
            EXPECT_EQ(r.Marks(2).first, 1) << static_cast<int>(mode) << secondLast;
            EXPECT_EQ(r.f.lblNotesDiff.text, "0") << static_cast<int>(mode) << secondLast;
        }
    }
}

TEST(PlayPlace, MissedNotesCostAndExtraNotesNeverEarnBack) {
    // Four chords of three notes; two notes of each played: 8 of 12.
    std::vector<TestNote> chords;
    for (int c = 0; c < 4; ++c) {
        for (int k : {60, 64, 67}) {
            chords.push_back({c * 48, k + c});
        }
    }
    RunFixture r(chords, Mode::Play);
    for (int c = 0; c < 4; ++c) {
        r.On(60 + c);
        r.On(64 + c);
    }
    EXPECT_EQ(CountMarks(r.f.score).correct, 8);
    EXPECT_EQ(ExtraNotes(r.f.run, r.f.options, CountMarks(r.f.score)), 0);
    EXPECT_EQ(r.f.lblNotesDiff.text, "0");
    EXPECT_NE(r.f.lblScore.text, "100");

    // The learning mode: replays asked for after a wrong note are not extra notes.
    struct Row {
        std::vector<int> keys;
        const char* diff;
    };
    for (const Row& row : {Row{{60, 61, 60, 64, 67}, "0"}, Row{{60, 64, 67, 60}, "1"}}) {
        RunFixture l({{0, 60}, {0, 64}, {0, 67}, {48, 62}}, Mode::Learn);
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            l.On(row.keys[i]);
            if (i == 1 && row.keys[1] == 61) {
                l.Off(61); // the release after the wrong note asks for the chord again
            }
        }
        EXPECT_EQ(l.f.lblNotesDiff.text, row.diff);
    }
}

TEST(PlayPlace, ARunThatEndsByItselfCountsWhatWasNeverPlayed) {
    // C D E F for the right hand over a left-hand G; the right hand alone is practised. The player
    // plays C and D, then the run ends: by itself (the end of the music is reached) or by the stop
    // button. The note the run was waiting for is missed; the run never reached F.
    for (bool byItself : {true, false}) {
        for (Mode mode : {Mode::Learn, Mode::Play}) {
            Form1 f;
            FakeHost host;
            LoadTestScore(f, {{0, 60}, {0, 43, 1, 2}, {48, 62}, {96, 64}, {144, 65}});
            f.options.Mode = mode;
            f.options.HandMode = Hand::Right;
            f.options.HandsInForce = true;
            imgStart_Click(f, host);
            for (int key : {60, 62}) {
                ProcessNotes(f, host, key, 80, 100 * key);
                ProcessNotes(f, host, key, 0, 100 * key + 50);
            }
            if (byItself) {
                f.run.EndOfMusic = true;
                for (int tick = 0; tick < 5 && !f.run.Stopped; ++tick) {
                    Timer2_Timer(f, host);
                }
            } else {
                imgStop_Click(f, host);
            }
            ASSERT_TRUE(f.run.Stopped);
            EXPECT_EQ(f.score.Notes[1].MarkPass1, 0) << byItself << static_cast<int>(mode); // the other hand
            EXPECT_EQ(f.score.Notes[3].MarkPass1, byItself ? 2 : 0) << byItself << static_cast<int>(mode);
            EXPECT_EQ(f.score.Notes[4].MarkPass1, 0) << byItself << static_cast<int>(mode);
            EXPECT_EQ(f.lblScore.text, byItself ? "66" : "100") << byItself << static_cast<int>(mode);
        }
    }
}

} // namespace
} // namespace scorvia::testing
