#include "engrave/display_list_text.h"
#include "engrave_fixture.h"
#include "model/nearest.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace testing;

using Points = std::vector<std::pair<int, int>>;
constexpr int kT = 100; // the first system's top in these fixtures

// Measure 1 holds the attributes and is 80 wide, so measure 2 starts at x 100.
Engraved AtHundred(const std::string& notes, bool grand = false, int fifths = 0) {
    return Engraved(
        ScoreXml(Measure(1, 80, Attributes(grand, fifths)) + Measure(2, 400, notes), grand ? 60 : 0));
}

TEST(Notes, QuarterNoteHeadStemAndRecord) {
    Engraved e = AtHundred(Note("G", 4, 50));
    EXPECT_EQ(e.Texts("\u00CF"), (Points{{150 * 15, (kT + 18) * 15}}));
    // The stem from the head's centre to the file's stem end; the record keeps it one unit shorter.
    EXPECT_EQ(e.LinesAt(161 * 15, (kT + 70) * 15, 161 * 15, (kT + 29) * 15).size(), 1u);
    const NoteRecord& n = e.NoteAt(0);
    EXPECT_EQ(n.HeadGlyph, "\u00CF");
    EXPECT_EQ(n.HeadX, 150 * 15);
    EXPECT_EQ(n.HeadY, (kT + 18) * 15);
    EXPECT_EQ(n.StemX, 161 * 15);
    EXPECT_EQ(n.StemY1, (kT + 70) * 15);
    EXPECT_EQ(n.StemY2, (kT + 28) * 15);
    EXPECT_EQ(n.TypeName, "quarter");
    EXPECT_EQ(n.SystemTop, kT);
    EXPECT_EQ(n.Step, "G");
    EXPECT_EQ(n.Duration, 48);
    EXPECT_EQ(n.MeasureNumber, 2);
    EXPECT_EQ(n.KeyIndex, 46);
    EXPECT_EQ(n.Dynamics, 80);
    const DeviceMapping& map = e.form.view.Mapping;
    (void)map;
    EXPECT_EQ(n.HitRight - n.HitLeft, 10);
    EXPECT_EQ(n.HitBottom - n.HitTop, 10);
    EXPECT_GT(n.HitLeft, 0);
}

TEST(Notes, LedgerLines) {
    struct Case {
        const char* step;
        int octave;
        const char* type;
        std::vector<int> ys; // ledger lines below the system top
        int right;           // right end of each line
    } cases[] = {
        {"C", 4, "quarter", {90}, 165},      {"A", 5, "quarter", {30}, 165},
        {"C", 6, "quarter", {30, 20}, 165},  {"C", 4, "whole", {90}, 169},
        {"D", 4, "quarter", {}, 165},        {"B", 3, "quarter", {90}, 165},
        {"A", 3, "quarter", {90, 100}, 165}, {"G", 5, "quarter", {}, 165},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + std::to_string(c.octave) + c.type);
        Engraved e = AtHundred(Note(c.step, c.octave, 50, c.type));
        std::vector<int> found;
        for (const DrawCommand& cmd : e.Commands()) {
            const auto* line = std::get_if<LineCommand>(&cmd);
            if (line != nullptr && line->x1 == 147 * 15 && line->y1 == line->y2) {
                found.push_back(line->y1 / 15 - kT);
                EXPECT_EQ(line->x2, c.right * 15);
            }
        }
        EXPECT_EQ(found, c.ys);
    }
}

TEST(Notes, DotOnALineMovesUpIntoTheSpace) {
    const std::string dotted = "<dot/><stem default-y=\"10\">up</stem><staff>1</staff>";
    Engraved line = AtHundred(Note("B", 4, 50, "quarter", dotted));  // P 6, the middle line
    Engraved space = AtHundred(Note("A", 4, 50, "quarter", dotted)); // P 5
    EXPECT_EQ(line.NoteAt(0).DotY, (kT - 30 + 35) * 15);
    EXPECT_EQ(space.NoteAt(0).DotY, (kT - 25 + 38) * 15);
    EXPECT_EQ(line.NoteAt(0).DotX, 167 * 15);
    EXPECT_EQ(line.Texts("."), (Points{{167 * 15, (kT + 5) * 15}}));
}

