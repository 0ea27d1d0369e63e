#include "engrave/directions.h"
#include "engrave_fixture.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace testing;

using Points = std::vector<std::pair<int, int>>;
constexpr int kT = 100; // system top of the first system
constexpr int kL = 20;  // system left, the first measure's left

std::string Direction(const std::string& types, const std::string& rest = "<staff>1</staff>",
                      const std::string& placement = "") {
    std::string d = "<direction";
    if (!placement.empty()) {
        d += " placement=\"" + placement + "\"";
    }
    return d + "><direction-type>" + types + "</direction-type>" + rest + "</direction>";
}

int IndexOf(const std::vector<DrawCommand>& commands, const std::string& text) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (const auto* t = std::get_if<TextCommand>(&commands[i]); t && t->text == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(Directions, WordsPrintInTheTextFontFromTheNoteTheyStandBefore) {
    const std::string words = Direction("<words default-y=\"40\" font-weight=\"bold\">Allegro</words>",
                                        "<staff>1</staff>", "above");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + words + Note("C", 5, 60))));
    EXPECT_EQ(e.Texts("Allegro"), (Points{{(kL + 60) * 15, (kT - 40 + 30) * 15}}));
    const auto commands = e.Commands();
    const int at = IndexOf(commands, "Allegro");
    ASSERT_GT(at, 3);
    EXPECT_EQ(std::get<FontNameCommand>(commands[static_cast<std::size_t>(at - 3)]).name, "Times New Roman");
    EXPECT_EQ(std::get<FontSizeCommand>(commands[static_cast<std::size_t>(at - 2)]).points, 14);
    EXPECT_TRUE(std::get<BoldCommand>(commands[static_cast<std::size_t>(at - 1)]).on);
    // The music font comes back after the words.
    EXPECT_FALSE(std::get<BoldCommand>(commands[static_cast<std::size_t>(at + 1)]).on);
}

TEST(Directions, RightJustifiedWordsEndAtTheirPlace) {
    // Without a picture a text is half an em per character wide: 4 x 14 x 4/3 / 2 units.
    const std::string words =
        Direction("<words default-x=\"200\" default-y=\"40\" justify=\"right\">rit.</words>");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + words + Note("C", 5, 60))));
    const int width = 4 * 14 * 4 / 3 / 2;
    EXPECT_EQ(e.Texts("rit."), (Points{{(kL + 200 - width) * 15, (kT - 10) * 15}}));
}

TEST(Directions, DynamicsGlyphsAndTheVelocityOfTheFollowingNotes) {
    const std::string mf = Direction("<dynamics default-x=\"30\" default-y=\"-80\"><mf/></dynamics>",
                                     "<staff>1</staff><sound dynamics=\"90\"/>", "below");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + Note("C", 5, 10) + mf + Note("C", 5, 60))));
    EXPECT_EQ(e.Texts("F"), (Points{{(kL + 30) * 15, (kT + 80 - 18) * 15}}));
    EXPECT_EQ(e.NoteAt(0).Dynamics, 80); // before any sound dynamics
    EXPECT_EQ(e.NoteAt(1).Dynamics, 90);
}

TEST(Directions, DynamicsNamesMapToTheirGlyphs) {
    const std::pair<const char*, const char*> cases[] = {
        {"f", "f"},        {"p", "p"},       {"mp", "P"}, {"mf", "F"},       {"ff", "\u00C4"},
        {"pp", "\u00B9"},  {"fp", "\u00EA"}, {"fz", "Z"}, {"ppp", "\u00B8"}, {"fff", "\u00EC"},
        {"sfz", "\u00A7"}, {"sf", "S"},      {"rfz", ""}, {"", ""},
    };
    for (const auto& [name, glyph] : cases) {
        EXPECT_EQ(PrintDynamicSignEX(name), glyph) << name;
    }
}

