// Beams, tuplets, ties and slurs of small scores, compared as display lists: every polygon, Bezier
// and tie picture, the tuplet brackets (box-mode lines) and tuplet numbers, in score units.

#include "engrave_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scorvia {
namespace {

using namespace testing;

using Lines = std::vector<std::string>;

std::string Join(const char* kind, std::initializer_list<int> values) {
    std::string s = kind;
    for (int v : values) {
        s += " " + std::to_string(v);
    }
    return s;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

/// The commands of beams, tuplets, ties and slurs, band by band, in score units. Tuplet numbers are
/// the numbers printed in the text font (measure numbers are not printed in these scores).
Lines CurveCommands(const Engraved& e) {
    Lines out;
    for (std::size_t b = 0; b < e.form.view.Bands.size(); ++b) {
        const SystemBand& band = e.form.view.Bands[b];
        std::string font;
        for (int i = 0; i < band.count; ++i) {
            const DrawCommand& c = band.commands[static_cast<std::size_t>(i)];
            const std::string at = b > 0 ? "@" + std::to_string(b) + " " : "";
            if (const auto* f = std::get_if<FontNameCommand>(&c)) {
                font = f->name;
            } else if (const auto* g = std::get_if<PolygonCommand>(&c)) {
                const auto& p = g->points;
                out.push_back(at + Join("polygon", {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}));
            } else if (const auto* z = std::get_if<BezierCommand>(&c)) {
                const auto& p = z->points;
                out.push_back(at + Join("bezier", {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}));
            } else if (const auto* t = std::get_if<PictureCommand>(&c); t && t->kind != kCmdBrace) {
                out.push_back(at + Join(t->kind == kCmdTieDown ? "tie-down" : "tie-up",
                                        {t->x / 15, t->y / 15, t->width / 15, t->height / 15}));
            } else if (const auto* l = std::get_if<LineCommand>(&c); l && l->mode == kLineBox) {
                out.push_back(at + Join("bracket", {l->x1 / 15, l->y1 / 15, l->x2 / 15, l->y2 / 15}));
            } else if (const auto* x = std::get_if<TextCommand>(&c);
                       x && IsNumber(x->text) && font == kTextFont) {
                out.push_back(at + Join(("number " + x->text).c_str(), {x->x / 15, x->y / 15}));
            }
        }
    }
    return out;
}

/// Without the measure number a later system prints at its start.
Lines WithoutNumbers(Lines lines) {
    std::erase_if(lines, [](const std::string& l) { return l.find("number") != std::string::npos; });
    return lines;
}

const std::string kUp = "<stem default-y=\"10\">up</stem><staff>1</staff>";

std::string Stem(const char* dir, int y, bool staff = true) {
    return "<stem default-y=\"" + std::to_string(y) + "\">" + dir + "</stem>" +
           (staff ? "<staff>1</staff>" : "");
}
std::string Beam(int number, const char* text) {
    return "<beam number=\"" + std::to_string(number) + "\">" + text + "</beam>";
}
std::string Notations(const std::string& inner) {
    return "<notations>" + inner + "</notations>";
}
const std::string kTriplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                             "</time-modification>";

const std::string kBackup = "<backup><duration>1</duration></backup>";

std::string InVoice2(std::string note) {
    note.replace(note.find("<voice>1</voice>"), 16, "<voice>2</voice>");
    return note;
}

// Measure 1 holds the attributes and is 80 wide, so measure 2 starts at x 100 and the staff
// origin is y 100; measure 3 starts at x 500.
std::string TwoMeasures(const std::string& second, const std::string& third = "",
                        bool thirdNewSystem = false) {
    std::string m = Measure(1, 80, Attributes()) + Measure(2, 400, second);
    if (!third.empty()) {
        m += Measure(3, 400, third, thirdNewSystem);
    }
    return ScoreXml(m);
}

struct Case {
    const char* name;
    std::string score;
    Lines expected;
};

TEST(Curves, GoldenDisplayLists) {
    // Stem ends: up stems end at Y + 39 - default-y, down stems likewise; a beam stores
    // 119 - default-y and adds Y - 80 (up) or Y - 84 (down), each further level 8 nearer the heads.
    const Case cases[] = {
        {"rising beam pair, stems up",
         TwoMeasures(Note("E", 4, 50, "eighth", Stem("up", 5) + Beam(1, "begin")) +
                     Note("G", 4, 90, "eighth", Stem("up", 15) + Beam(1, "end"))),
         {"polygon 161 134 201 124 201 129 161 139"}},
        {"falling beam pair, stems down",
         TwoMeasures(Note("C", 5, 50, "eighth", Stem("down", -40) + Beam(1, "begin")) +
                     Note("A", 4, 90, "eighth", Stem("down", -50) + Beam(1, "end"))),
         {"polygon 150 175 190 185 190 190 150 180"}},
        {"the same pair without staff elements sits on the same stems",
         TwoMeasures(Note("E", 4, 50, "eighth", Stem("up", 5, false) + Beam(1, "begin")) +
                     Note("G", 4, 90, "eighth", Stem("up", 15, false) + Beam(1, "end"))),
         {"polygon 161 134 201 124 201 129 161 139"}},
        {"sixteenths: the second level lies 8 nearer the heads",
         TwoMeasures(Note("E", 4, 50, "16th", kUp + Beam(1, "begin") + Beam(2, "begin")) +
                     Note("G", 4, 90, "16th", kUp + Beam(1, "end") + Beam(2, "end"))),
         {"polygon 161 129 201 129 201 134 161 134", "polygon 161 137 201 137 201 142 161 142"}},
        {"sixty-fourths: four levels, each 8 nearer the heads",
         TwoMeasures(Note("E", 4, 50, "64th",
                          kUp + Beam(1, "begin") + Beam(2, "begin") + Beam(3, "begin") + Beam(4, "begin")) +
                     Note("G", 4, 90, "64th",
                          kUp + Beam(1, "end") + Beam(2, "end") + Beam(3, "end") + Beam(4, "end"))),
         {"polygon 161 129 201 129 201 134 161 134", "polygon 161 137 201 137 201 142 161 142",
          "polygon 161 145 201 145 201 150 161 150", "polygon 161 153 201 153 201 158 161 158"}},
        {"forward hook: half-way to the next stem, parallel to the beam",
         TwoMeasures(Note("E", 4, 50, "16th", Stem("up", 10) + Beam(1, "begin") + Beam(2, "forward hook")) +
                     Note("G", 4, 90, "eighth", "<dot/>" + Stem("up", 20) + Beam(1, "end"))),
         {"polygon 161 129 201 119 201 124 161 134", "polygon 161 137 181 132 181 137 161 142"}},
        {"backward hook: a 9-unit stub on the beam's line",
         TwoMeasures(Note("E", 4, 50, "eighth", "<dot/>" + Stem("up", 10) + Beam(1, "begin")) +
                     Note("G", 4, 90, "16th", Stem("up", 20) + Beam(1, "end") + Beam(2, "backward hook"))),
         {"polygon 161 129 201 119 201 124 161 134", "polygon 192 129 201 127 201 132 192 134"}},
        {"triplet with bracket and number above down stems",
         TwoMeasures(
             Note("C", 5, 50, "eighth",
                  kTriplet + Stem("down", -40) + Beam(1, "begin") +
                      Notations("<tuplet type=\"start\" bracket=\"yes\" placement=\"above\"/>")) +
             Note("C", 5, 90, "eighth", kTriplet + Stem("down", -40) + Beam(1, "continue")) +
             Note("C", 5, 130, "eighth",
                  kTriplet + Stem("down", -40) + Beam(1, "end") + Notations("<tuplet type=\"stop\"/>"))),
         {"bracket 150 110 185 110", "bracket 210 110 240 110", "bracket 150 110 150 113",
          "bracket 240 110 240 113", "number 3 187 100", "polygon 150 175 230 175 230 180 150 180"}},
        {"bracket=\"no\" leaves the number alone",
         TwoMeasures(Note("C", 5, 50, "quarter",
                          kTriplet + Stem("down", -40) +
                              Notations("<tuplet type=\"start\" bracket=\"no\" placement=\"above\"/>")) +
                     Note("C", 5, 130, "quarter",
                          kTriplet + Stem("down", -40) + Notations("<tuplet type=\"stop\"/>"))),
         {"number 3 187 100"}},
        {"a number without placement goes to the stem side, under down stems",
         TwoMeasures(
             Note("C", 5, 50, "quarter",
                  kTriplet + Stem("down", -40) + Notations("<tuplet type=\"start\" bracket=\"no\"/>")) +
             Note("C", 5, 130, "quarter",
                  kTriplet + Stem("down", -40) + Notations("<tuplet type=\"stop\"/>"))),
         {"number 3 187 182"}},
        {"show-number none draws nothing",
         TwoMeasures(
             Note("C", 5, 50, "quarter",
                  kTriplet + Stem("down", -40) + Notations("<tuplet type=\"start\" show-number=\"none\"/>")) +
             Note("C", 5, 130, "quarter",
                  kTriplet + Stem("down", -40) + Notations("<tuplet type=\"stop\"/>"))),
         {}},
        {"tie over a barline, below the up-stemmed heads",
         TwoMeasures(Note("G", 4, 300, "half", kUp + Notations("<tied type=\"start\"/>"), 2),
                     Note("G", 4, 30, "half", kUp + Notations("<tied type=\"stop\"/>"), 2)),
         {"tie-down 412 175 118 8"}},
        {"tie with orientation over",
         TwoMeasures(
             Note("G", 4, 100, "half", kUp + Notations("<tied type=\"start\" orientation=\"over\"/>"), 2) +
             Note("G", 4, 300, "half", kUp + Notations("<tied type=\"stop\"/>"), 2)),
         {"tie-up 212 155 188 8"}},
        {"a beam from the upper staff to the lower keeps both stem ends (staff distance 60: Y2 = 140)",
         ScoreXml(Measure(1, 80, Attributes(true)) +
                      Measure(2, 400,
                              Note("E", 5, 50, "eighth", Stem("up", -30) + Beam(1, "begin")) +
                                  Note("C", 3, 90, "eighth",
                                       "<stem default-y=\"40\">up</stem><staff>2</staff>" + Beam(1, "end"))),
                  60),
         {"polygon 161 169 201 199 201 204 161 174"}},
        {"two voices interleave their beams: each beam joins its own voice's stems",
         TwoMeasures(Note("E", 4, 50, "eighth", Stem("up", 5) + Beam(1, "begin")) + kBackup +
                     InVoice2(Note("C", 5, 50, "eighth", Stem("down", -40) + Beam(1, "begin"))) +
                     InVoice2(Note("A", 4, 90, "eighth", Stem("down", -50) + Beam(1, "end"))) + kBackup +
                     Note("G", 4, 130, "eighth", Stem("up", 15) + Beam(1, "end"))),
         {"polygon 150 175 190 185 190 190 150 180", "polygon 161 134 241 124 241 129 161 139"}},
        {"a tie never ended stops at the next strike of its key",
         TwoMeasures(Note("G", 4, 100, "quarter", kUp + Notations("<tied type=\"start\"/>")) +
                     Note("G", 4, 200, "quarter", kUp) +
                     Note("G", 4, 300, "quarter", kUp + Notations("<tied type=\"stop\"/>"))),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurveCommands(Engraved(c.score)), c.expected);
    }
}

TEST(Curves, TieOverASystemBreakIsDrawnInTwoPieces) {
    Engraved e(TwoMeasures(Note("G", 4, 300, "half", kUp + Notations("<tied type=\"start\"/>"), 2),
                           Note("G", 4, 130, "half", kUp + Notations("<tied type=\"stop\"/>"), 2), true));
    const int t2 = e.NoteAt(1).SystemTop; // the second system's top
    ASSERT_GT(t2, 100);
    // To the first system's right edge (its last barline at 500), in that system's band; then from
    // the new system's first measure left + 30 to the note (measure 3 starts at 20 there).
    EXPECT_EQ(WithoutNumbers(CurveCommands(e)),
              (Lines{"tie-down 412 175 88 8", "@1 " + Join("tie-down", {62, t2 + 75, 88, 8})}));
}

TEST(Curves, TieOverASystemBreakStartsAfterTheKeySignature) {
    // Two sharps end at 20 + 45 + 24; the carried-over piece starts after them, not over them.
    const std::string key = "<attributes><divisions>1</divisions><key><fifths>2</fifths></key>"
                            "<clef><sign>G</sign><line>2</line></clef></attributes>";
    Engraved e(ScoreXml(
        Measure(1, 400, key + Note("G", 4, 300, "whole", kUp + Notations("<tied type=\"start\"/>"), 4)) +
        Measure(2, 400, Note("G", 4, 130, "whole", kUp + Notations("<tied type=\"stop\"/>"), 4), true)));
    const Lines lines = WithoutNumbers(CurveCommands(e));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("@1 tie-down 91 ", 0), 0u) << lines[1];
}

/// The sampled points of a Bezier command, as the clearance search samples them.
std::vector<std::pair<double, double>> Samples(const std::array<std::int32_t, 8>& p) {
    std::vector<std::pair<double, double>> s;
    for (int i = 0; i <= 200; ++i) {
        const double t = i * 0.005, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        s.emplace_back(a * p[0] + b * p[2] + c * p[4] + d * p[6], a * p[1] + b * p[3] + c * p[5] + d * p[7]);
    }
    return s;
}

/// Whether no sample of the curve (rounded as the search rounds) falls in the box of a note at
/// left x whose box reaches up to its head top: strictly inside 15 units across and below top.
bool ClearOf(const std::array<std::int32_t, 8>& curve, int left, int top) {
    for (const auto& [x, y] : Samples(curve)) {
        const long rx = std::lround(x), ry = std::lround(y);
        if (rx > left && rx < left + 15 && ry > top) {
            return false;
        }
    }
    return true;
}

std::vector<std::array<std::int32_t, 8>> Beziers(const Engraved& e) {
    std::vector<std::array<std::int32_t, 8>> found;
    for (const DrawCommand& c : e.Commands()) {
        if (const auto* z = std::get_if<BezierCommand>(&c)) {
            found.push_back(z->points);
        }
    }
    return found;
}

std::string Slur(const char* type, const char* placement = nullptr) {
    std::string s = "<slur number=\"1\" type=\"" + std::string(type) + "\"";
    if (placement != nullptr) {
        s += " placement=\"" + std::string(placement) + "\"";
    }
    return Notations(s + "/>");
}

TEST(Curves, SlurOverSeveralNotesIsThreeStrokesSharingTheirEnds) {
    const std::string down = Stem("down", -40);
    Engraved e(TwoMeasures(Note("C", 5, 50, "quarter", down + Slur("start", "above")) +
                           Note("D", 5, 130, "quarter", down) + Note("C", 5, 210, "quarter", down) +
                           Note("B", 4, 290, "quarter", down + Slur("stop", "above"))));
    const auto curves = Beziers(e);
    ASSERT_EQ(curves.size(), 3u);
    // Above the first head (Y - 5P + 80 with P 7) and the last (P 6), from x + 10 to x.
    EXPECT_EQ(curves[0][0], 160);
    EXPECT_EQ(curves[0][1], 145);
    EXPECT_EQ(curves[0][6], 390);
    EXPECT_EQ(curves[0][7], 150);
    for (const auto& c : curves) {
        EXPECT_EQ(c[0], curves[0][0]);
        EXPECT_EQ(c[1], curves[0][1]);
        EXPECT_EQ(c[6], curves[0][6]);
        EXPECT_EQ(c[7], curves[0][7]);
    }
    // The strokes differ in their inner control points only: 2 and 1 units nearer the notes.
    EXPECT_EQ(curves[1][3] - curves[0][3], -2);
    EXPECT_EQ(curves[2][3] - curves[0][3], -1);
    // The curve passes over the D5 at x 230 (its box: from x 228 to 243, below its head top).
    EXPECT_TRUE(ClearOf(curves[0], 228, 100 - 5 * 8 + 82));
    // Each stroke is preceded by its colour.
    const auto all = e.Commands();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (std::holds_alternative<BezierCommand>(all[i])) {
            ASSERT_GT(i, 0u);
            EXPECT_TRUE(std::holds_alternative<ForeColourCommand>(all[i - 1]));
        }
    }
}

