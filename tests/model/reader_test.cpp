// The note reader on small inline scores: time base, voices, chords, ties, positions and layout.

#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace scorvia::testing;

// The "2.4" case starts the second note at 48 / 2.4 = 20 ticks, but the stored units equal 48 / 2
// = 24. Divisions of 96 and above round to 0 ticks per division.
TEST(Reader, DivisionsGiveTheTimeOfOneDivision) {
    // A divisions of 4 comes first, so a value that cannot be used leaves it in force. The second
    // note starts one division in, rounded to the nearest tick (halves to even); the table keeps
    // nearest(48 / divisions) as the units per division.
    struct Case {
        const char* divisions;
        int start;
        int units;
    } cases[] = {{"1", 48, 48},  {"2", 24, 24},     {"3", 16, 16},  {"4", 12, 12}, {"6", 8, 8},
                 {"8", 6, 6},    {"12", 4, 4},      {"16", 3, 3},   {"24", 2, 2},  {"48", 1, 1},
                 {"5", 10, 10},  {"32", 2, 2},      {"7", 7, 7},    {"96", 0, 0},  {"128", 0, 0},
                 {"0", 12, 12},  {"abc", 12, 12},   {"", 12, 12},   {" 8 ", 6, 6}, {"2.4", 20, 24},
                 {"-4", 12, 12}, {"1e300", 12, 12}, {"10080", 0, 0}};
    for (const auto& c : cases) {
        std::string xml = ScoreXml(Measure(
            1, kDiv4 + "<attributes><divisions>" + std::string(c.divisions) + "</divisions></attributes>" +
                   Note("C4", 1, "<voice>1</voice>") + Note("D4", 1, "<voice>1</voice>")));
        ReadResult r = ReadXml(xml);
        ASSERT_EQ(r.tables.NoteCount, 2) << c.divisions;
        EXPECT_EQ(r.tables.Notes[1].StartTime, c.start) << "divisions " << c.divisions;
        EXPECT_EQ(r.tables.UnitsPerDivision, c.units) << "divisions " << c.divisions;
    }
}