TEST(Directions, TextsMoveAwayFromTheNotesAndFromEachOtherByTheirOverlap) {
    // C4: head centre 90 below the staff origin, up stem. The p below the staff would touch the
    // head; it moves down by the overlap, and a second p at the same place moves below the first.
    const std::string p = Direction("<dynamics default-x=\"56\" default-y=\"-60\"><p/></dynamics>");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + p + p + Note("C", 4, 60))));
    const Points found = e.Texts("p");
    ASSERT_EQ(found.size(), 2u);
    const int y0 = kT + 60 - 18;   // as the file places it: ink 186..204 against the head's 184..196
    const int first = y0 + 10 + 1; // the overlap, and one unit clear
    EXPECT_EQ(found[0], std::make_pair((kL + 56) * 15, first * 15));
    EXPECT_GT(found[1].second, found[0].second + 15 * 15);
}

TEST(Directions, CrescendoOpensToItsStopSpread) {
    const std::string start = Direction("<wedge default-y=\"-70\" spread=\"0\" type=\"crescendo\"/>");
    const std::string stop = Direction("<wedge spread=\"15\" type=\"stop\"/>");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + start + Note("C", 5, 60) + Note("C", 5, 160) + stop)));
    const int x1 = kL + 60, y = kT + 70 + 40, x2 = kL + 160 + 14;
    EXPECT_EQ(e.LinesAt(x1 * 15, y * 15, x2 * 15, 3262).size(), 1u); // y + 7.5, halves to even
    EXPECT_EQ(e.LinesAt(x1 * 15, y * 15, x2 * 15, 3038).size(), 1u); // y - 7.5
}

TEST(Directions, DiminuendoClosesFromItsStartSpread) {
    const std::string start = Direction("<wedge default-y=\"-70\" spread=\"16\" type=\"diminuendo\"/>");
    const std::string stop = Direction("<wedge spread=\"0\" type=\"stop\"/>");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + start + Note("C", 5, 60) + Note("C", 5, 160) + stop)));
    const int x1 = kL + 60, y = kT + 70 + 40, x2 = kL + 160 + 14;
    EXPECT_EQ(e.LinesAt(x1 * 15, (y + 8) * 15, x2 * 15, y * 15).size(), 1u);
    EXPECT_EQ(e.LinesAt(x1 * 15, (y - 8) * 15, x2 * 15, y * 15).size(), 1u);
}

TEST(Directions, OctaveBracketCrossesASystemBreakAndEndsAtItsLastNote) {
    const std::string start = Direction("<octave-shift default-y=\"30\" size=\"8\" type=\"down\"/>");
    const std::string stop = Direction("<octave-shift size=\"8\" type=\"stop\"/>");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + start + Note("C", 6, 60)) +
                        Measure(2, 300, Note("C", 6, 60) + stop + Note("C", 5, 160), true)));
    const int t2 = kT + 140;
    EXPECT_EQ(e.Texts("\u00C3"), (Points{{(kL + 60) * 15, (kT - 30) * 15}}));
    EXPECT_EQ(e.Texts("(\u00C3)"), (Points{{(kL + 20) * 15, (t2 - 30) * 15}}));
    // Written an octave lower: C6 stands where C5 does.
    EXPECT_EQ(e.NoteAt(0).HeadY, (kT - 35 + 38) * 15);
    EXPECT_EQ(e.NoteAt(1).HeadY, (t2 - 35 + 38) * 15);
    EXPECT_EQ(e.NoteAt(2).HeadY, (t2 - 35 + 38) * 15);
    // The first system's dashes run to the line's end (1080); the first is a gap.
    const int y1 = (kT - 30 + 47) * 15;
    EXPECT_EQ(e.LinesAt((kL + 80 + 5) * 15, y1, (kL + 80 + 10) * 15, y1).size(), 1u);
    EXPECT_EQ(e.LinesAt(1075 * 15, y1, 1080 * 15, y1).size(), 1u);
    // The second ends with a tick just after the last note it covers (x 80), not at the stop.
    const int xe = (kL + 60 + 12) * 15;
    EXPECT_EQ(e.LinesAt(xe, (t2 - 30 + 47) * 15, xe, (t2 - 30 + 52) * 15).size(), 1u);
}