TEST(Curves, UnplacedSlurTakesTheSideEngraversWould) {
    // Over down stems or mixed stems above; under up stems below; the file's orientation or the
    // bend of its first control point when it gives one. Above means the curve's middle rises.
    struct SlurCase {
        const char* name;
        std::string start, firstStem, lastStem;
        bool above;
    };
    const std::string plain = "<slur number=\"1\" type=\"start\"/>";
    const SlurCase cases[] = {
        {"stems down", plain, Stem("down", -40), Stem("down", -40), true},
        {"stems up", plain, kUp, kUp, false},
        {"mixed stems", plain, kUp, Stem("down", -40), true},
        {"orientation under", "<slur number=\"1\" type=\"start\" orientation=\"under\"/>", Stem("down", -40),
         Stem("down", -40), false},
        {"bezier bending up", "<slur number=\"1\" type=\"start\" bezier-x=\"20\" bezier-y=\"15\"/>", kUp, kUp,
         true},
    };
    for (const SlurCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engraved e(TwoMeasures(Note("C", 5, 50, "quarter", c.firstStem + Notations(c.start)) +
                               Note("C", 5, 210, "quarter", c.lastStem + Slur("stop"))));
        const auto curves = Beziers(e);
        ASSERT_FALSE(curves.empty());
        const auto& b = curves[0];
        EXPECT_EQ(b[3] < std::min(b[1], b[7]), c.above);
    }
}