// All parts and voices read against one running clock per part. backup and forward move it, and
// with divisions 4 one division is 12 ticks, so a whole 16-division note takes 192.
TEST(Reader, OnePartOneCursor) {
    // In "a measure lasts to the furthest point", measure 1 ends at 144 and measure 2's voice 2
    // reaches 144 + 96 = 240, which is where measure 3 starts. Rests and print-object="no" notes
    // get no record but still advance the clock; a grace note takes the start of the note after
    // it.
    struct Case {
        const char* name;
        std::string measures;
        std::vector<std::int32_t> starts;
    } cases[] = {
        {"two voices with backup start together",
         Measure(1, kDiv4 + Note("C5", 16, "<voice>1</voice>") + "<backup><duration>16</duration></backup>" +
                        Note("C3", 16, "<voice>2</voice><staff>2</staff>")) +
             Measure(2, Note("D5", 16, "<voice>1</voice>") + "<backup><duration>16</duration></backup>" +
                            Note("D3", 16, "<voice>2</voice>")),
         {0, 0, 192, 192}},
        {"a silent voice moves on by the measure length",
         Measure(1, kDiv4 + Note("C5", 16, "<voice>1</voice>") + "<backup><duration>16</duration></backup>" +
                        Note("C3", 16, "<voice>2</voice>")) +
             Measure(2, Note("D5", 16, "<voice>1</voice>")) +
             Measure(3, Note("E5", 16, "<voice>1</voice>") + "<backup><duration>16</duration></backup>" +
                            Note("E3", 16, "<voice>2</voice>")),
         {0, 0, 192, 384, 384}},
        {"a measure lasts to the furthest point a voice reached",
         Measure(1, kDiv4 + Note("C5", 12, "<voice>1</voice>") + "<backup><duration>12</duration></backup>" +
                        Note("C3", 12, "<voice>2</voice>")) +
             Measure(2, Note("C3", 8, "<voice>2</voice>")) + Measure(3, Note("D5", 4, "<voice>1</voice>")),
         {0, 0, 144, 240}},
        {"a chord takes the time of its first note",
         Measure(1, kDiv4 + Note("C4", 4, "<voice>1</voice>") + Note("E4", 8, "<chord/><voice>1</voice>") +
                        Note("G4", 2, "<chord/><voice>1</voice>") + Note("D4", 4, "<voice>1</voice>")),
         {0, 0, 0, 48}},
        {"a hidden rest keeps its time",
         Measure(1, kDiv4 + Rest(4, "<voice>1</voice>", "print-object=\"no\"") +
                        Note("C4", 4, "<voice>1</voice>")),
         {48}},
        {"a printed rest takes its time",
         Measure(1, kDiv4 + Rest(4, "<voice>1</voice>") + Note("C4", 4, "<voice>1</voice>")),
         {48}},
        {"a hidden note gets no record and keeps its time",
         Measure(1, kDiv4 + Note("C4", 4, "<voice>1</voice>", "print-object=\"no\"") +
                        Note("D4", 4, "<voice>1</voice>")),
         {48}},
        {"a grace note shares the start of the next note",
         Measure(1,
                 kDiv4 + Note("C4", 4, "<voice>1</voice>") +
                     "<note><grace/><pitch><step>E</step><octave>4</octave></pitch><voice>1</voice></note>" +
                     Note("D4", 4, "<voice>1</voice>")),
         {0, 48, 48}},
        {"forward moves its voice on",
         Measure(1, kDiv4 + Note("C4", 4, "<voice>1</voice>") + "<forward><duration>8</duration></forward>" +
                        Note("D4", 4, "<voice>1</voice>")),
         {0, 144}},
        {"print-spacing does not change time",
         Measure(1, kDiv4 + Note("C4", 4, "<voice>1</voice>", "print-spacing=\"no\"") +
                        "<forward><duration>4</duration></forward>" + Note("D4", 4, "<voice>1</voice>")),
         {0, 96}},
        {"notes without a voice use voice 0",
         Measure(1, kDiv4 + Note("C4", 4) + Note("D4", 4)) + Measure(2, Note("E4", 4)),
         {0, 48, 96}},
        {"any voice number follows the cursor",
         Measure(1, kDiv4 + Note("C4", 4, "<voice>1</voice>") + Note("D4", 4, "<voice>9</voice>") +
                        Note("E4", 4, "<voice>1</voice>")),
         {0, 48, 96}},
        {"parts sound together",
         Measure(1, kDiv4 + Note("C4", 16, "<voice>1</voice>")) + "</part><part id=\"P2\">" +
             Measure(1, Note("C3", 8, "<voice>1</voice>") + Note("D3", 8, "<voice>1</voice>")),
         {0, 0, 96}},
    };
    // Starts lists recorded notes by index, so an unrecorded rest or hidden note simply drops out
    // of the expected vector.
    for (const auto& c : cases) {
        ReadResult r = ReadXml(ScoreXml(c.measures));
        EXPECT_EQ(Starts(r.tables), c.starts) << c.name;
    }
}

// The chord's first note is not a member; the two <chord/> notes are and share its start. Key
// indices count semitones, C4 39, E4 +4, G4 +7, and one onset at 0 covers the whole chord.
TEST(Reader, ChordMembersAreMarkedAndShareTheStart) {
    ReadResult r = ReadXml(ScoreXml(Measure(1, kDiv4 + Note("C4", 4, "<voice>1</voice>") +
                                                   Note("E4", 4, "<chord/><voice>1</voice>") +
                                                   Note("G4", 4, "<chord/><voice>1</voice>"))));
    ASSERT_EQ(r.tables.NoteCount, 3);
    EXPECT_FALSE(r.tables.Notes[0].IsChordMember);
    EXPECT_TRUE(r.tables.Notes[1].IsChordMember);
    EXPECT_TRUE(r.tables.Notes[2].IsChordMember);
    EXPECT_EQ(r.tables.Notes[0].KeyIndex, 39);
    EXPECT_EQ(r.tables.Notes[1].KeyIndex, 43);
    EXPECT_EQ(r.tables.Notes[2].KeyIndex, 46);
    EXPECT_EQ(r.tables.ChordOnsets, (std::vector<std::int32_t>{0}));
}