TEST(Directions, OctaveBracketWithoutAHeightClearsTheNotesItCovers) {
    const std::string start = Direction("<octave-shift size=\"8\" type=\"down\"/>");
    const std::string stop = Direction("<octave-shift size=\"8\" type=\"stop\"/>");
    struct Case {
        const char* step;
        int octave;
        int y; // the bracket text's place, against the system top
    } cases[] = {
        {"C", 5, -30}, // a note in the staff leaves the bracket at its usual height
        {"C", 7, -40}, // C7 drawn as C6, its head 15 to 25 below the system top: 55 above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.octave);
        Engraved e(ScoreXml(Measure(1, 300,
                                    Attributes() + start + Note("C", 5, 60) + Note(c.step, c.octave, 160) +
                                        stop + Note("C", 5, 260))));
        EXPECT_EQ(e.Texts("\u00C3"), (Points{{(kL + 60) * 15, (kT + c.y) * 15}}));
    }
}

TEST(Directions, MetronomeMarkSetsTheBeatUnitAndTheScoreTempoSetsTheBoxOncePerLoad) {
    const std::string mark = Direction("<metronome default-y=\"30\"><beat-unit>quarter</beat-unit>"
                                       "<per-minute>96</per-minute></metronome>",
                                       "<sound tempo=\"96\"/>", "above");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + mark + Note("C", 5, 60))));
    // Over the note it stands before.
    EXPECT_EQ(e.Texts("q  \u00C8"), (Points{{(kL + 60) * 15, (kT - 30 + 20) * 15}}));
    EXPECT_EQ(e.Texts("96"), (Points{{(kL + 60 + 30) * 15, (kT - 30 + 15) * 15}}));
    EXPECT_EQ(e.form.engraving.BeatUnit, "q");
    EXPECT_EQ(e.form.engraving.ScoreTempo, 96);
    EXPECT_EQ(e.form.txtTempo.text, ""); // not loaded through the loader: the box is left alone

    e.form.txtTempo.text = "120";
    e.form.ApplyScoreTempo = true; // as a load sets it
    EngraveScore(e.form, true);
    EXPECT_EQ(e.form.txtTempo.text, "96");
    EXPECT_EQ(e.form.VScroll1.text, "96");
    EXPECT_FALSE(e.form.ApplyScoreTempo);
    e.form.txtTempo.text = "70"; // the player's own choice survives later engravings
    EngraveScore(e.form, false);
    EXPECT_EQ(e.form.txtTempo.text, "70");
}

TEST(Directions, MetronomeMarkAtTheWordsPlaceFollowsThem) {
    // Both at the same default-x and default-y, as some programs write a tempo heading.
    const std::string heading =
        Direction("<words default-x=\"0\" default-y=\"30\" font-size=\"12\">Presto</words></direction-type>"
                  "<direction-type><metronome default-x=\"0\" default-y=\"30\"><beat-unit>half</beat-unit>"
                  "<per-minute>88</per-minute></metronome>");
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + heading + Note("C", 5, 60))));
    const Points words = e.Texts("Presto"), mark = e.Texts("h  \u00C8");
    ASSERT_EQ(words.size(), 1u);
    ASSERT_EQ(mark.size(), 1u);
    // Six characters at half an em of 16 units each without a picture: 48 units, then a gap.
    EXPECT_GE(mark[0].first, words[0].first + 48 * 15);
}