TEST(Notes, UnbeamedSixteenthFlags) {
    // Lower staff of a grand staff (staff distance 60): its origin Y2 is T + 40.
    const int y2 = kT + 40;
    Engraved down =
        AtHundred(Note("D", 3, 50, "16th", "<stem default-y=\"-50\">down</stem><staff>2</staff>"), true);
    EXPECT_EQ(down.Texts("J"), (Points{{150 * 15, (y2 + 37 + 50) * 15}}));
    EXPECT_EQ(down.Texts("\u00F0"), (Points{{150 * 15, (y2 + 47 + 50) * 15}}));
    const NoteRecord& d = down.NoteAt(0);
    EXPECT_EQ(d.FlagGlyph, "J");
    EXPECT_EQ(d.ExtraGlyph1, "\u00F0");
    EXPECT_EQ(d.ExtraY1 - d.FlagY, 150);

    Engraved up =
        AtHundred(Note("D", 3, 50, "16th", "<stem default-y=\"10\">up</stem><staff>2</staff>"), true);
    EXPECT_EQ(up.Texts("j"), (Points{{161 * 15, (y2 + 59 - 10) * 15}}));
    EXPECT_EQ(up.Texts("\u00FB"), (Points{{161 * 15, (y2 + 49 - 10) * 15}}));
}

TEST(Notes, ChordStemIsDrawnOnceOnTheStemSide) {
    const std::string chordUp = "<chord/><stem default-y=\"10\">up</stem><staff>1</staff>";
    Engraved up = AtHundred(Note("C", 4, 50) + Note("E", 4, 50, "quarter", chordUp));
    EXPECT_GT(up.NoteAt(0).StemX, 0);
    EXPECT_EQ(up.NoteAt(1).StemX, 0);

    const std::string down = "<stem default-y=\"-50\">down</stem><staff>1</staff>";
    const std::string chordDown = "<chord/><stem default-y=\"-50\">down</stem><staff>1</staff>";
    Engraved dn = AtHundred(Note("C", 4, 50, "quarter", down) + Note("E", 4, 50, "quarter", chordDown));
    EXPECT_EQ(dn.NoteAt(0).StemX, 0);
    EXPECT_EQ(dn.NoteAt(1).StemX, 150 * 15);
    // The stem runs from the last note's head to the stem end below the staff.
    EXPECT_EQ(dn.NoteAt(1).StemY1, (kT - 10 + 90) * 15);
    EXPECT_EQ(dn.NoteAt(1).StemY2, (kT + 39 + 50) * 15);
}

TEST(Notes, EighthChordFlagStandsOnTheStemOfItsFirstNote) {
    const std::string up = "<stem default-y=\"10\">up</stem><staff>1</staff>";
    Engraved e = AtHundred(Note("C", 4, 50, "eighth", up) + Note("E", 4, 50, "eighth", "<chord/>" + up));
    EXPECT_EQ(e.NoteAt(0).FlagX, 0);
    EXPECT_EQ(e.NoteAt(1).FlagGlyph, "j");
    EXPECT_EQ(e.NoteAt(1).FlagX, 161 * 15);
    EXPECT_EQ(e.Texts("j").size(), 1u);
}

TEST(Notes, EighthChordWithASecondKeepsItsFlagOnItsStem) {
    // The heads of a second stand on both sides of the stem: the lower one left of a down stem,
    // the upper one right of an up stem. The chord still has its flag, on the stem.
    struct Case {
        const char* stem;
        const char* flag;
        int x; // the stem's x: right of G4's head, left of A4's
    } cases[] = {{"<stem default-y=\"-50\">down</stem><staff>1</staff>", "J", 161},
                 {"<stem default-y=\"10\">up</stem><staff>1</staff>", "j", 161}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        Engraved e = AtHundred(Note("G", 4, 50, "eighth", c.stem) +
                               Note("A", 4, 61, "eighth", std::string("<chord/>") + c.stem));
        const std::vector<std::pair<int, int>> flags = e.Texts(c.flag);
        ASSERT_FALSE(flags.empty());
        for (const auto& [x, y] : flags) {
            EXPECT_EQ(x, c.x * 15);
            EXPECT_EQ(y, flags[0].second);
        }
    }
}