TEST(Reader, PitchComesFromStepAlterAndOctave) {
    ReadResult r = ReadXml(ScoreXml(Measure(
        1, kDiv4 +
               "<note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch><duration>4</duration></"
               "note>"
               "<note><pitch><step>B</step><alter>-1</alter><octave>3</octave></pitch><duration>4</"
               "duration></note>"
               "<note><pitch><alter>0.5</alter><octave>5</octave></pitch><duration>4</duration></note>")));
    ASSERT_EQ(r.tables.NoteCount, 3);
    // F is five semitones above C, so F4 is 44 and the sharp makes 45; B3 is 38 and the flat makes
    // 37.
    EXPECT_EQ(r.tables.Notes[0].KeyIndex, 45); // F#4
    EXPECT_EQ(r.tables.Notes[1].KeyIndex, 37); // Bb3
    EXPECT_EQ(r.tables.Notes[2].KeyIndex, 51); // no step counts as C (C5), a quarter tone rounds to 0
}

TEST(Reader, TiedPairGivesTwoNotesAndASkipPosition) {
    // The scaling gives millimetres per 40 tenths; the reader turns it into the 0.87 scale that
    // every tenths value below is multiplied by.
    std::string defaults =
        "<defaults><scaling><millimeters>6.35</millimeters><tenths>40</tenths></scaling></defaults>";
    std::string print = "<print><system-layout><system-margins><left-margin>30</left-margin></system-margins>"
                        "</system-layout></print>";
    ReadResult r = ReadXml(
        ScoreXml(Measure(1,
                         print + kDiv4 +
                             Note("C4", 8, "<voice>1</voice><notations><tied type=\"start\"/></notations>",
                                  "default-x=\"100\""),
                         "width=\"300\"") +
                     Measure(2, Note("C4", 8, "<voice>1</voice><notations><tied type=\"stop\"/></notations>",
                                     "default-x=\"20\"")),
                 defaults));
    ASSERT_EQ(r.tables.NoteCount, 2);
    // Scale is floor(6.35 / 7.2319 x 100) / 100 = 0.87; the system starts at nearest(30 x 0.87) + 20.
    EXPECT_EQ(r.tables.Notes[0].TieStartX, 46 + 87);
    EXPECT_EQ(r.tables.Notes[0].TieStopX, -1);
    EXPECT_FALSE(r.tables.Notes[0].IsTieStop);
    EXPECT_EQ(r.tables.Notes[1].TieStartX, -1);
    // The stop note's default-x of 20 scales to nearest(17.4) = 17.
    EXPECT_EQ(r.tables.Notes[1].TieStopX, 46 + 261 + 17); // second measure starts floor(300 x 0.87) later
    EXPECT_TRUE(r.tables.Notes[1].IsTieStop);
    // SkipPosition is set only at the position of the tie-stop note.
    EXPECT_EQ(r.tables.SkipPosition, (std::vector<bool>{false, true}));
}

/// One group of notes at the same time on one staff: a chord whose members are tied or not.
struct TieMember {
    bool tied;
    const char* stem;
    const char* orientation; // written orientation attribute, "" for none
};

// Builds one chord on one staff, with every member at default-x 50. Every member after the first
// gets <chord/>, pitches alternate C4 and E4, and a tied member gets a tie start whose orientation
// attribute is written only when the member's orientation string is non-empty.
std::string TiedChord(const std::vector<TieMember>& members, const char* staff = "1") {
    std::string out;
    for (std::size_t i = 0; i < members.size(); ++i) {
        std::string extra = i ? "<chord/>" : "";
        extra +=
            "<voice>1</voice><stem>" + std::string(members[i].stem) + "</stem><staff>" + staff + "</staff>";
        if (members[i].tied) {
            std::string o =
                *members[i].orientation ? " orientation=\"" + std::string(members[i].orientation) + "\"" : "";
            extra += "<notations><tied type=\"start\"" + o + "/></notations>";
        }
        out += Note(i % 2 ? "E4" : "C4", 4, extra, "default-x=\"50\"");
    }
    return out;
}