TEST(Directions, TheTempoBoxCountsTheScoreTempoInTheBeatOfTheTimeSignature) {
    struct Case {
        int tempo;
        const char* beats;
        const char* beatType;
        const char* unit;
        bool dotted;
        int expected; ///< 0: the box stays as it is
    };
    const Case cases[] = {
        {120, "6", "8", "q", false, 80},  {120, "4", "4", "q", false, 120}, {120, "4", "4", "h", false, 60},
        {60, "4", "4", "e", false, 120},  {100, "2", "2", "h", false, 50},  {100, "2", "2", "q", false, 100},
        {200, "4", "1", "q", false, 50},  {60, "3", "8", "q", false, 60},   {60, "2", "8", "q", false, 120},
        {90, "3", "8", "q", true, 60},    {30, "3", "16", "q", false, 120}, {99, "12", "8", "q", false, 66},
        {100, "3", "5", "q", false, 0},   {100, "2", "2", "e", false, 0},   {0, "4", "4", "q", false, 0},
        {300, "4", "4", "q", false, 260}, {40, "4", "4", "h", false, 40},
    };
    for (const Case& c : cases) {
        Engraving e;
        e.ScoreTempo = static_cast<std::int16_t>(c.tempo);
        e.TimeBeats = c.beats;
        e.TimeBeatType = c.beatType;
        e.BeatUnit = c.unit;
        e.BeatUnitDotted = c.dotted;
        EXPECT_EQ(TempoBoxValue(e), c.expected)
            << c.tempo << " in " << c.beats << "/" << c.beatType << " " << c.unit;
    }
}

std::string WithCredits(const std::string& score, const std::string& credits) {
    std::string s = score;
    s.insert(s.find("<part-list>"), credits);
    return s;
}

TEST(Credits, PrintOnceAtTheirSizesAndPlacesOnTheFirstSystem) {
    const std::string credits =
        "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"1500\" font-size=\"24\" "
        "justify=\"center\" valign=\"top\">Title</credit-words></credit>"
        "<credit page=\"1\"><credit-words default-x=\"1130\" default-y=\"1400\" font-size=\"12\" "
        "justify=\"right\">Composer</credit-words></credit>"
        "<credit page=\"1\"><credit-words default-x=\"70\" default-y=\"1400\" "
        "font-size=\"10\">Left</credit-words>"
        "</credit>"
        "<credit page=\"2\"><credit-words default-x=\"70\" default-y=\"1600\" font-size=\"10\">Page "
        "two</credit-words>"
        "</credit>"
        "<credit page=\"1\"><credit-words default-x=\"600\" default-y=\"60\" font-size=\"8\" "
        "valign=\"bottom\">Footer</credit-words></credit>";
    Engraved e(WithCredits(
        ScoreXml(Measure(1, 300, Attributes() + Note("C", 5, 60)) + Measure(2, 300, Note("C", 5, 60), true)),
        credits));
    // Widths without a picture: half an em per character. The page has no top margin: its places
    // come 40 units down to meet the systems, and each text's baseline (0.9 em below the top of
    // its cell) stands on its default-y unless it hangs from its top.
    const int title = 5 * 24 * 4 / 3 / 2, composer = 8 * 12 * 4 / 3 / 2;
    EXPECT_EQ(e.Texts("Title"), (Points{{(600 - title / 2) * 15, (200 + 40) * 15}}));
    EXPECT_EQ(e.Texts("Composer"), (Points{{(1130 - composer - 50) * 15, 300 * 15 + 600 - 216}}));
    EXPECT_EQ(e.Texts("Left"), (Points{{70 * 15, 300 * 15 + 600 - 180}}));
    EXPECT_TRUE(e.Texts("Page two").empty());
    // The foot of the page has no place in a score that scrolls as one page.
    EXPECT_TRUE(e.Texts("Footer").empty());
}

TEST(Credits, ACreditWithoutASizeEndsThePrinting) {
    const std::string credits =
        "<credit page=\"1\"><credit-words default-y=\"1500\" font-size=\"20\">One"
        "</credit-words><credit-words default-y=\"1450\">Two</credit-words>"
        "<credit-words default-y=\"1400\" font-size=\"12\">Three</credit-words></credit>";
    Engraved e(WithCredits(ScoreXml(Measure(1, 300, Attributes() + Note("C", 5, 60))), credits));
    EXPECT_EQ(e.Texts("One").size(), 1u);
    EXPECT_TRUE(e.Texts("Two").empty());
    EXPECT_TRUE(e.Texts("Three").empty());
}