TEST(Curves, SlurIsLiftedOverAHighNote) {
    // A slur placed by the file's own attributes, low enough to cross a high middle note.
    const std::string down = Stem("down", -40);
    const std::string start =
        Notations("<slur number=\"1\" type=\"start\" placement=\"above\" default-x=\"5\" "
                  "default-y=\"5\" bezier-x=\"20\" bezier-y=\"10\"/>");
    const std::string stop = Notations("<slur number=\"1\" type=\"stop\" default-x=\"-5\" default-y=\"5\" "
                                       "bezier-x=\"-20\" bezier-y=\"10\"/>");
    auto score = [&](const char* middle, int octave) {
        return TwoMeasures(Note("C", 5, 50, "quarter", down + start) +
                           Note(middle, octave, 130, "quarter", down) +
                           Note("C", 5, 210, "quarter", down + stop));
    };
    const auto low = Beziers(Engraved(score("D", 5))).at(0);
    const auto high = Beziers(Engraved(score("A", 5))).at(0);
    // Over a low note the file's curve stands: from the staff's top line 5 up (y 134) with its
    // control points 10 above that.
    EXPECT_EQ(low, (std::array<std::int32_t, 8>{155, 134, 200, 124, 260, 124, 305, 134}));
    // Over the A5 (head top at y 122) the middle is raised until no sample falls in its box.
    EXPECT_FALSE(ClearOf(low, 228, 100 - 5 * 12 + 82));
    EXPECT_TRUE(ClearOf(high, 228, 100 - 5 * 12 + 82));
    EXPECT_EQ(high[0], low[0]);
    EXPECT_EQ(high[1], low[1]);
    EXPECT_LT(high[3], low[3]);
    EXPECT_EQ(high[3], high[5]);
}