// The expectations follow the group rules: a lone open tie follows its stem, the outer open ties
// of a larger group become under (first) and over (last), and any middle tie that is still open
// keeps no orientation.
TEST(Reader, TieOrientationOfAGroup) {
    struct Case {
        const char* name;
        std::vector<TieMember> members;
        std::vector<std::string> want;
    } cases[] = {
        {"two tied chord notes", {{true, "up", ""}, {true, "up", ""}}, {"under", "over"}},
        {"one tied note, stem up", {{true, "up", ""}}, {"under"}},
        {"one tied note, stem down", {{true, "down", ""}}, {"over"}},
        {"three tied, the middle follows its stem",
         {{true, "down", ""}, {true, "down", ""}, {true, "down", ""}},
         {"under", "over", "over"}},
        {"four tied, the middle two stay open",
         {{true, "up", ""}, {true, "up", ""}, {true, "up", ""}, {true, "up", ""}},
         {"under", "", "", "over"}},
        {"one tied among untied",
         {{false, "up", ""}, {true, "up", ""}, {false, "up", ""}},
         {"", "under", ""}},
        {"a written orientation stays in force for the next notes",
         {{true, "up", "over"}, {true, "up", ""}},
         {"over", "over"}},
    };
    // Example: three tied stems down first get under and over at the ends, and the one remaining
    // open tie then follows its down stem to "over".
    for (const auto& c : cases) {
        ReadResult r = ReadXml(ScoreXml(Measure(1, kDiv4 + TiedChord(c.members))));
        ASSERT_EQ(r.tables.NoteCount, static_cast<std::int32_t>(c.want.size())) << c.name;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(r.tables.Notes[i].TieOrientation, c.want[i]) << c.name << ", member " << i;
        }
    }
}

// The backup restarts the clock, so both notes share time 0. Their staves differ, though, so each
// is a lone tie that follows its own stem.
TEST(Reader, TiesOnTwoStavesAreSeparateGroups) {
    ReadResult r = ReadXml(ScoreXml(Measure(1, kDiv4 + TiedChord({{true, "down", ""}}, "1") +
                                                   "<backup><duration>4</duration></backup>" +
                                                   TiedChord({{true, "up", ""}}, "2"))));
    ASSERT_EQ(r.tables.NoteCount, 2);
    EXPECT_EQ(r.tables.Notes[0].TieOrientation, "over");
    EXPECT_EQ(r.tables.Notes[1].TieOrientation, "under");
}

// Note indices are C5 0, D5 1, C3 2 and D3 3, with starts 0, 48, 0 and 48, so time order gives
// positions 0, 2, 1, 3. PositionStart here lists starts by note index, while RightHandPosition is
// by position, with staff 2 on the left.
TEST(Reader, PositionsAreTimeOrderWithIndexOrderForTies) {
    ReadResult r = ReadXml(ScoreXml(Measure(
        1, kDiv4 + Note("C5", 4, "<voice>1</voice>") + Note("D5", 4, "<voice>1</voice>") +
               "<backup><duration>8</duration></backup>" + Note("C3", 4, "<voice>2</voice><staff>2</staff>") +
               Note("D3", 4, "<voice>2</voice><staff>2</staff>"))));
    EXPECT_EQ(r.tables.PositionNote, (std::vector<std::int32_t>{0, 2, 1, 3}));
    EXPECT_EQ(r.tables.PositionStart, (std::vector<std::int32_t>{0, 48, 0, 48}));
    EXPECT_EQ(r.tables.RightHandPosition, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(r.tables.ChordOnsets, (std::vector<std::int32_t>{0, 48}));
}

// 0 heads the onsets even when nothing is recorded there: with an opening rest the first note
// starts at 48 and 0 still leads the list.
TEST(Reader, ChordOnsetsListZeroOnce) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::int32_t> onsets;
    } cases[] = {
        {"first note at 0",
         Note("C4", 4, "<voice>1</voice>") + Note("E4", 4, "<chord/><voice>1</voice>") +
             Note("D4", 4, "<voice>1</voice>") + Note("E4", 4, "<voice>1</voice>"),
         {0, 48, 96}},
        {"score begins with a rest",
         Rest(4, "<voice>1</voice>") + Note("C4", 4, "<voice>1</voice>") + Note("D4", 4, "<voice>1</voice>"),
         {0, 48, 96}},
    };
    for (const auto& c : cases) {
        ReadResult r = ReadXml(ScoreXml(Measure(1, kDiv4 + c.content)));
        EXPECT_EQ(r.tables.ChordOnsets, c.onsets) << c.name;
    }
}

