/*
 * Exercises the exercise generator from its parts up to whole documents: pinned random draws, key
 * and note-name parsing, the grade table in its file and built-in forms, which note values can
 * fill a meter, generation from options to MusicXML text, and the rule that moves a learner's
 * grade from recent scores. Most generation goes through the local Generate helper, which expects
 * success and reports the generator's error text when it fails. Tests that expect a refusal call
 * GenerateExercise directly instead. Every case fixes its seed, so the same options must give the
 * same bytes.
 */
#include "generate/generate.h"
#include "generate/grade_progress.h"
#include "generate/random.h"
#include "generate/rhythm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace scorvia::generate {
namespace {

TEST(Random, DrawsArePinnedSoExercisesNeverChangeUnderneathTheirSeeds) {
    // Every stored seed depends on these numbers; a change here changes every exercise.
    Random a(0);
    Random b(12345);
    EXPECT_EQ(a.Next(), 0x99ec5f36cb75f2b4ULL);
    EXPECT_EQ(b.Next(), 0xbe6a36374160d49bULL);
    Random c(7);
    std::vector<int> counts(6);
    // Six thousand draws below 6 average 1000 per face; the band from 850 to 1150 allows ordinary
    // spread but catches a Below that favours or starves any value.
    for (int i = 0; i < 6000; ++i) {
        ++counts[static_cast<std::size_t>(c.Below(6))];
    }
    for (int n : counts) {
        EXPECT_GT(n, 850);
        EXPECT_LT(n, 1150);
    }
    // As asserted here, Weighted gives -1 when every weight is zero, and otherwise picks only
    // indices with a nonzero weight, so {0, 5, 0} must give index 1 on any draw.
    EXPECT_EQ(c.Weighted({0, 0}), -1);
    EXPECT_EQ(c.Weighted({0, 5, 0}), 1);
}

TEST(MusicKey, PitchesOfKeys) {
    struct Case {
        const char* key;
        int step;
        int midi;
        bool inKey;
    };
    // Steps count letters from C0: 28 is middle C, 31 F4, 34 B4.
    const Case cases[] = {
        {"0", 28, 60, true},   {"2", 31, 66, true},  {"-3", 34, 70, true}, {"0m", 32, 68, true}, // G#4
        {"-1m", 28, 61, true},                                                                   // C#4
        {"7", 34, 72, true},   {"-7", 31, 64, true},                                             // B#4, Fb4
    };
    // Each case parses the key text (fifths, then an optional m for minor), maps a letter step to
    // a pitch in that key and checks that pitch is in the key; for example "2" turns step 31 (F4)
    // into F#4, 66, and "-3" turns step 34 (B4) into Bb4, 70.
    for (const auto& c : cases) {
        KeySpec k;
        ASSERT_TRUE(ParseKey(c.key, k)) << c.key;
        EXPECT_EQ(KeyPitch(k, c.step).Midi(), c.midi) << c.key;
        EXPECT_EQ(InKey(k, c.midi), c.inKey) << c.key;
    }
    // Zero fifths in minor is A minor, where InKey must accept the raised sixth but not a D sharp.
    KeySpec aMinor{0, true};
    EXPECT_TRUE(InKey(aMinor, 66));             // F#: the raised sixth
    EXPECT_FALSE(InKey(aMinor, 63));            // D#
    EXPECT_FALSE(InKey(KeySpec{1, false}, 65)); // F natural in G major
    EXPECT_EQ(KeyName(KeySpec{-3, false}), "Eb major");
    EXPECT_EQ(KeyName(KeySpec{3, true}), "F# minor");
    EXPECT_EQ(ParseNoteName("C4"), 60);
    EXPECT_EQ(ParseNoteName("Bb3"), 58);
    EXPECT_EQ(ParseNoteName("F#6"), 90);
    // Refused: empty text, an unknown letter, no octave, octave 9, a sharp with no octave and a
    // lower-case letter.
    for (const char* bad : {"", "H4", "C", "C9", "C#", "c4"}) {
        EXPECT_EQ(ParseNoteName(bad), -1) << bad;
    }
    KeySpec k;
    // Refused key texts break the range of fifths, have no number, add a letter other than one m,
    // or repeat the m.
    for (const char* bad : {"", "m", "8", "-8m", "1x", "2mm"}) {
        EXPECT_FALSE(ParseKey(bad, k)) << bad;
    }
}

// Reads the whole file at path into one string, so tests can build altered copies of the shipped
// grade table.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped TSV must match the compiled-in table, grade 1's values are pinned, and each later
// grade must keep at least the keys, values, right-hand range and top tempo of the one before.
TEST(GradeTable, TheDataFileIsTheBuiltInTableAndItsGradesClimb) {
    std::vector<GradeRow> fromFile;
    std::string error;
    ASSERT_TRUE(LoadGradeTable(SCORVIA_SOURCE_DIR "/data/grades.tsv", fromFile, error)) << error;
    const auto& grades = BuiltInGrades();
    ASSERT_EQ(grades.size(), 8u);
    ASSERT_EQ(fromFile.size(), grades.size());
    const GradeRow& first = grades.front();
    EXPECT_TRUE(first.handsInTurn);
    EXPECT_EQ(first.positionSpan, 5);
    EXPECT_EQ(first.measuresMin, 4);
    EXPECT_EQ(first.tempoMin, 60);
    EXPECT_EQ(first.tempoMax, 80);
    EXPECT_EQ(first.keys, (std::vector<KeySpec>{{0, false}, {1, false}, {-1, false}}));
    EXPECT_EQ(first.notes, (std::vector<NoteValue>{{1, false}, {2, true}, {2, false}, {4, false}}));
    for (std::size_t g = 1; g < grades.size(); ++g) {
        // Nothing a grade asks for disappears at the next one.
        EXPECT_GE(grades[g].keys.size(), grades[g - 1].keys.size()) << g;
        EXPECT_GE(grades[g].notes.size(), grades[g - 1].notes.size()) << g;
        // The right-hand range is compared by its width, rhHigh minus rhLow, so a grade may move
        // the range as long as it does not narrow it.
        EXPECT_GE(grades[g].rhHigh - grades[g].rhLow, grades[g - 1].rhHigh - grades[g - 1].rhLow) << g;
        EXPECT_GE(grades[g].tempoMax, grades[g - 1].tempoMax) << g;
        EXPECT_EQ(fromFile[g].keys, grades[g].keys) << g;
    }
    // The app folder's copy of the table must load and give the same number of grades.
    std::vector<GradeRow> fromApp;
    ASSERT_TRUE(GradesForAppFolder(SCORVIA_APP_DIR, fromApp, error)) << error;
    EXPECT_EQ(fromApp.size(), grades.size());
}

TEST(GradeTable, MalformedTablesAreRefusedWithTheLine) {
    const std::string text = ReadText(SCORVIA_SOURCE_DIR "/data/grades.tsv");
    // Returns a copy of the table with the first occurrence of one fragment changed; the fragment
    // must exist, since replace at npos throws std::out_of_range and would end the test.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        std::string table;
        std::string message;
    };
    // Each case breaks one thing: a renamed column, a key of 9 fifths, an empty right-hand range,
    // a dotted sixteenth, a changed harmony list, a grade number out of order, a row missing its
    // last column, and a table with no rows. The error must contain the given phrase.
    const Case cases[] = {
        {replaced("\tkeys\t", "\tkeyz\t"), "no column keys"},
        {replaced("1\t0,1,-1\t", "1\t0,1,9\t"), "bad keys"},
        {replaced("\tC4-D5\t", "\tC4-C4\t"), "bad rh_range"},
        {replaced("w,h.,h,q\t-", "w,h.,h,s.\t-"), "bad notes"},
        {replaced("I,V\t", "I,IV\t"), "bad harmony"},
        {replaced("1\t0,1,-1\t", "3\t0,1,-1\t"), "in order"},
        {replaced("\t60-80\n", "\n"), "columns"},
        {"# nothing\n", "no grades"},
    };
    for (const auto& c : cases) {
        std::vector<GradeRow> grades;
        std::string error;
        EXPECT_FALSE(ParseGradeTable(c.table, grades, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Rhythm, MeasuresAreFilledOnlyWhereTheValuesFit) {
    const std::vector<NoteValue> beginner = {{1, false}, {2, true}, {2, false}, {4, false}};
    struct Case {
        TimeSignature time;
        bool fits;
    };
    // The beginner values are whole, dotted half, half and quarter; 7/8 holds three and a half
    // quarters, which no sum of these values reaches, while the other meters can be filled.
    const Case cases[] = {{{4, 4}, true}, {{3, 4}, true}, {{6, 8}, true}, {{7, 8}, false}, {{2, 2}, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(CanFillMeasure(MakeMeter(c.time), beginner), c.fits)
            << c.time.beats << "/" << c.time.beatType;
    }
    Meter sixEight = MakeMeter({6, 8});
    EXPECT_TRUE(sixEight.compound);
    EXPECT_EQ(sixEight.beatUnits, 18);
    // A half note would cross the middle of a 4/4 measure; a dotted quarter on the off-beat in 6/8
    // would blur its beats.
    EXPECT_FALSE(PlacementFits(MakeMeter({4, 4}), 12, NoteValue{2, false}));
    // The same half at offset 12 fits in 3/4, so PlacementFits judges the offset against the
    // meter, not the offset alone.
    EXPECT_TRUE(PlacementFits(MakeMeter({3, 4}), 12, NoteValue{2, false}));
    EXPECT_FALSE(PlacementFits(sixEight, 6, NoteValue{4, true}));
}

// Generates from the built-in grades and expects success, so a failing call shows the generator's
// error text beside the test.
GeneratedExercise Generate(const GenerateOptions& o) {
    GeneratedExercise ex;
    std::string error;
    EXPECT_TRUE(GenerateExercise(BuiltInGrades(), o, ex, error)) << error;
    return ex;
}

TEST(Generate, OptionsOverrideTheGradesChoices) {
    GenerateOptions o;
    o.grade = 4;
    o.seed = 99;
    o.measures = 6;
    o.key = KeySpec{-2, true};
    o.time = TimeSignature{3, 4};
    o.hands = HandChoice::Left;
    const GeneratedExercise ex = Generate(o);
    EXPECT_EQ(ex.exercise.measures.size(), 6u);
    EXPECT_EQ(ex.exercise.key, (KeySpec{-2, true}));
    EXPECT_EQ(ex.exercise.time, (TimeSignature{3, 4}));
    // With only the left hand chosen, hands[0] must hold a single measure rest in every measure
    // while hands[1] has notes.
    for (const auto& m : ex.exercise.measures) {
        ASSERT_EQ(m.hands[0].size(), 1u);
        EXPECT_TRUE(m.hands[0][0].measureRest);
        EXPECT_FALSE(m.hands[1].empty());
    }
    EXPECT_NE(ex.xml.find("<fifths>-2</fifths>"), std::string::npos);
    EXPECT_NE(ex.xml.find("<mode>minor</mode>"), std::string::npos);
    EXPECT_EQ(Generate(o).xml, ex.xml); // the same bytes again

    GeneratedExercise out;
    std::string error;
    // Grade 1's values cannot fill 7/8, so an explicit 7/8 is refused with a message naming the
    // meter; grade 9 lies past the eight built-in grades and is refused too.
    o.grade = 1;
    o.time = TimeSignature{7, 8};
    EXPECT_FALSE(GenerateExercise(BuiltInGrades(), o, out, error));
    EXPECT_NE(error.find("cannot fill a measure of 7/8"), std::string::npos) << error;
    o.grade = 9;
    EXPECT_FALSE(GenerateExercise(BuiltInGrades(), o, out, error));
}

TEST(Generate, TheDocumentCarriesTempoBeamsAndTriplets) {
    GenerateOptions o;
    o.grade = 8;
    o.time = TimeSignature{4, 4};
    bool triplet = false;
    bool sixteenths = false;
    // Tries seeds 1 to 10 and stops once both a triplet and a second beam level have appeared;
    // every document seen must still carry a sound tempo, a metronome mark and first-level beams.
    for (o.seed = 1; o.seed <= 10 && !(triplet && sixteenths); ++o.seed) {
        const std::string xml = Generate(o).xml;
        EXPECT_NE(xml.find("<sound tempo="), std::string::npos);
        EXPECT_NE(xml.find("<per-minute>"), std::string::npos);
        EXPECT_NE(xml.find("<beam number=\"1\">begin</beam>"), std::string::npos);
        triplet = triplet || xml.find("<actual-notes>3</actual-notes>") != std::string::npos;
        sixteenths = sixteenths || xml.find("<beam number=\"2\">") != std::string::npos;
    }
    EXPECT_TRUE(triplet);
    EXPECT_TRUE(sixteenths);
    o.time = TimeSignature{6, 8};
    o.seed = 3;
    const std::string xml = Generate(o).xml;
    // In 6/8 the metronome mark must name a dotted quarter; the search string includes the exact
    // line break and indentation the writer emits.
    EXPECT_NE(xml.find("<beat-unit>quarter</beat-unit>\n            <beat-unit-dot />"), std::string::npos);
}

} // namespace
} // namespace scorvia::generate

namespace scorvia::generate {
namespace {

TEST(GradeProgress, ThreeGoodResultsMoveUpTwoPoorOnesMoveDown) {
    struct Case {
        int grade;
        std::vector<int> scores; ///< finished exercises, in order
        int grade_after;
        std::vector<int> recent_after;
    };
    const Case cases[] = {
        {3, {95, 90, 99}, 4, {}}, // three of 90 or more
        {3, {95, 89, 99}, 3, {95, 89, 99}},
        {3, {95, 89, 99, 92, 90}, 4, {}}, // the last three count
        {3, {59, 40}, 2, {}},             // two under 60
        {3, {59, 60, 40}, 3, {59, 60, 40}},
        {8, {90, 95, 100}, 8, {90, 95, 100}}, // no grade above the table
        {1, {10, 20}, 1, {10, 20}},
        {3, {50, 50, 90, 90, 90}, 3, {}}, // after moving down, three good ones bring it back
    };
    // Scores are fed one at a time; as the cases show, only the last three are judged, a change of
    // grade empties recent, and grade 8 (the highest passed in) and grade 1 do not move past the
    // table's ends.
    for (const auto& c : cases) {
        GradeProgress p;
        p.grade = c.grade;
        for (int s : c.scores) {
            RecordExerciseScore(p, s, 8);
        }
        EXPECT_EQ(p.grade, c.grade_after) << c.grade << " " << RecentScoresText(c.scores);
        EXPECT_EQ(p.recent, c.recent_after) << RecentScoresText(c.scores);
    }
}

TEST(GradeProgress, RecentScoresSurviveTheSettingsText) {
    EXPECT_EQ(RecentScoresText({95, 40}), "95,40");
    EXPECT_EQ(ParseRecentScores("95,40"), (std::vector<int>{95, 40}));
    EXPECT_EQ(ParseRecentScores("1,2,3,4"), (std::vector<int>{2, 3, 4}));
    // Any bad token, an empty item, a value over 100 or a negative value makes the whole result
    // empty rather than keeping the readable part; a valid list keeps only its last three scores.
    for (const char* bad : {"9x", "101", ",", "1,,2", "-1"}) {
        EXPECT_TRUE(ParseRecentScores(bad).empty()) << bad;
    }
    EXPECT_TRUE(ParseRecentScores("").empty());
}

} // namespace
} // namespace scorvia::generate