std::string WithNotations(const std::string& notations, const std::string& step = "C", int octave = 5) {
    return Note(step, octave, 60, "quarter",
                "<stem default-y=\"10\">up</stem><staff>1</staff><notations>" + notations + "</notations>");
}

TEST(NoteSigns, EachSignHasItsCodeAndGlyph) {
    struct Case {
        const char* notations;
        int code;
        const char* glyph;
    };
    const Case cases[] = {
        {"<articulations><staccato/></articulations>", 1, "."},
        {"<articulations><accent/></articulations>", 2, ">"},
        {"<articulations><staccatissimo/></articulations>", 3, "\u00AE"},
        {"<articulations><staccatissimo placement=\"below\"/></articulations>", 3, "'"},
        {"<fermata type=\"upright\"/>", 4, "U"},
        {"<fermata/>", 4, "U"},
        {"<fermata type=\"inverted\"/>", 4, "u"},
        {"<ornaments><trill-mark/></ornaments>", 5, "\u00D9"},
        {"<ornaments><mordent/></ornaments>", 6, "M"},
        {"<ornaments><inverted-mordent/></ornaments>", 10, "m"},
        {"<ornaments><turn/></ornaments>", 11, "T"},
        {"<ornaments><delayed-turn/></ornaments>", 11, "T"},
        {"<articulations><tenuto/></articulations>", 12, "-"},
        {"<articulations><accent placement=\"below\"/><staccato placement=\"below\"/></articulations>", 13,
         "\u00DF"},
        {"<articulations><accent/><staccato/></articulations>", 14, "\u00F9"},
        {"<articulations><staccato/><accent/></articulations>", 14, "\u00F9"},
        {"<articulations><strong-accent type=\"up\"/></articulations>", 15, "^"},
        {"<articulations><strong-accent type=\"down\"/></articulations>", 15, "v"},
        {"<articulations><staccato/><tenuto/></articulations>", 12, "-"}, // the later sign wins
        {"<articulations><breath-mark/></articulations>", 0, ""},
    };
    for (const Case& c : cases) {
        Engraved e(ScoreXml(Measure(1, 300, Attributes() + WithNotations(c.notations))));
        EXPECT_EQ(e.NoteAt(0).SignKind, c.code) << c.notations;
        if (*c.glyph != 0) {
            EXPECT_EQ(e.Texts(c.glyph).size(), 1u) << c.notations;
        }
        const bool ornament = c.code == 5 || c.code == 6 || c.code == 10 || c.code == 11;
        EXPECT_EQ(e.NoteAt(0).OrnamentKind, ornament ? c.code : 0) << c.notations;
    }
}

TEST(NoteSigns, SignsWithAHeightStandWhereTheFileSays) {
    // An accent alone, then accent and staccato above: 15 units higher and 4 further left.
    Engraved accent(ScoreXml(Measure(1, 300,
                                     Attributes() + WithNotations("<articulations><accent default-y=\"20\"/>"
                                                                  "</articulations>"))));
    EXPECT_EQ(accent.Texts(">"), (Points{{(kL + 60) * 15, (kT - 20 - 13) * 15}}));
    Engraved both(ScoreXml(Measure(1, 300,
                                   Attributes() + WithNotations("<articulations><accent default-y=\"20\"/>"
                                                                "<staccato/></articulations>"))));
    // The staccato gives no height of its own, so the accent's 20 and 15 more.
    EXPECT_EQ(both.Texts("\u00F9"), (Points{{(kL + 60 - 4) * 15, (kT - 35 - 13) * 15}}));
}