// Without a staff element the hand flag depends on the part, while the E5 with staff 1 is a
// right-hand note in every part.
TEST(Reader, NotesWithoutStaffAlternateHandsByPart) {
    ReadResult r = ReadXml(ScoreXml(
        Measure(1, kDiv4 + Note("C5", 4, "<voice>1</voice>")) + "</part><part id=\"P2\">" +
        Measure(1, Note("C3", 4, "<voice>1</voice>") + Note("E5", 4, "<voice>1</voice><staff>1</staff>")) +
        "</part><part id=\"P3\">" + Measure(1, Note("G3", 4, "<voice>1</voice>"))));
    ASSERT_EQ(r.tables.NoteCount, 4);
    // By position: C5, C3 and G3 at 0, E5 at 48: the third part's flag is inverted again.
    EXPECT_EQ(r.tables.RightHandPosition, (std::vector<bool>{true, false, false, true}));
}

// Ordinals are by note index. The sharp C4 and flat G4 share group staff 1 at 0 and rank 1 and 2,
// the untied E4 has none and gets 0, and the natural C3 (staff 2) and sharp D4 (at 48) each lead
// their own group.
TEST(Reader, AccidentalOrdinalRanksWithinGroup) {
    ReadResult r = ReadXml(ScoreXml(Measure(
        1, kDiv4 + Note("C4", 4, "<voice>1</voice><accidental>sharp</accidental><staff>1</staff>") +
               Note("E4", 4, "<chord/><voice>1</voice><staff>1</staff>") +
               Note("G4", 4, "<chord/><voice>1</voice><accidental>flat</accidental><staff>1</staff>") +
               "<backup><duration>4</duration></backup>" +
               Note("C3", 4, "<voice>2</voice><accidental>natural</accidental><staff>2</staff>") +
               Note("D4", 4, "<voice>1</voice><accidental>sharp</accidental><staff>1</staff>"))));
    EXPECT_EQ(r.tables.AccidentalOrdinal, (std::vector<std::int32_t>{1, 0, 2, 1, 1}));
}

TEST(Reader, OpenStringMarksANoteReplacedByItsOrnament) {
    ReadResult r = ReadXml(ScoreXml(
        Measure(1, kDiv4 + Note("C4", 4, "<notations><technical><open-string/></technical></notations>") +
                       Note("D4", 4))));
    EXPECT_TRUE(r.tables.Notes[0].ReplacedByOrnament);
    EXPECT_FALSE(r.tables.Notes[1].ReplacedByOrnament);
}

TEST(Reader, SystemsAndScoreHeightFollowTheLayout) {
    std::string defaults = "<defaults><scaling><millimeters>7.2319</millimeters><tenths>40</tenths></scaling>"
                           "<system-layout><system-distance>100</system-distance>"
                           "<top-system-distance>70</top-system-distance></system-layout>"
                           "<staff-layout><staff-distance>65</staff-distance></staff-layout></defaults>";
    std::string xml = ScoreXml(Measure(1, "<print/>" + kDiv4 + Note("C4", 4)) +
                                   Measure(2, "<print new-system=\"yes\"><system-layout><system-distance>120"
                                              "</system-distance></system-layout></print>" +
                                                  Note("D4", 4)),
                               defaults);
    // First system: top 170 (the top distance adds to the system distance), bottom 0 + 65 + 170 + 80.
    // Second: top 120 + 315, bottom 315 + 65 + 120 + 80 = 580.
    ReadResult r = ReadXml(xml);
    EXPECT_EQ(r.tables.PositionSystemTop, (std::vector<std::int32_t>{170, 435}));
    // The score height is the last system bottom plus 200, multiplied by the twips per pixel, 15
    // by default and 12 when set.
    EXPECT_EQ(r.tables.ScoreHeightTwips, (580 + 200) * 15);
    ReaderSettings settings;
    settings.TwipsPerPixel = 12;
    EXPECT_EQ(ReadXml(xml, settings).tables.ScoreHeightTwips, (580 + 200) * 12);
}