TEST(Notes, HeadsFollowTheStemTextAndTheValue) {
    struct Case {
        const char* type;
        const char* stem;
        const char* head; // "" for none
        bool stemDrawn;
    } cases[] = {
        {"quarter", "none", "", false}, {"half", "none", "", false},       {"whole", "none", "w", false},
        {"whole", "up", "w", false},    {"half", "down", "\u00FA", true},  {"32nd", "up", "\u00CF", true},
        {"64th", "up", "\u00CF", true}, {"128th", "down", "\u00CF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stem);
        Engraved e = AtHundred(Note(
            "G", 4, 50, c.type, std::string("<stem default-y=\"10\">") + c.stem + "</stem><staff>1</staff>"));
        EXPECT_EQ(e.NoteAt(0).HeadGlyph, c.head);
        EXPECT_EQ(e.NoteAt(0).StemX > 0, c.stemDrawn);
    }
    // Unbeamed short values carry their whole flag stack beside the first flag.
    Engraved f = AtHundred(Note("G", 4, 50, "64th", "<stem default-y=\"10\">up</stem><staff>1</staff>"));
    EXPECT_EQ(f.NoteAt(0).FlagGlyph, "j");
    EXPECT_EQ(f.NoteAt(0).ExtraGlyph1, "\u00FD");
}

TEST(Notes, PartWithoutStaffElementsStillHasStems) {
    Engraved e = AtHundred(Note("G", 4, 50, "quarter", "<stem default-y=\"10\">up</stem>"));
    EXPECT_EQ(e.NoteAt(0).StemX, 161 * 15);
    EXPECT_EQ(e.NoteAt(0).StemY2, (kT + 28) * 15);
}

TEST(Notes, StemsWithoutHeightsGetAStandardLength) {
    // A score whose stems never give default-y: three and a half spaces from the outer head.
    const std::string up = "<stem>up</stem><staff>1</staff>";
    Engraved e =
        AtHundred(Note("G", 4, 50, "quarter", up) + Note("C", 4, 80, "quarter", "<stem>down</stem>"));
    EXPECT_EQ(e.NoteAt(0).StemY2, (kT + 70 - 35 - 1) * 15);
    EXPECT_EQ(e.NoteAt(1).StemY2, (kT + 90 + 35) * 15);
}

TEST(Notes, WholeRestsStandInTheirMeasures) {
    const std::string rest = "<note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note>";
    Engraved e(ScoreXml(Measure(1, 166, Attributes() + rest) + Measure(2, 200, rest) +
                        "<measure number=\"3\">" + rest + "</measure>"));
    // Centred in what the measure leaves free (the glyph is 12 wide): in the first measure of a
    // system, between the time signature's right edge (x 97) and the barline.
    EXPECT_EQ(e.Texts("\u00B7"), (Points{{nearest(((97 + 186) / 2.0 - 6) * 15), (kT + 7) * 15},
                                         {((186 + 386) / 2 - 6) * 15, (kT + 7) * 15}}));
    EXPECT_EQ(e.form.engraving.NotesCounted, 0);
}

TEST(Notes, MultiMeasureRestShowsItsCount) {
    const std::string rest = "<note><rest/><duration>4</duration><voice>1</voice><type>whole</type></note>";
    const std::string style = "<attributes><measure-style><multiple-rest>4</multiple-rest></measure-style>"
                              "</attributes>";
    Engraved e(ScoreXml(Measure(1, 100, Attributes()) + Measure(2, 300, style + rest)));
    EXPECT_TRUE(e.Texts("\u00B7").empty());
    ASSERT_EQ(e.Texts("4").size(), 3u); // the time signature's two and the count
    // The thick bar over the measures it stands for (only this one is left), 12 in from its ends.
    EXPECT_FALSE(
        e.LinesAt((120 + 12) * 15, (kT + 7 - 20 + 75) * 15, (120 + 288) * 15, (kT + 7 - 20 + 71) * 15)
            .empty());
}

TEST(Notes, GraceNoteIsSmallerLowerAndSlashedWhenTheFileSaysSo) {
    const std::string grace =
        "<note default-x=\"50\"><grace slash=\"yes\"/><pitch><step>G</step><octave>4</octave>"
        "</pitch><voice>1</voice><type>eighth</type><stem default-y=\"10\">up</stem>"
        "<staff>1</staff></note>";
    const std::string rest =
        "<note default-x=\"80\"><rest/><duration>1</duration><voice>1</voice><type>quarter"
        "</type><staff>1</staff></note>";
    Engraved e = AtHundred(grace + rest);
    const NoteRecord& g = e.NoteAt(0);
    EXPECT_TRUE(g.IsGrace);
    EXPECT_EQ(g.HeadY, (kT + 12 - 20 + 38) * 15); // 12 lower than at full size
    EXPECT_EQ(g.HeadX, 152 * 15);
    EXPECT_EQ(
        e.LinesAt(150 * 15, (kT + 12 - 20 + 39 + 30) * 15, 175 * 15, (kT + 12 - 20 + 39 + 20) * 15).size(),
        1u);
    // The rest after it is back at the full size.
    std::int16_t size = 0;
    for (const DrawCommand& c : e.Commands()) {
        if (const auto* z = std::get_if<FontSizeCommand>(&c)) {
            size = z->points;
        } else if (const auto* t = std::get_if<TextCommand>(&c); t && t->text == "\u00CE") {
            EXPECT_EQ(size, 30);
        }
    }
    // Without slash="yes" a grace note has no slash.
    std::string plain = grace;
    plain.replace(plain.find(" slash=\"yes\""), 12, "");
    Engraved p = AtHundred(plain + rest);
    EXPECT_TRUE(
        p.LinesAt(150 * 15, (kT + 12 - 20 + 39 + 30) * 15, 175 * 15, (kT + 12 - 20 + 39 + 20) * 15).empty());
}

TEST(Notes, DottedRestLeavesTheNextNotesDotAlone) {
    const std::string rest =
        "<note default-x=\"30\"><rest/><duration>1</duration><voice>1</voice><type>quarter</type>"
        "<dot/><staff>1</staff></note>";
    Engraved e = AtHundred(rest + Note("G", 4, 80));
    EXPECT_EQ(e.NoteAt(0).DotX, 0);
    EXPECT_EQ(e.NoteAt(0).DotY, 0);
    EXPECT_EQ(e.Texts(".").size(), 1u);
}

TEST(Notes, AccidentalsOfAChordTakeColumns) {
    const std::string up = "<stem default-y=\"10\">up</stem><staff>1</staff>";
    Engraved e = AtHundred(
        "<note "
        "default-x=\"50\"><pitch><step>C</step><alter>1</alter><octave>4</octave></pitch><duration>1</"
        "duration>"
        "<voice>1</voice><type>quarter</type><accidental>sharp</accidental>" +
        up +
        "</note>"
        "<note default-x=\"50\"><chord/><pitch><step>E</step><alter>-1</alter><octave>4</octave></pitch>"
        "<duration>1</duration><voice>1</voice><type>quarter</type><accidental>flat</accidental>" +
        up + "</note>");
    // A third apart: the upper accidental next to the heads, the lower one a column (11) further.
    EXPECT_EQ(e.Texts("b"), (Points{{(150 - 13) * 15, (kT - 10 + 38) * 15}}));
    EXPECT_EQ(e.Texts("#"), (Points{{(150 - 13 - 11) * 15, (kT + 38) * 15}}));
    EXPECT_EQ(e.NoteAt(0).KeyIndex, 40);
    EXPECT_EQ(e.NoteAt(1).KeyIndex, 42);
}

TEST(Notes, RestsAndClefChangesGoByTheirTimeAtAnyDivisions) {
    // At 256 or 768 divisions a division is less than a tick of the note table; a rest without x
    // and a clef change in the middle of the measure must still find their time.
    auto score = [](int divisions) {
        const std::string d = std::to_string(divisions);
        auto note = [&](const char* step, int octave, int x) {
            return Note(step, octave, x, "quarter", "<stem default-y=\"10\">up</stem><staff>1</staff>",
                        divisions);
        };
        const std::string attributes =
            "<attributes><divisions>" + d +
            "</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
            "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
            "</attributes>";
        const std::string bass = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
        const std::string secondVoice =
            "<backup><duration>" + std::to_string(4 * divisions) + "</duration></backup><forward><duration>" +
            d + "</duration><voice>2</voice></forward><note><rest/><duration>" + d +
            "</duration><voice>2</voice><type>quarter</type><staff>1</staff></note>";
        return ScoreXml(Measure(1, 80, attributes) +
                        Measure(2, 400,
                                note("C", 5, 50) + note("D", 5, 150) + bass + note("E", 3, 250) +
                                    note("F", 3, 350) + secondVoice));
    };
    const Engraved one(score(1));
    // E3 under the bass clef stands where C5 does under the treble clef; the notes before the
    // change keep the treble clef.
    EXPECT_EQ(one.NoteAt(2).HeadY, one.NoteAt(0).HeadY);
    EXPECT_EQ(one.NoteAt(0).HeadY, (kT + 3) * 15);
    // The rest at the second beat lines up with D5; the small clef stands between D5 and E3.
    ASSERT_EQ(one.Texts("\u00CE").size(), 1u);
    EXPECT_EQ(one.Texts("\u00CE")[0].first, 250 * 15);
    ASSERT_EQ(one.Texts("?").size(), 1u);
    EXPECT_GT(one.Texts("?")[0].first, 250 * 15);
    EXPECT_LT(one.Texts("?")[0].first, 350 * 15);
    for (int divisions : {256, 768, 480}) {
        SCOPED_TRACE(divisions);
        EXPECT_EQ(DisplayListListing(Engraved(score(divisions)).form.view),
                  DisplayListListing(one.form.view));
    }
}

TEST(Notes, ARestWithoutXKeepsClearOfTheHeadBeforeIt) {
    // In proportion to its time the half rest would stand 8 after the quarter's head (x 50 to the
    // measure's end at 75): it keeps a head and a little air (16) clear of it.
    const std::string rest = "<note><rest/><duration>2</duration><voice>1</voice><type>half</type></note>";
    Engraved e(ScoreXml(Measure(1, 80, Attributes()) + Measure(2, 100, Note("C", 5, 50) + rest)));
    EXPECT_EQ(e.Texts("\u00EE"), (Points{{(100 + 50 + 16) * 15, (kT + 7) * 15}}));
}

TEST(Notes, TiedChainWritesItsWholeDurationOnTheFirstNote) {
    const std::string start = "<tie type=\"start\"/><stem default-y=\"10\">up</stem><staff>1</staff>"
                              "<notations><tied type=\"start\"/></notations>";
    const std::string stop = "<tie type=\"stop\"/><stem default-y=\"10\">up</stem><staff>1</staff>"
                             "<notations><tied type=\"stop\"/></notations>";
    Engraved e = AtHundred(Note("C", 5, 50, "half", start, 2) + Note("C", 5, 150, "quarter", stop, 1));
    EXPECT_EQ(e.NoteAt(0).Duration, 144);
}

TEST(Notes, OctaveShiftDrawsLowerAndKeepsTheSoundingKey) {
    const std::string shift =
        "<direction><direction-type><octave-shift type=\"down\" size=\"8\"/></direction-type>"
        "<staff>1</staff></direction>";
    Engraved e = AtHundred(shift + Note("C", 6, 50));
    EXPECT_EQ(e.NoteAt(0).KeyIndex, 63);
    EXPECT_EQ(e.NoteAt(0).HeadY, (kT - 35 + 38) * 15); // drawn at C5
}

} // namespace
} // namespace scorvia