TEST(NoteSigns, TrillOnTheLowerStaffStoresItsPlace) {
    const std::string note =
        Note("C", 3, 60, "quarter",
             "<stem default-y=\"-50\">down</stem><staff>2</staff><notations><ornaments><trill-mark "
             "default-y=\"20\"/>"
             "<accidental-mark>sharp</accidental-mark></ornaments></notations>");
    Engraved e(ScoreXml(Measure(1, 300, Attributes(true) + note), 60));
    const int x = (kL + 60) * 15, y = (kT + 60 - 20 + 28) * 15;
    EXPECT_EQ(e.Texts("\u00D9"), (Points{{x, y}}));
    EXPECT_EQ(e.NoteAt(0).OrnamentKind, 5);
    EXPECT_EQ(e.NoteAt(0).OrnamentX, x);
    EXPECT_EQ(e.NoteAt(0).OrnamentY, y);
    // The small sharp stands above the trill.
    const Points sharp = e.Texts("I");
    ASSERT_EQ(sharp.size(), 1u);
    EXPECT_LT(sharp[0].second + 48 * 15, y + 53 * 15 - 13 * 15);
}

TEST(NoteSigns, SignsWithoutAHeightStandClearOfTheirNote) {
    // A staccato on a down-stem note goes above the head; a fermata above the staff.
    const std::string down = "<stem default-y=\"-50\">down</stem><staff>1</staff><notations>";
    Engraved e(ScoreXml(Measure(1, 300,
                                Attributes() +
                                    Note("C", 5, 60, "quarter",
                                         down + "<articulations><staccato/></articulations>"
                                                "</notations>") +
                                    Note("C", 4, 160, "quarter", down + "<fermata/></notations>"))));
    const Points dot = e.Texts(".");
    ASSERT_EQ(dot.size(), 1u);
    const int centre = kT - 35 + 90; // C5's head centre
    EXPECT_LT(dot[0].second / 15 + 50, centre - 5);
    const Points fermata = e.Texts("U");
    ASSERT_EQ(fermata.size(), 1u);
    EXPECT_LE(fermata[0].second / 15 + 53, kT + 40 - 5); // on or above the top line's clearance
}

TEST(NoteSigns, FingeringPrintsSmallInArial) {
    const std::string fingers = "<technical><fingering default-x=\"2\" default-y=\"30\">3</fingering>"
                                "<stopped default-y=\"30\"/></technical>";
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + WithNotations(fingers))));
    EXPECT_EQ(e.Texts("3"), (Points{{(kL + 62) * 15, (kT - 30 + 24) * 15}}));
    EXPECT_EQ(e.Texts("-"), (Points{{(kL + 60) * 15, (kT - 30 + 24) * 15}}));
    const auto commands = e.Commands();
    const int at = IndexOf(commands, "3");
    ASSERT_GT(at, 1);
    EXPECT_EQ(std::get<FontNameCommand>(commands[static_cast<std::size_t>(at - 1)]).name, "Arial");
    EXPECT_EQ(std::get<FontSizeCommand>(commands[static_cast<std::size_t>(at - 2)]).points, 10);
}

TEST(NoteSigns, ArpeggioRunsAcrossTheChord) {
    const auto member = [](const std::string& step, bool chord) {
        return std::string("<note default-x=\"60\">") + (chord ? "<chord/>" : "") + "<pitch><step>" + step +
               "</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>"
               "<stem default-y=\"10\">up</stem><staff>1</staff><notations><arpeggiate default-x=\"-15\"/>"
               "</notations></note>";
    };
    Engraved e(
        ScoreXml(Measure(1, 300, Attributes() + member("C", false) + member("E", true) + member("G", true))));
    // C4 to G4 (head centres 90 and 70 below the staff origin): three segments of 10 from 65 to
    // 95, each standing on its origin 41 below its text position.
    const int x = (kL + 60 - 15) * 15;
    EXPECT_EQ(e.Texts("g"),
              (Points{{x, (kT + 75 - 41) * 15}, {x, (kT + 85 - 41) * 15}, {x, (kT + 95 - 41) * 15}}));
}

} // namespace
} // namespace scorvia