TEST(Reader, OrnamentSignPlacesTheBoxOfTheLastInsertRecordOnce) {
    std::string defaults = "<defaults><scaling><millimeters>7.2319</millimeters><tenths>40</tenths></scaling>"
                           "<system-layout><top-system-distance>170</top-system-distance></system-layout>"
                           "<staff-layout><staff-distance>65</staff-distance></staff-layout></defaults>";
    std::string trill =
        "<notations><ornaments><trill-mark default-x=\"5\" default-y=\"30\"/></ornaments></notations>";
    struct Case {
        const char* staff;
        std::int32_t top;
    } cases[] = {{"1", 170 - 30 + 20}, {"2", 170 - 30 + 61 + 65}};
    for (const auto& c : cases) {
        std::string staff = std::string("<staff>") + c.staff + "</staff>";
        ReadResult r = ReadXml(
            ScoreXml(Measure(1, "<print/>" + kDiv4 + Note("C4", 4, staff + trill, "default-x=\"100\"") +
                                    Note("D4", 4, staff + trill, "default-x=\"200\"")),
                     defaults));
        // Both notes carry a trill, yet the last insert record keeps the box of the first one, at
        // note x 100. It is placed once and is not moved by the later trill at x 200.
        const InsertRecord& box = r.tables.Inserts.back();
        // Left is note x 100 plus 20 plus the trill's own default-x of 5; the box is 25 wide and
        // 30 tall.
        EXPECT_EQ(box.BoxLeft, 100 + 20 + 5) << "staff " << c.staff;
        EXPECT_EQ(box.BoxRight, box.BoxLeft + 25);
        EXPECT_EQ(box.BoxTop, c.top) << "staff " << c.staff;
        EXPECT_EQ(box.BoxBottom, c.top + 30);
    }
}

TEST(Reader, RangeEndIsRaisedNeverLowered) {
    std::string xml = ScoreXml(Measure(1, kDiv4 + Note("C4", 4) + Note("D4", 4) + Note("E4", 4)));
    ReadResult r = ReadXml(xml);
    // Three quarters start at 0, 48 and 96, so both range ends become the last note's start, 96.
    EXPECT_EQ(r.range.RangeEndOrdinal, 96);
    EXPECT_EQ(r.range.ScoreLastOrdinal, 96);

    ScoreTables tables;
    PracticeRange range;
    // Values already above the score's last start are kept, so the reader only ever raises them.
    range.RangeEndOrdinal = 5000;
    range.ScoreLastOrdinal = 5000;
    LoadedDocument doc = ParseMusicXml(xml, true);
    LocalDocumentSource source;
    SortNotesEX(*doc.document, tables, range, {}, source);
    EXPECT_EQ(range.RangeEndOrdinal, 5000);
    EXPECT_EQ(range.ScoreLastOrdinal, 5000);
}

// After a two-note score, each empty score must reset every table to its start state: no notes,
// one zeroed Notes slot, empty position tables, the single 0 onset and one insert record. The
// second score holds only a rest, so it also records nothing.
TEST(Reader, EmptyScoreLeavesTheStartState) {
    ScoreTables tables;
    PracticeRange range;
    LocalDocumentSource source;
    // A first score fills the tables; a score without notes must not leave them behind.
    LoadedDocument full = ParseMusicXml(ScoreXml(Measure(1, kDiv4 + Note("C4", 4) + Note("D4", 4))), true);
    SortNotesEX(*full.document, tables, range, {}, source);
    ASSERT_EQ(tables.NoteCount, 2);
    for (const char* xml :
         {"<score-partwise/>", "<score-partwise><part><measure><note><rest/><duration>4</duration>"
                               "</note></measure></part></score-partwise>"}) {
        LoadedDocument empty = ParseMusicXml(xml, true);
        SortNotesEX(*empty.document, tables, range, {}, source);
        EXPECT_EQ(tables.NoteCount, 0) << xml;
        EXPECT_EQ(tables.Notes.size(), 1u);
        EXPECT_EQ(tables.Notes[0].StartTime, 0);
        EXPECT_TRUE(tables.PositionNote.empty());
        EXPECT_TRUE(tables.SkipPosition.empty());
        EXPECT_EQ(tables.ChordOnsets, (std::vector<std::int32_t>{0}));
        EXPECT_EQ(tables.Inserts.size(), 1u);
    }
}

