/*
 * Tests the learning mode's note handling. RunFixture starts a run on a test score. On, Off and
 * Tap send key presses and releases through to the run. Expected lists the MIDI notes still due in
 * the current chord, and Marks(n) reads note n's first- and second-pass marks. A chord completes
 * when all its due notes are down, and only then does the run move on. Wrong notes, releases and
 * the buzzer all change what stays due and how it is marked.
 */
#include "run_helpers.h"

namespace scorvia::testing {
namespace {

constexpr int C = 60, D = 62, E = 64, F = 65, G = 67;

// Chord C-E-G at 0, then D at 48.
std::vector<TestNote> TriadThenD() {
    // Each entry is tick and MIDI note; the first three share tick 0 and form one chord.
    return {{0, C}, {0, E}, {0, G}, {48, D}};
}

TEST(Learn, RunStartsOnTheFirstChord) {
    RunFixture r(TriadThenD());
    EXPECT_TRUE(r.f.run.RunActive);
    EXPECT_EQ(r.Expected(), (std::vector<int>{C, E, G}));
    // CurrentPosition stands past the three notes of the first chord.
    EXPECT_EQ(r.f.run.CurrentPosition, 3);
}

// Each note leaves the expected list as it is struck. The last one completes the chord, marks all
// three 1 and arms the buzzer.
TEST(Learn, ChordCompletesWhenEveryNoteIsPlayedCleanly) {
    RunFixture r(TriadThenD());
    r.On(C);
    r.On(E);
    EXPECT_EQ(r.Expected(), (std::vector<int>{G}));
    r.On(G);
    EXPECT_EQ(r.Expected(), (std::vector<int>{D}));
    for (int n : {0, 1, 2}) {
        EXPECT_EQ(r.Marks(n), std::make_pair(1, 0));
    }
    EXPECT_EQ(r.f.run.ChordsDone, 1);
    EXPECT_TRUE(r.f.run.BuzzArmed);
}

// F is wrong in every case. Before any release, the notes still due show mark 3. Once the wrong
// note is settled, they become 2. A second wrong note also turns the already played C to 2.
TEST(Learn, WrongNotesMarkWhatIsStillDue) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> events; // note, on
        std::vector<int> marks;                   // first-pass marks of C, E, G
        bool completed;
    } cases[] = {
        {"note, wrong, release, then the chord",
         {{C, 1}, {F, 1}, {F, 0}, {C, 0}, {C, 1}, {E, 1}, {G, 1}},
         {1, 2, 2},
         true},
        {"two wrong notes turn earlier notes wrong too", {{C, 1}, {F, 1}, {D, 1}, {F, 0}}, {2, 2, 2}, false},
        {"provisional marks before the release", {{C, 1}, {F, 1}}, {1, 3, 3}, false},
    };
    for (const auto& c : cases) {
        RunFixture r(TriadThenD());
        for (auto [note, on] : c.events) {
            on ? r.On(note) : r.Off(note);
        }
        std::vector<int> marks;
        for (int n : {0, 1, 2}) {
            marks.push_back(r.Marks(n).first);
        }
        EXPECT_EQ(marks, c.marks) << c.name;
        EXPECT_EQ(r.f.run.ChordsDone == 1, c.completed) << c.name;
    }
}

// Letting go of every held key before the chord is complete puts the whole chord back in the
// expected list. The marks C and E already earned stay at 1.
TEST(Learn, ReleasingEveryKeyMidChordMakesItDueAgain) {
    RunFixture r({{0, C}, {0, E}, {0, G}, {0, 72}, {48, D}});
    r.On(C);
    r.On(E);
    r.Off(C);
    r.Off(E);
    EXPECT_EQ(r.Expected(), (std::vector<int>{C, E, G, 72}));
    EXPECT_EQ(r.Marks(0).first, 1);
    EXPECT_EQ(r.Marks(1).first, 1);
}

// BuzzTicks is set to 5 only for the first wrong note after a clean chord; a later wrong note in
// the same chord leaves it at 0.
TEST(Learn, BuzzerSoundsOnlyForTheFirstWrongNoteAfterACleanChord) {
    RunFixture r({{0, C}, {48, D}, {96, E}});
    r.On(F); // first wrong note since the program started: silent
    EXPECT_EQ(r.f.run.BuzzTicks, 0);
    r.Off(F);
    r.Tap(C);
    r.On(F); // after a clean chord
    EXPECT_EQ(r.f.run.BuzzTicks, 5);
    r.f.run.BuzzTicks = 0;
    r.On(G); // a second wrong note in the same chord
    EXPECT_EQ(r.f.run.BuzzTicks, 0);
}

TEST(Learn, SameKeyTwiceInAChordIsExpectedOnce) {
    // The same key in both hands at one tick is expected once, so a single strike completes the
    // chord.
    RunFixture r({{0, C, 1, 1}, {0, C, 1, 2}, {48, D}});
    EXPECT_EQ(r.Expected(), (std::vector<int>{C}));
    r.On(C);
    EXPECT_EQ(r.f.run.ChordsDone, 1);
}