TEST(Curves, GentleSlurSlopeStillTiltsTheCurve) {
    // Two notes a step apart, 200 units apart: a slope of 1/40 would round to level.
    const std::string down = Stem("down", -40);
    Engraved e(TwoMeasures(Note("C", 5, 50, "quarter", down + Slur("start", "above")) +
                           Note("B", 4, 250, "quarter", down + Slur("stop", "above"))));
    const auto curve = Beziers(e).at(0);
    EXPECT_NE(curve[3], curve[5]);
    EXPECT_LT(curve[3], curve[5]); // it falls with the notes
}

TEST(Curves, SlurOverASystemBreakEndsAtTheEdgeAndStartsAgain) {
    const std::string down = Stem("down", -40);
    Engraved e(TwoMeasures(Note("C", 5, 300, "quarter", down + Slur("start", "above")),
                           Note("C", 5, 130, "quarter", down + Slur("stop", "above")), true));
    const auto curves = Beziers(e);
    ASSERT_EQ(curves.size(), 6u);
    // Three strokes to the first system's right edge, in its band ...
    EXPECT_EQ(curves[0][0], 410);
    EXPECT_EQ(curves[0][6], 500);
    Lines first = WithoutNumbers(CurveCommands(e));
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0].rfind("bezier", 0), 0u);
    EXPECT_EQ(first[3].rfind("@1 bezier", 0), 0u);
    // ... and three from the new system's left (its left edge 20, plus 35) to the note.
    EXPECT_EQ(curves[3][0], 55);
    EXPECT_EQ(curves[3][6], 150);
}

TEST(Curves, GraceNoteBeamsAreSmaller) {
    auto grace = [](int x, const char* first, const char* second) {
        return "<note default-x=\"" + std::to_string(x) +
               "\"><grace/><pitch><step>G</step><octave>4</octave></pitch><voice>1</voice><type>16th</type>"
               "<stem default-y=\"10\">up</stem><staff>1</staff>" +
               Beam(1, first) + Beam(2, second) + "</note>";
    };
    Engraved e(TwoMeasures(grace(30, "begin", "begin") + grace(45, "end", "end") + Note("C", 5, 90)));
    // Four units thick and six apart, on the same stem ends as full-size beams.
    EXPECT_EQ(CurveCommands(e),
              (Lines{"polygon 141 129 156 129 156 133 141 133", "polygon 141 135 156 135 156 139 141 139"}));
}

} // namespace
} // namespace scorvia