// The length comes from the first measure whose voices move the clock, taken at the furthest
// voice. A pickup of one quarter gives 48, and an empty first measure is passed over.
TEST(Reader, FirstMeasureLengthIsTheFirstMeasureThatTakesTime) {
    struct Case {
        const char* name;
        std::string measures;
        std::int32_t want;
    } cases[] = {
        {"a full 4/4 measure", Measure(1, kDiv4 + Note("C4", 16, "<voice>1</voice>")), 192},
        {"a pickup of one quarter",
         Measure(0, kDiv4 + Note("C4", 4, "<voice>1</voice>")) +
             Measure(1, Note("C4", 16, "<voice>1</voice>")),
         48},
        {"notes without a voice count",
         Measure(1, kDiv4 + Note("C4", 16)) + Measure(2, Note("C4", 8, "<voice>2</voice>")), 192},
        {"an empty measure is passed over", Measure(1, kDiv4) + Measure(2, Note("C4", 8)), 96},
        {"the furthest voice gives the length",
         Measure(1, kDiv4 + Note("C4", 4, "<voice>1</voice>") + "<backup><duration>4</duration></backup>" +
                        Note("C3", 12, "<voice>2</voice>")),
         144},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadXml(ScoreXml(c.measures)).tables.FirstMeasureLength, c.want) << c.name;
    }
}

TEST(Reader, AbsurdNumbersAreSkipped) {
    // Each long note is 4096 divisions, 1,024 quarters of 48 ticks. 43,690 of them end at
    // 2,147,450,880, and one more would pass 2^31 − 1, so the D4 and E4 both stay at that tick.
    constexpr std::int32_t kLongNotes = 43690, kLongTicks = 1024 * 48;
    std::string longNotes;
    std::vector<std::int32_t> longStarts;
    for (std::int32_t i = 0; i < kLongNotes; ++i) {
        longNotes += Note("C4", 4096, "<voice>1</voice>");
        longStarts.push_back(i * kLongTicks);
    }
    longStarts.insert(longStarts.end(), 2, kLongNotes * kLongTicks);
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::int32_t> starts;
    } cases[] = {
        {"duration beyond 32 bits",
         Note("C4", 4, "<voice>1</voice>") +
             "<note><pitch><step>D</step><octave>4</octave></pitch><duration>1e12</duration>"
             "<voice>1</voice></note>" +
             Note("E4", 4, "<voice>1</voice>"),
         {0, 48, 48}},
        // Notes of the longest length the reader takes, 1,024 quarters, up to the last tick that
        // fits 32 bits.
        {"a clock that would pass 32 bits stays",
         longNotes + Note("D4", 4096, "<voice>1</voice>") + Note("E4", 4, "<voice>1</voice>"), longStarts},
        {"voice beyond 16 bits keeps the voice in force",
         Note("C4", 4, "<voice>1</voice>") + Note("D4", 4, "<voice>99999</voice>") + Note("E4", 4),
         {0, 48, 96}},
        {"negative voice follows the cursor",
         Note("C4", 4, "<voice>1</voice>") + Note("D4", 4, "<voice>-1</voice>"),
         {0, 48}},
        {"text instead of numbers",
         Note("C4", 4, "<voice>one</voice><staff>x</staff>") +
             "<note><pitch><step>D</step><octave>four</octave><alter>nan</alter></pitch>"
             "<duration>inf</duration></note>" +
             Note("E4", 4),
         {0, 48, 48}},
        {"huge divisions and octave",
         "<attributes><divisions>1e300</divisions></attributes>" + Note("C4", 4, "<voice>1</voice>") +
             "<note><pitch><step>C</step><octave>1e9</octave></pitch><duration>4"
             "</duration><voice>1</voice></note>" +
             Note("E4", 4, "<voice>1</voice>"),
         {0, 48, 96}},
    };
    for (const auto& c : cases) {
        // Every case shares a negative measure width, a non-numeric measure number and huge
        // millimetres, and none of them may move any start.
        std::string xml =
            ScoreXml(Measure(1, kDiv4 + c.content, "width=\"-1e20\"") + "<measure number=\"12a\"/>",
                     "<defaults><scaling><millimeters>1e308</millimeters></scaling></defaults>");
        ReadResult r = ReadXml(xml);
        // Values that cannot be used are ignored: the 1e12 and inf durations do not advance the
        // clock, so the note after each starts at 48 too, and divisions of 1e300 leave 4 in force.
        EXPECT_EQ(Starts(r.tables), c.starts) << c.name;
    }
}

} // namespace
} // namespace scorvia