TEST(Learn, NotesOutsideARunOrTheKeyboardChangeNothing) {
    Form1 f;
    FakeHost host;
    LoadTestScore(f, TriadThenD());
    // With no run active, the note changes no key state or count, and the key's caption keeps its
    // background colour.
    ProcessNotes(f, host, C, 90, 10);
    EXPECT_FALSE(f.run.KeyDown[C - 21]);
    EXPECT_EQ(f.run.NotesPlayed, 0);
    EXPECT_EQ(f.piano.key[C - 21].foreColour, f.piano.key[C - 21].backColour);

    RunFixture r(TriadThenD());
    // Notes outside the keyboard's range, 21 to 108, are ignored: no count, no mark, and the chord
    // stays clean.
    for (int note : {0, 20, 109, 127}) {
        r.On(note);
        r.Off(note);
    }
    EXPECT_EQ(r.f.run.NotesPlayed, 0);
    EXPECT_EQ(r.Marks(0), std::make_pair(0, 0));
    EXPECT_TRUE(r.f.run.ChordClean);
}

TEST(Learn, HeldKeysShowTheirCaption) {
    RunFixture r(TriadThenD());
    r.On(C);
    // A held key's caption turns red and goes back to the background colour on release.
    EXPECT_EQ(r.f.piano.key[C - 21].foreColour, 0xFF0000u);
    EXPECT_TRUE(r.f.run.KeyDown[C - 21]);
    r.Off(C);
    EXPECT_EQ(r.f.piano.key[C - 21].foreColour, r.f.piano.key[C - 21].backColour);
}

TEST(Learn, TimingSamplesAndHeldRatios) {
    // The fifth field is the written duration in ticks.
    RunFixture r({{0, C, 1, 1, 48}, {48, D, 1, 1, 0}, {96, E, 1, 1, 48}, {144, G}});
    r.clock = 0;
    ProcessNotes(r.f, r.host, C, 80, 1000);
    ProcessNotes(r.f, r.host, C, 0, 1480);  // held 480 ms over 48 ticks
    ProcessNotes(r.f, r.host, D, 80, 1500); // gap of chord C: 48 ticks
    ProcessNotes(r.f, r.host, D, 0, 1600);  // duration 0: ratio stays 0
    ProcessNotes(r.f, r.host, E, 80, 1980);
    // C held 480 ms over its 48 written ticks gives 10. D's written duration is 0, so no ratio is
    // computed for it.
    EXPECT_EQ(r.f.score.Notes[0].HeldRatioPass1, 10);
    EXPECT_EQ(r.f.score.Notes[1].HeldRatioPass1, 0);
    EXPECT_EQ(r.f.run.ChordsDone, 3);
    // Chords start 48 ticks apart. The intervals are (1500 − 1000) / 48 = 10 and (1980 − 1500) /
    // 48 = 10 in integer division, and the positions are chord numbers counted from 1.
    EXPECT_EQ(r.f.run.TimeIntervals[1], (1500 - 1000) / 48);
    EXPECT_EQ(r.f.run.TimeIntervals[2], (1980 - 1500) / 48);
    EXPECT_EQ(r.f.run.TimePositions[0], 1);
    EXPECT_EQ(r.f.run.TimePositions[2], 3);
}

TEST(Learn, ReleasingTheFinalChordFinishesTheRun) {
    RunFixture r({{0, C}, {48, E}, {48, G}});
    r.Tap(C);
    r.On(E);
    r.On(G);
    // Striking the last chord reaches the end, but the run finishes only when that chord is fully
    // released.
    EXPECT_TRUE(r.f.run.EndReached);
    EXPECT_FALSE(r.f.run.RunFinished);
    r.Off(E);
    r.Off(G);
    EXPECT_TRUE(r.f.run.LastChordReleased);
    EXPECT_TRUE(r.f.run.RunFinished);
    // Until the run timer closes the run the final chord still shows; striking it again is no
    // part of the run and costs nothing.
    const std::string score = r.f.lblScore.text;
    const std::int32_t played = r.f.run.NotesPlayed;
    r.Tap(E);
    r.Tap(G);
    EXPECT_EQ(r.f.run.NotesPlayed, played);
    EXPECT_EQ(r.f.lblScore.text, score);
    EXPECT_EQ(score, "100");
}

TEST(Learn, ChordsOfMoreThanElevenNotesExpectTheFirstEleven) {
    std::vector<TestNote> notes;
    // Fourteen notes share tick 0, with MIDI notes 40, 42 and so on up to 66. Only the first
    // eleven, 40 to 60, are due, and playing just those completes the chord and moves on to 30.
    for (int i = 0; i < 14; ++i) {
        notes.push_back({0, 40 + 2 * i});
    }
    notes.push_back({48, 30});
    RunFixture r(notes);
    EXPECT_EQ(r.Expected().size(), 11u);
    for (int i = 0; i < 11; ++i) {
        r.On(40 + 2 * i);
    }
    EXPECT_EQ(r.f.run.ChordsDone, 1);
    EXPECT_EQ(r.Expected(), (std::vector<int>{30}));
}

} // namespace
} // namespace scorvia::testing
