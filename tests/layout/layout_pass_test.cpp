// The layout pass alone, on small scores: what it fills in, where it places notes and breaks
// systems, and what it leaves alone.

#include "layout/layout_pass.h"
#include "layout/score_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace scorvia {
namespace {

// Builds one MusicXML note from a pitch text such as "C4" or "A5#" (a third character of # gives
// alter 1, any other gives -1; the octave is one digit), a duration and a type. A chord or grace
// flag in extra is moved to the front as MusicXML orders them, a grace note gets no duration, a
// voice element goes before the type, and the rest of extra follows it.
std::string Note(const std::string& pitch, int duration, const std::string& type,
                 const std::string& extra = "") {
    std::string s = "<note>";
    if (extra.find("<chord/>") != std::string::npos) {
        s += "<chord/>";
    }
    if (extra.find("<grace/>") != std::string::npos) {
        s += "<grace/>";
    }
    if (pitch == "rest") {
        s += "<rest/>";
    } else {
        const std::string alter =
            pitch.size() > 2 ? (pitch[2] == '#' ? "<alter>1</alter>" : "<alter>-1</alter>") : "";
        s += "<pitch><step>" + pitch.substr(0, 1) + "</step>" + alter + "<octave>" + pitch.substr(1, 1) +
             "</octave></pitch>";
    }
    if (extra.find("<grace/>") == std::string::npos) {
        s += "<duration>" + std::to_string(duration) + "</duration>";
    }
    std::string rest = extra;
    for (const char* tag : {"<chord/>", "<grace/>"}) {
        if (auto at = rest.find(tag); at != std::string::npos) {
            rest.erase(at, std::string(tag).size());
        }
    }
    // voice comes before type in a note, everything else after it
    std::string voice;
    if (auto at = rest.find("<voice>"); at != std::string::npos) {
        // Eight is the length of "</voice>", so the cut takes the closing tag along with the
        // element.
        const auto end = rest.find("</voice>", at) + 8;
        voice = rest.substr(at, end - at);
        rest.erase(at, end - at);
    }
    return s + voice + "<type>" + type + "</type>" + rest + "</note>";
}

// Time is given as "beats/type"; two staves get a treble clef numbered 1 and a bass clef numbered
// 2, one staff a treble clef only.
std::string Attributes(int divisions, const std::string& time = "4/4", int fifths = 0, int staves = 1) {
    const auto slash = time.find('/');
    std::string s = "<attributes><divisions>" + std::to_string(divisions) + "</divisions><key><fifths>" +
                    std::to_string(fifths) + "</fifths></key><time><beats>" + time.substr(0, slash) +
                    "</beats><beat-type>" + time.substr(slash + 1) + "</beat-type></time>";
    if (staves > 1) {
        s += "<staves>" + std::to_string(staves) +
             "</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef "
             "number=\"2\"><sign>F</sign><line>4</line></clef>";
    } else {
        s += "<clef><sign>G</sign><line>2</line></clef>";
    }
    return s + "</attributes>";
}

/// A one-part score from the contents of its measures.
std::string Score(const std::vector<std::string>& measures, const std::string& defaults = "") {
    // Measures are numbered from 1 in order, and defaults, when given, go before the part list.
    std::string s =
        "<score-partwise>" + defaults +
        "<part-list><score-part id=\"P1\"><part-name>P</part-name></score-part></part-list><part id=\"P1\">";
    for (std::size_t i = 0; i < measures.size(); ++i) {
        s += "<measure number=\"" + std::to_string(i + 1) + "\">" + measures[i] + "</measure>";
    }
    return s + "</part></score-partwise>";
}

// Keeps the laid-out document with the pass's summary so a test can check both.
struct Laid {
    pugi::xml_document doc;
    LayoutSummary summary;
};

std::unique_ptr<Laid> LayOut(const std::string& xml) {
    auto l = std::make_unique<Laid>();
    EXPECT_TRUE(l->doc.load_string(xml.c_str()));
    // LayOutScore changes the document in place and returns what it did.
    l->summary = LayOutScore(l->doc);
    return l;
}

std::vector<pugi::xml_node> Notes(const pugi::xml_document& doc) {
    std::vector<pugi::xml_node> out;
    // The XPath selection gives notes in document order, so indices follow the order the score was
    // built in, across all measures and voices.
    for (pugi::xpath_node n : doc.select_nodes("//note")) {
        out.push_back(n.node());
    }
    return out;
}

double X(pugi::xml_node note) {
    // A note with no default-x reads as -1, so a place the pass failed to write shows up as a
    // mismatch.
    return note.attribute("default-x").as_double(-1);
}

std::string Serialized(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

TEST(LayoutDefaults, MissingDefaultsAreWrittenAndGivenOnesKept) {
    auto bare = LayOut(Score({Attributes(1) + Note("C4", 4, "whole")}));
    EXPECT_TRUE(bare->summary.defaultsAdded);
    const pugi::xml_node d = bare->doc.child("score-partwise").child("defaults");
    EXPECT_DOUBLE_EQ(d.child("scaling").child("millimeters").text().as_double(), 7.0);
    EXPECT_DOUBLE_EQ(d.child("scaling").child("tenths").text().as_double(), 40);
    EXPECT_DOUBLE_EQ(d.child("page-layout").child("page-width").text().as_double(), 1200);
    EXPECT_DOUBLE_EQ(d.child("page-layout").child("page-height").text().as_double(), 1697);
    EXPECT_GT(d.child("page-layout").child("page-margins").child("left-margin").text().as_double(), 0);
    EXPECT_GT(d.child("system-layout").child("system-distance").text().as_double(), 0);
    EXPECT_FALSE(d.child("staff-layout")) << "one staff needs no staff distance";
    // defaults come before the part list, as MusicXML orders them
    EXPECT_EQ(std::string(d.next_sibling().name()), "part-list");

    auto piano = LayOut(Score({Attributes(1, "4/4", 0, 2) + Note("C4", 4, "whole", "<staff>1</staff>")}));
    EXPECT_GT(piano->doc.select_node("//defaults/staff-layout/staff-distance").node().text().as_double(), 0);

    // Given values must be kept while missing siblings such as page height and margins are filled
    // in around them.
    const std::string given = "<defaults><scaling><millimeters>6</millimeters><tenths>40</tenths></scaling>"
                              "<page-layout><page-width>1500</page-width></page-layout></defaults>";
    auto partial = LayOut(Score({Attributes(1) + Note("C4", 4, "whole")}, given));
    const pugi::xml_node pd = partial->doc.select_node("//defaults").node();
    EXPECT_DOUBLE_EQ(pd.child("scaling").child("millimeters").text().as_double(), 6);
    EXPECT_DOUBLE_EQ(pd.child("page-layout").child("page-width").text().as_double(), 1500);
    EXPECT_TRUE(pd.child("page-layout").child("page-height")) << "what is missing is added";
    EXPECT_TRUE(pd.child("page-layout").child("page-margins"));
}

TEST(LayoutSpacing, SpaceGrowsWithTheLogarithmOfTheDuration) {
    // eighths, quarters, halves and a whole, one value per measure, at the natural width (one system)
    auto l = LayOut(Score(
        {Attributes(2) + Note("C5", 1, "eighth") + Note("C5", 1, "eighth") + Note("C5", 6, "half", "<dot/>"),
         Note("C5", 2, "quarter") + Note("C5", 2, "quarter") + Note("C5", 4, "half"),
         Note("C5", 4, "half") + Note("C5", 4, "half"), Note("C5", 8, "whole")}));
    const auto notes = Notes(l->doc);
    // Notes 0 to 2 are measure 1, 3 to 5 measure 2, 6 and 7 measure 3; each gap is taken between
    // two notes of the same value in the same measure.
    const double eighth = X(notes[1]) - X(notes[0]);
    const double quarter = X(notes[4]) - X(notes[3]);
    const double half = X(notes[7]) - X(notes[6]);
    EXPECT_GT(quarter, eighth);
    EXPECT_GT(half, quarter);
    // each doubling adds about the same space
    EXPECT_NEAR(half - quarter, quarter - eighth, 3);
    for (pugi::xpath_node m : l->doc.select_nodes("//measure")) {
        EXPECT_GT(m.node().attribute("width").as_double(), 0);
    }
}

TEST(LayoutSpacing, VoicesShareOnsetsByExactTime) {
    // voice 1: quarters; voice 2 (after a backup): eighth triplets; divisions 3 make a triplet 1
    const std::string triplets = Note("E4", 1, "eighth",
                                      "<voice>2</voice><time-modification><actual-notes>3</"
                                      "actual-notes><normal-notes>2</normal-notes></time-modification>");
    std::string m = Attributes(3, "2/4") + Note("C5", 3, "quarter", "<voice>1</voice>") +
                    Note("E5", 3, "quarter", "<voice>1</voice>") + "<backup><duration>6</duration></backup>";
    for (int i = 0; i < 6; ++i) {
        m += triplets;
    }
    auto l = LayOut(Score({m}));
    const auto notes = Notes(l->doc);
    // Two quarters of voice 1 come first, then six triplet eighths of voice 2; with 3 divisions a
    // quarter each triplet lasts 1, so the second quarter at 3 falls on the fourth triplet, note
    // 5.
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(X(notes[0]), X(notes[2])) << "both voices start together";
    EXPECT_EQ(X(notes[1]), X(notes[5])) << "the second quarter falls on the fourth triplet";
    // Starting at note 3 makes the comparison cover every triplet after the first, so each stands
    // strictly right of the one before.
    for (std::size_t i = 3; i < 8; ++i) {
        EXPECT_GT(X(notes[i]), X(notes[i - 1]));
    }
}

TEST(LayoutSpacing, PlacesDoNotDependOnTheDivisions) {
    // The same two measures at one division a quarter and at the most divisions a score may use.
    const auto music = [](int d) {
        // Measure 1 has a whole against a half and two quarters after a backup, measure 2 a dotted
        // half and a quarter; every duration is a multiple of d.
        return Score({Attributes(d) + Note("C5", 4 * d, "whole", "<voice>1</voice>") + "<backup><duration>" +
                          std::to_string(4 * d) + "</duration></backup>" +
                          Note("E4", 2 * d, "half", "<voice>2</voice>") +
                          Note("G4", d, "quarter", "<voice>2</voice>") +
                          Note("A4", d, "quarter", "<voice>2</voice>"),
                      Note("D5", 3 * d, "half", "<dot/>") + Note("E5", d, "quarter")});
    };
    auto coarse = LayOut(music(1));
    // At 1 << 20 divisions a whole lasts 4 × 2^20; places and widths must match exactly, not just
    // nearly, those at one division.
    auto fine = LayOut(music(1 << 20));
    const auto a = Notes(coarse->doc), b = Notes(fine->doc);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(X(a[i]), X(b[i])) << "note " << i;
    }
    EXPECT_EQ(coarse->doc.select_node("//measure[2]").node().attribute("width").as_double(),
              fine->doc.select_node("//measure[2]").node().attribute("width").as_double());
}

TEST(LayoutSpacing, ChordsGraceNotesAndAccidentalsGetTheirPlaces) {
    // 16ths: their duration space is narrower than what a sharp or a grace note needs
    auto l =
        LayOut(Score({Attributes(4, "1/4") + Note("C5", 1, "16th") + Note("E5", 1, "16th", "<chord/>") +
                      Note("D5", 0, "eighth", "<grace/>") + Note("F5", 1, "16th") + Note("G5", 1, "16th") +
                      Note("A5#", 1, "16th", "<accidental>sharp</accidental>")}));
    // Notes are the chord C5 and E5, the grace D5, then F5, G5 and A5#, which fill a 1/4 measure
    // of four sixteenths at 4 divisions.
    const auto n = Notes(l->doc);
    EXPECT_EQ(X(n[0]), X(n[1])) << "a chord stands at one x";
    EXPECT_LT(X(n[2]), X(n[3])) << "a grace note stands before its note";
    EXPECT_GT(X(n[2]), X(n[0]));
    const double plain = X(n[4]) - X(n[3]);
    const double withAccidental = X(n[5]) - X(n[4]);
    EXPECT_GT(withAccidental, plain) << "room for the sharp";
    // The gap from the chord to F5 must hold the grace note as well, so it is wider than the plain
    // gap between two sixteenths.
    EXPECT_GT(X(n[3]) - X(n[0]), plain) << "room for the grace note";
}

struct SecondsCase {
    const char* name;
    std::vector<std::string> pitches; ///< one chord, in document order
    std::string type;
    std::vector<int> sides; ///< each head's offset from the chord's x, in heads: 1 right, -1 left
};

// Heads a second apart stand on both sides of the stem, one head width of 11 apart; the side
// follows the stem direction and pitch order, not the order of notes in the file.
TEST(LayoutSpacing, SecondsStandOnBothSidesOfTheStem) {
    const std::vector<SecondsCase> cases = {
        {"up stem: the upper head of the second goes right", {"C4", "D4", "G4"}, "quarter", {0, 1, 0}},
        {"down stem: the lower head goes left", {"C5", "D5", "E5", "F5"}, "quarter", {-1, 0, -1, 0}},
        {"order in the file does not matter", {"F5", "D5", "E5", "C5"}, "quarter", {0, 0, -1, -1}},
        {"no stem: as an up stem", {"G5", "A5", "B5"}, "whole", {0, 1, 0}},
        {"thirds stay together", {"E4", "G4", "B4"}, "half", {0, 0, 0}},
    };
    for (const SecondsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Durations at one division a quarter, so each chord fills the measure after the leading
        // quarter... together with it the measure holds at most four quarters as the cases are
        // built.
        const int duration = c.type == "whole" ? 4 : c.type == "half" ? 2 : 1;
        // The leading quarter C5 gives a fixed note before the chord to measure the left heads
        // against.
        std::string m = Attributes(1) + Note("C5", 1, "quarter");
        for (std::size_t i = 0; i < c.pitches.size(); ++i) {
            m += Note(c.pitches[i], duration, c.type, i > 0 ? "<chord/>" : "");
        }
        auto l = LayOut(Score({m}));
        const auto n = Notes(l->doc);
        ASSERT_EQ(n.size(), c.pitches.size() + 1);
        // The base is the x of a head in side 0, the column on the stem's normal side.
        double base = 1e9;
        for (std::size_t i = 0; i < c.sides.size(); ++i) {
            if (c.sides[i] == 0) {
                base = X(n[i + 1]);
            }
        }
        for (std::size_t i = 0; i < c.sides.size(); ++i) {
            EXPECT_NEAR(X(n[i + 1]) - base, 11 * c.sides[i], 0.5) << c.pitches[i];
        }
        // the heads left of the stem do not reach back into the quarter before
        double left = base;
        for (std::size_t i = 1; i < n.size(); ++i) {
            left = std::min(left, X(n[i]));
        }
        // At least 16 tenths must separate the leading quarter from the leftmost head of the
        // chord.
        EXPECT_GE(left - X(n[0]), 16);
    }
}

TEST(LayoutSpacing, ChordAccidentalsGetTheirColumns) {
    // 16ths, whose duration space is narrower than their accidentals: a chord whose accidentals
    // are a second apart takes three columns; a sixth apart they share one
    auto gapBefore = [](const std::vector<std::string>& chord) {
        // Returns the distance from a leading sixteenth C5 to the chord after it; at 4 divisions a
        // 1/8 measure holds these two sixteenths.
        std::string m = Attributes(4, "1/8") + Note("C5", 1, "16th");
        for (std::size_t i = 0; i < chord.size(); ++i) {
            m += Note(chord[i], 1, "16th",
                      std::string(i > 0 ? "<chord/>" : "") + "<accidental>" +
                          (chord[i][2] == '#' ? "sharp" : "flat") + "</accidental>");
        }
        auto l = LayOut(Score({m}));
        const auto n = Notes(l->doc);
        return X(n[1]) - X(n[0]);
    };
    const double one = gapBefore({"F4#"});
    const double shared = gapBefore({"F4#", "D5#"});
    const double stacked = gapBefore({"F4#", "G4#", "A4b"});
    EXPECT_NEAR(shared, one, 1);
    // F#, G# and Ab lie a second apart each, so their three accidentals need three columns, two
    // more than one alone at 11 tenths each.
    EXPECT_NEAR(stacked - one, 2 * 11, 1) << "two more columns";
}

TEST(LayoutSpacing, GivenPlacesAreKept) {
    const std::string m = Attributes(1) +
                          "<note default-x=\"80\"><pitch><step>C</step><octave>5</octave></pitch>"
                          "<duration>2</duration><type>half</type><stem default-y=\"-5\">down</stem></note>" +
                          Note("D5", 2, "half");
    auto l = LayOut(Score({m}));
    const auto n = Notes(l->doc);
    // The given default-x and stem default-y stay, and the unplaced note after is put to the right
    // of the given one.
    EXPECT_EQ(X(n[0]), 80);
    EXPECT_GT(X(n[1]), 80);
    EXPECT_DOUBLE_EQ(n[0].child("stem").attribute("default-y").as_double(), -5);
}

TEST(LayoutSystems, BreaksFillThePageAndTheLastSystemKeepsItsWidth) {
    // Forty-two identical measures of four quarters, enough for several systems but well under
    // twenty.
    std::vector<std::string> measures(42, Note("C5", 1, "quarter") + Note("D5", 1, "quarter") +
                                              Note("E5", 1, "quarter") + Note("F5", 1, "quarter"));
    measures[0] = Attributes(1) + measures[0];
    auto l = LayOut(Score(measures));
    EXPECT_GT(l->summary.systems, 3);
    EXPECT_LT(l->summary.systems, 20);
    // A tenth is one score unit whatever the staff's millimetres; the engraving's line runs from
    // x 20 to page width - margins + 20.
    const double scale = 1;
    // The line is the page width of 1200 less both margins of 85, 1030 tenths.
    const double line = 1200 - 2 * 85;
    std::vector<double> systemWidths;
    std::vector<double> rightMargins;
    for (pugi::xpath_node m : l->doc.select_nodes("//measure")) {
        pugi::xml_node print = m.node().child("print");
        if (print) {
            EXPECT_EQ(print.previous_sibling(), pugi::xml_node()) << "a print comes first";
            systemWidths.push_back(0);
            rightMargins.push_back(print.child("system-layout")
                                       .child("system-margins")
                                       .child("right-margin")
                                       .text()
                                       .as_double());
        }
        ASSERT_FALSE(systemWidths.empty()) << "the first measure starts a system";
        // Each width is floored before summing, matching the rounding the checks below allow for.
        systemWidths.back() += std::floor(m.node().attribute("width").as_double() * scale);
    }
    ASSERT_EQ(static_cast<int>(systemWidths.size()), l->summary.systems);
    for (std::size_t i = 0; i + 1 < systemWidths.size(); ++i) {
        EXPECT_NEAR(systemWidths[i], line, 2) << "system " << i << " is justified";
    }
    // The last system stays at its natural width, at least 50 tenths short of the line.
    EXPECT_LT(systemWidths.back(), line - 50) << "the last system is not stretched";
    // Its staves end at its last barline, the others' at the line's end.
    EXPECT_NEAR(line - rightMargins.back() * scale, systemWidths.back(), 1);
    // Every system but the last has a right margin of 0.
    EXPECT_EQ(std::count(rightMargins.begin(), rightMargins.end(), 0.0),
              static_cast<std::ptrdiff_t>(rightMargins.size() - 1));
    // The first system needs no new-system mark, and measure 2 continues it without a print of its
    // own.
    EXPECT_FALSE(l->doc.select_node("//measure[@number='1']/print/@new-system"));
    EXPECT_TRUE(l->doc.select_node("//measure[@number='2']").node().child("print") == pugi::xml_node());
}

TEST(LayoutSystems, WidthsWithoutBreaksAreBrokenWhereTheyOverflow) {
    std::string defaults =
        "<defaults><scaling><millimeters>7.2319</millimeters><tenths>40</tenths></scaling>"
        "<page-layout><page-height>1500</page-height><page-width>1000</page-width><page-margins>"
        "<left-margin>50</left-margin><right-margin>50</right-margin></page-margins></page-layout>"
        "<system-layout><system-distance>100</system-distance></system-layout></defaults>";
    std::string xml =
        "<score-partwise>" + defaults + "<part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">";
    for (int i = 1; i <= 12; ++i) {
        xml += "<measure number=\"" + std::to_string(i) + "\" width=\"300\">" +
               (i == 1 ? "<print/>" + Attributes(1) : "") +
               "<note default-x=\"20\"><pitch><step>C</step><octave>5</octave></pitch><duration>4</duration>"
               "<type>whole</type></note></measure>";
    }
    xml += "</part></score-partwise>";
    auto l = LayOut(xml);
    EXPECT_EQ(l->summary.measuresLaidOut, 0);
    EXPECT_EQ(l->summary.systems, 4) << "three measures of 300 fit in a line of 900";
    for (pugi::xpath_node m : l->doc.select_nodes("//measure")) {
        EXPECT_DOUBLE_EQ(m.node().attribute("width").as_double(), 300) << "widths are the file's";
        // With three measures of 300 to a line of 900, measures 4, 7 and 10 start systems; 4 % 3
        // == 1, while measure 1 starts the first without the attribute.
        const bool starts = m.node().select_node("print[@new-system='yes']");
        const int number = m.node().attribute("number").as_int();
        EXPECT_EQ(starts, number > 1 && number % 3 == 1) << number;
    }
}

TEST(LayoutSystems, AMeasureWithoutLayoutAfterAFullSystemStartsTheNext) {
    // the file breaks before measure 3; measures 3 and 4 fill the line; measure 5 has no layout
    std::string xml = "<score-partwise><defaults><scaling><millimeters>7</millimeters><tenths>40</tenths>"
                      "</scaling><page-layout><page-width>1000</page-width><page-margins><left-margin>50"
                      "</left-margin><right-margin>50</right-margin></page-margins></page-layout>"
                      "<system-layout><system-distance>100</system-distance></system-layout></defaults>"
                      "<part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">";
    const std::string placed = "<note default-x=\"20\"><pitch><step>C</step><octave>5</octave></pitch>"
                               "<duration>4</duration><type>whole</type></note>";
    for (int i = 1; i <= 4; ++i) {
        xml += "<measure number=\"" + std::to_string(i) + "\" width=\"450\">" +
               (i == 1   ? "<print/>" + Attributes(1)
                : i == 3 ? std::string("<print new-system=\"yes\"/>")
                         : std::string()) +
               placed + "</measure>";
    }
    xml += "<measure number=\"5\">" + Note("C5", 4, "whole") + "</measure></part></score-partwise>";
    auto l = LayOut(xml);
    // Measures 1 and 2, then 3 and 4, then measure 5 on its own: three systems, with only measure
    // 5 given a new break.
    EXPECT_EQ(l->summary.systems, 3);
    EXPECT_TRUE(l->doc.select_node("//measure[@number='5']/print[@new-system='yes']"));
    EXPECT_FALSE(l->doc.select_node("//measure[@number='2']/print")) << "the file's systems stay";
    EXPECT_FALSE(l->doc.select_node("//measure[@number='4']/print"));
}

TEST(LayoutSystems, MeasuresUnderAMultiMeasureRestTakeNoRoom) {
    // a rest of 30 measures, then four measures of quarters: one system, as the engraving draws
    // the 29 measures under the rest with no room
    const std::string rest = "<note><rest/><duration>4</duration></note>";
    std::vector<std::string> measures(30, rest);
    measures[0] = Attributes(1) +
                  "<attributes><measure-style><multiple-rest>30</multiple-rest></measure-style>"
                  "</attributes>" +
                  rest;
    for (int i = 0; i < 4; ++i) {
        measures.push_back(Note("C5", 1, "quarter") + Note("D5", 1, "quarter") + Note("E5", 1, "quarter") +
                           Note("F5", 1, "quarter"));
    }
    auto l = LayOut(Score(measures));
    EXPECT_EQ(l->summary.systems, 1);
    // The system is short: its staves end at the last barline the engraving draws.
    double drawn = 0;
    int m = 0;
    for (pugi::xpath_node measure : l->doc.select_nodes("//measure")) {
        // Only measure 1, which carries the rest, and the measures after the 30 under it are
        // drawn, so the 29 others add no width.
        drawn += m == 0 || m >= 30 ? std::floor(measure.node().attribute("width").as_double()) : 0;
        ++m;
    }
    const double right =
        l->doc.select_node("//measure[@number='1']/print/system-layout/system-margins/right-margin")
            .node()
            .text()
            .as_double();
    // The right margin must shorten the line of 1030 to the width the engraving draws.
    EXPECT_NEAR(1200 - 2 * 85 - right, drawn, 1);
}

TEST(LayoutSystems, FullLayoutIsLeftAsItIs) {
    std::string xml =
        "<score-partwise><defaults><scaling><millimeters>7.2319</millimeters><tenths>40</tenths></scaling>"
        "<page-layout><page-height>1500</page-height><page-width>1000</"
        "page-width><page-margins><left-margin>50"
        "</left-margin><right-margin>50</right-margin></page-margins></"
        "page-layout><system-layout><system-distance>"
        "100</system-distance></system-layout></defaults><part-list><score-part id=\"P1\"/></part-list><part "
        "id=\"P1\">"
        "<measure number=\"1\" width=\"400\"><print/>" +
        Attributes(1) +
        "<note "
        "default-x=\"90\"><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><type>half</"
        "type>"
        "<stem>down</stem></note><note><rest/><duration>2</duration><type>half</type></note></measure>"
        "<measure number=\"2\" width=\"300\"><print new-system=\"yes\"/><note "
        "default-x=\"20\"><pitch><step>A</step>"
        "<octave>4</octave></pitch><duration>4</duration><type>whole</type></note></measure></part></"
        "score-partwise>";
    pugi::xml_document original;
    ASSERT_TRUE(original.load_string(xml.c_str()));
    auto l = LayOut(xml);
    // The serialized text must be byte for byte the same as the unchanged document.
    EXPECT_EQ(Serialized(l->doc), Serialized(original));
    EXPECT_EQ(l->summary.measuresLaidOut, 0);
}

TEST(LayoutSystems, DistancesMakeRoomForWhatReachesOutOfTheStaves) {
    // Plain measures first; then whole-note chords (no stems) reaching out of both staves: treble
    // C3 and C7, bass C0 and E4.
    const std::string plain = Note("C5", 4, "whole", "<staff>1</staff>") +
                              "<backup><duration>4</duration></backup>" +
                              Note("C3", 4, "whole", "<staff>2</staff>");
    const std::string wide =
        Note("C3", 4, "whole", "<staff>1</staff>") + Note("C7", 4, "whole", "<chord/><staff>1</staff>") +
        "<backup><duration>4</duration></backup>" + Note("C0", 4, "whole", "<staff>2</staff>") +
        Note("E4", 4, "whole", "<chord/><staff>2</staff>");
    // Twenty-four two-staff measures, the last twelve replaced by the wide chords, so the later
    // systems carry them.
    std::vector<std::string> measures(24, plain);
    std::fill(measures.begin() + 12, measures.end(), wide);
    measures[0] = Attributes(1, "4/4", 0, 2) + measures[0];
    auto l = LayOut(Score(measures));
    std::vector<pugi::xml_node> prints;
    for (pugi::xpath_node p : l->doc.select_nodes("//print")) {
        prints.push_back(p.node());
    }
    ASSERT_GE(prints.size(), 3u);
    EXPECT_FALSE(prints.front().child("staff-layout")) << "the defaults' distances suffice";
    // every later system says its distance: the engraving keeps the last one it read
    EXPECT_DOUBLE_EQ(prints[1].child("system-layout").child("system-distance").text().as_double(), 120);
    // below the treble 50 (C3 and its head), above the bass 25 (E4), two spaces between
    EXPECT_DOUBLE_EQ(prints.back().child("staff-layout").child("staff-distance").text().as_double(), 95);
    // below the bass 95 (C0), above the treble 60 (C7), two spaces between
    EXPECT_DOUBLE_EQ(prints.back().child("system-layout").child("system-distance").text().as_double(), 175);
}

struct StemCase {
    const char* name;
    std::string measure;
    std::vector<std::string> directions; ///< of the notes in order ("" for none)
};

TEST(LayoutStems, DirectionsByStaffPositionAndVoice) {
    const std::string backup = "<backup><duration>4</duration></backup>";
    const std::vector<StemCase> cases = {
        {"below the middle line up, on and above it down",
         Note("G4", 1, "quarter") + Note("B4", 1, "quarter") + Note("D5", 1, "quarter") +
             Note("C4", 1, "quarter"),
         {"up", "down", "down", "up"}},
        {"a chord follows its outer note farthest from the middle",
         Note("C4", 2, "half") + Note("D5", 2, "half", "<chord/>") + Note("A4", 2, "half") +
             Note("G5", 2, "half", "<chord/>"),
         {"up", "up", "down", "down"}},
        {"two voices: the first up, the second down, wherever they stand",
         Note("C4", 4, "whole", "<voice>1</voice>") + backup + Note("A5", 2, "half", "<voice>2</voice>") +
             Note("C6", 2, "half", "<voice>2</voice>"),
         {"", "down", "down"}},
        {"two voices keep their sides for quarters",
         Note("E4", 4, "whole", "<voice>1</voice>") + backup + Note("F4", 1, "quarter", "<voice>2</voice>") +
             Note("F5", 3, "half", "<voice>2</voice><dot/>"),
         {"", "down", "down"}},
    };
    for (const StemCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = LayOut(Score({Attributes(1) + c.measure}));
        const auto n = Notes(l->doc);
        ASSERT_EQ(n.size(), c.directions.size());
        for (std::size_t i = 0; i < n.size(); ++i) {
            // A missing stem reads as an empty string in pugixml, which stands for a whole note.
            EXPECT_EQ(std::string(n[i].child("stem").child_value()), c.directions[i]) << i;
        }
    }
}

TEST(LayoutStems, LengthsAreThreeAndAHalfSpacesAndReachTheMiddleLine) {
    // G4 and E5 lie inside the staff and take the plain length; A3 and E6 lie outside it, where
    // the stem must reach the middle line.
    auto l = LayOut(Score({Attributes(1) + Note("G4", 1, "quarter") + Note("E5", 1, "quarter") +
                           Note("A3", 1, "quarter") + Note("E6", 1, "quarter")}));
    const double scale = 1; // a tenth is one score unit
    const auto n = Notes(l->doc);
    // The stem ends (units above the top line) that the engraving draws: floor(default-y x scale) + 1.
    auto end = [&](pugi::xml_node note) {
        return std::floor(note.child("stem").attribute("default-y").as_double() * scale) + 1;
    };
    EXPECT_EQ(end(n[0]), -30 + 35) << "G4 (2nd line, 30 below the top) up: 35 above its head";
    EXPECT_EQ(end(n[1]), -5 - 35) << "E5 down: 35 below its head";
    EXPECT_EQ(end(n[2]), -20) << "A3 below the staff: up to the middle line";
    EXPECT_EQ(end(n[3]), -20) << "E6 above the staff: down to the middle line";
}

TEST(LayoutBeams, EighthsAreGroupedByTheBeat) {
    struct Case {
        const char* time;
        int count;
        std::vector<std::string> levelOne;
    };
    // In 2/4 the eighths group by the quarter beat in twos, in 6/8 by the dotted quarter in
    // threes, and 3/8 makes one group of three.
    const std::vector<Case> cases = {
        {"2/4", 4, {"begin", "end", "begin", "end"}},
        {"6/8", 6, {"begin", "continue", "end", "begin", "continue", "end"}},
        {"3/8", 3, {"begin", "continue", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Two divisions a quarter, so each eighth lasts 1.
        std::string m = Attributes(2, c.time);
        for (int i = 0; i < c.count; ++i) {
            m += Note("C5", 1, "eighth");
        }
        auto l = LayOut(Score({m}));
        const auto n = Notes(l->doc);
        ASSERT_EQ(n.size(), c.levelOne.size());
        for (std::size_t i = 0; i < n.size(); ++i) {
            EXPECT_EQ(std::string(n[i].child("beam").child_value()), c.levelOne[i]) << i;
            EXPECT_EQ(n[i].child("beam").attribute("number").as_int(), 1);
        }
        // one direction per group
        EXPECT_EQ(std::string(n[0].child("stem").child_value()),
                  std::string(n[1].child("stem").child_value()));
    }
    // 16ths: a second beam, with hooks where a single 16th stands next to eighths
    auto l = LayOut(Score({Attributes(4, "2/4") + Note("C5", 3, "eighth", "<dot/>") + Note("D5", 1, "16th") +
                           Note("E5", 1, "16th") + Note("F5", 1, "16th") + Note("G5", 2, "eighth")}));
    const auto n = Notes(l->doc);
    auto levelTwo = [](pugi::xml_node note) {
        return std::string(note.find_child_by_attribute("beam", "number", "2").child_value());
    };
    const std::vector<std::string> expected = {"", "backward hook", "begin", "end", ""};
    for (std::size_t i = 0; i < n.size(); ++i) {
        EXPECT_EQ(levelTwo(n[i]), expected[i]) << i;
    }
    EXPECT_EQ(std::string(n[2].child("beam").child_value()), "begin") << "a new group on the second beat";
    // a rest breaks a group; a file with beams keeps its own
    auto rests = LayOut(Score({Attributes(2, "2/4") + Note("C5", 1, "eighth") + Note("rest", 1, "eighth") +
                               Note("C5", 1, "eighth") + Note("C5", 1, "eighth")}));
    const auto r = Notes(rests->doc);
    // The first eighth stands alone before the rest and gets no beam, and the two after the rest
    // begin a new group.
    EXPECT_FALSE(r[0].child("beam"));
    EXPECT_EQ(std::string(r[2].child("beam").child_value()), "begin");
    auto given =
        LayOut(Score({Attributes(2, "2/4") + Note("C5", 1, "eighth", "<beam number=\"1\">begin</beam>") +
                      Note("C5", 1, "eighth", "<beam number=\"1\">end</beam>") + Note("C5", 1, "eighth") +
                      Note("C5", 1, "eighth")}));
    // When the file already has beams, the pass adds none, so notes left unbeamed in the file stay
    // unbeamed.
    EXPECT_EQ(given->summary.beamGroups, 0);
    EXPECT_FALSE(Notes(given->doc)[2].child("beam"));
}

TEST(LayoutBeams, AGroupThatChangesStaffMeetsOneBeamBetweenTheStaves) {
    // eighths of one voice: bass C3, treble E4, bass G3, treble C5 (no beams in the file)
    const std::string m = Attributes(2, "2/4", 0, 2) + Note("C3", 1, "eighth", "<staff>2</staff>") +
                          Note("E4", 1, "eighth", "<staff>1</staff>") +
                          Note("G3", 1, "eighth", "<staff>2</staff>") +
                          Note("C5", 1, "eighth", "<staff>1</staff>");
    auto l = LayOut(Score({m, Note("C5", 4, "half", "<staff>1</staff>")}));
    const auto n = Notes(l->doc);
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(std::string(n[0].child("beam").child_value()), "begin");
    EXPECT_EQ(std::string(n[3].child("beam").child_value()), "end");
    // the lower staff's top line stands 40 + the staff distance (70) below the upper one's
    const double drop = 110;
    std::vector<double> upperEnds, lowerEnds;
    for (std::size_t i = 0; i < 4; ++i) {
        const pugi::xml_node stem = n[i].child("stem");
        const bool lower = std::string(n[i].child("staff").child_value()) == "2";
        EXPECT_EQ(std::string(stem.child_value()), lower ? "up" : "down") << i;
        // Stems of staff 2 are measured from that staff's top line, so subtracting the drop puts
        // all ends in the upper staff's units.
        const double end = stem.attribute("default-y").as_double() - (lower ? drop : 0);
        EXPECT_LT(end, -40) << "below the upper staff";
        EXPECT_GT(end, -drop) << "above the lower staff";
        (lower ? lowerEnds : upperEnds).push_back(end);
    }
    // one level beam: up stems end at its upper edge, down stems at its lower edge
    EXPECT_DOUBLE_EQ(upperEnds[0], upperEnds[1]);
    EXPECT_DOUBLE_EQ(lowerEnds[0], lowerEnds[1]);
    // The beam's two edges lie 5 tenths apart, one beam thickness between up-stem and down-stem
    // ends.
    EXPECT_DOUBLE_EQ(lowerEnds[0] - upperEnds[0], 5);
}

TEST(LayoutRests, RestsOfTwoVoicesStandAboveAndBelow) {
    const std::string backup = "<backup><duration>4</duration></backup>";
    auto l = LayOut(
        Score({Attributes(1) + Note("rest", 2, "half", "<voice>1</voice>") +
               Note("A4", 2, "half", "<voice>1</voice>") + backup +
               Note("F4", 2, "half", "<voice>2</voice>") + Note("rest", 2, "half", "<voice>2</voice>")}));
    const auto n = Notes(l->doc);
    auto position = [](pugi::xml_node rest) {
        const std::string step = rest.child("rest").child_value("display-step");
        const int octave = rest.child("rest").child("display-octave").text().as_int();
        // Counts steps from C4 as 0, so the middle line B4 is 6.
        return octave * 7 + static_cast<int>(std::string("CDEFGAB").find(step)) - 28;
    };
    ASSERT_TRUE(n[0].child("rest").child("display-step"));
    ASSERT_TRUE(n[3].child("rest").child("display-step"));
    EXPECT_GE(position(n[0]), 10) << "above the middle line B4 (6)";
    EXPECT_LE(position(n[3]), 2) << "below it, clear of the A4 above";
    // a rest of a single voice stays where the engraving puts it
    auto single = LayOut(Score({Attributes(1) + Note("rest", 4, "whole")}));
    // A rest of a single voice gets no display step, leaving its place to the engraving.
    EXPECT_FALSE(single->doc.select_node("//display-step"));
}

TEST(LayoutRobustness, OddScoresDoNotBreakThePass) {
    // Cases: no parts, a part with no measures, a negative duration, zero divisions with a huge
    // duration and backup, a chord with nothing before it and a grace note, divisions of 1e300
    // with a 0/0 time, and a part with no measures from Score.
    const std::vector<std::string> scores = {
        "<score-partwise/>",
        "<score-partwise><part id=\"P1\"/></score-partwise>",
        Score({"<note><pitch><step>C</step><octave>4</octave></pitch><duration>-5</duration></note>"}),
        Score(
            {Attributes(0) + "<backup><duration>100</duration></backup>" + Note("C4", 999999999, "quarter")}),
        Score({Attributes(7) + Note("C4", 1, "eighth", "<chord/>") + Note("C4", 0, "eighth", "<grace/>")}),
        Score({"<attributes><divisions>1e300</divisions><time><beats>0</beats><beat-type>0</beat-type></"
               "time></attributes>" +
               Note("C4", 3, "quarter")}),
        Score({}),
    };
    for (const std::string& xml : scores) {
        SCOPED_TRACE(xml);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        LayOutScore(doc);
        LayOutScore(doc); // a second pass finds everything in place
    }
}

} // namespace
} // namespace scorvia
