#include "engrave_fixture.h"
#include "state/colours.h"

#include "model/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace scorvia {
namespace {

using namespace testing;
using namespace colours;

// One quarter C4 per measure.
std::string Quarter() {
    return Note("C", 4, 20);
}

TEST(Driver, EverySystemBreakClosesABandAtTheRunningHeight) {
    Engraved e(ScoreXml(Measure(1, 200, Attributes() + Quarter()) + Measure(2, 200, Quarter(), true) +
                        Measure(3, 200, Quarter())));
    ASSERT_EQ(e.form.view.CurrentBand, 1);
    // One staff (40) and the system distance (100) per system.
    EXPECT_EQ(e.form.view.Bands[0].y, 140);
    EXPECT_EQ(e.form.view.Bands[1].y, 280);
    // The second system's staff starts 140 lower: its top line at 240 + 40.
    EXPECT_EQ(e.LinesAt(20 * 15, 280 * 15, 1080 * 15, 280 * 15).size(), 1u);
    // Its measure number is printed at the system's left, above the staff.
    EXPECT_EQ(e.Texts("2"), (std::vector<std::pair<int, int>>{{300, 240 * 15}}));
    EXPECT_EQ(e.form.engraving.NotesCounted, 3);
}

TEST(Driver, ASystemsRightMarginEndsItsStaves) {
    // A short last system: its staff lines stop at its right margin (1080 - 600), not the page's.
    const std::string print =
        "<print new-system=\"yes\"><system-layout><system-margins><left-margin>0</left-margin>"
        "<right-margin>600</right-margin></system-margins></system-layout></print>";
    Engraved e(ScoreXml(Measure(1, 1060, Attributes() + Quarter()) + "<measure number=\"2\" width=\"460\">" +
                        print + Quarter() + "</measure>"));
    EXPECT_EQ(e.LinesAt(20 * 15, 140 * 15, 1080 * 15, 140 * 15).size(), 1u);
    EXPECT_EQ(e.LinesAt(20 * 15, 280 * 15, 480 * 15, 280 * 15).size(), 1u);
    EXPECT_TRUE(e.LinesAt(20 * 15, 280 * 15, 1080 * 15, 280 * 15).empty());
}

TEST(Driver, PrintThatIsNoBreakContinuesTheSystem) {
    const std::string noBreak = "<print new-system=\"no\"/>";
    Engraved e(ScoreXml(Measure(1, 200, Attributes() + Quarter()) + "<measure number=\"2\" width=\"200\">" +
                        noBreak + Quarter() + "</measure>"));
    EXPECT_EQ(e.form.view.CurrentBand, 0);
    // The second measure's note stands after the first measure, not at the system's left again.
    EXPECT_EQ(e.NoteAt(1).HeadX, (20 + 200 + 20) * 15);
}

TEST(Driver, BarlinesAndMeasureBoxes) {
    // Measure 2 starts at x 100; measure 3 has no width.
    const std::string lightHeavy = "<barline location=\"right\"><bar-style>light-heavy</bar-style></barline>";
    Engraved e(ScoreXml(Measure(1, 80, Attributes() + Quarter()) + Measure(2, 200, Quarter() + lightHeavy) +
                        "<measure number=\"3\">" + Quarter() + "</measure>"));
    const int top = 140 * 15, bottom = 180 * 15;
    EXPECT_EQ(e.LinesAt(294 * 15, top, 294 * 15, bottom).size(), 1u);
    ASSERT_EQ(e.LinesAt(297 * 15, top, 300 * 15, bottom).size(), 1u);
    EXPECT_EQ(e.LinesAt(297 * 15, top, 300 * 15, bottom)[0].mode, kLineFilledBox);
    // The ordinary barline falls on the rectangle's right edge, and a measure without width draws
    // its barline there too.
    EXPECT_EQ(e.LinesAt(300 * 15, top, 300 * 15, bottom).size(), 2u);
    const auto& boxes = e.form.engraving.MeasureBoxes;
    ASSERT_EQ(boxes.size(), 4u); // measures 0..3
    EXPECT_LT(boxes[2].left, boxes[2].right);
    EXPECT_EQ(boxes[3].left, boxes[3].right);
    EXPECT_EQ(boxes[3].left, boxes[2].right);
    EXPECT_TRUE(e.form.MeasureBoxesReady);
}

TEST(Driver, EndingAndBackwardRepeatInOneMeasure) {
    const std::string start =
        "<barline location=\"left\"><ending number=\"1\" type=\"start\" default-y=\"40\"/>"
        "</barline>";
    const std::string stop = "<barline location=\"right\"><bar-style>light-heavy</bar-style>"
                             "<ending number=\"1\" type=\"stop\"/><repeat direction=\"backward\"/></barline>";
    std::string measures = Measure(1, 100, Attributes() + Quarter());
    for (int m = 2; m <= 4; ++m) {
        measures += Measure(m, 100, Quarter());
    }
    measures += Measure(5, 100, start + Quarter() + stop) + Measure(6, 100, Quarter());
    Engraved e(ScoreXml(measures));
    const auto& table = e.form.engraving.RepeatTable;
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].FirstMeasure, 1);
    EXPECT_EQ(table[0].LastMeasure, 5);
    EXPECT_EQ(table[0].SkipFrom, 4);
    EXPECT_EQ(table[0].SkipTo, 6);
    EXPECT_EQ(table[1].FirstMeasure, 6);
    EXPECT_EQ(table[1].LastMeasure, 4);
    EXPECT_EQ(table.back().Duration, 48); // the note drawn last before the repeat sign
    EXPECT_TRUE(e.form.engraving.HasRepeatSigns);
    // The stop, which has no height of its own, is drawn at its start's height (40 above the
    // staff's top line), not along the top line.
    // The number once, at the start; the closing hook of the stop at the measure's end.
    const std::vector<std::pair<int, int>> numbers = e.Texts("1.");
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].second, (100 + 47 - 40) * 15);
    EXPECT_EQ(e.LinesAt(520 * 15, (100 + 40 - 40) * 15, 520 * 15, (100 + 70 - 40) * 15).size(), 1u);
    // Repeat dots in the second and third spaces.
    const std::vector<std::pair<int, int>> dots = e.Texts(".");
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].second, 104 * 15);
    EXPECT_EQ(dots[1].second, 114 * 15);
}

TEST(Driver, ForwardRepeatAfterTheKeyAtASystemStart) {
    const std::string forward = "<barline location=\"left\"><bar-style>heavy-light</bar-style>"
                                "<repeat direction=\"forward\"/></barline>";
    Engraved e(ScoreXml(Measure(1, 200, Attributes(false, 2) + forward + Quarter())));
    // (|2| - 0) * 8 + 60 after the system's left edge 20: the thick bar at 96..99, dots at 108.
    EXPECT_EQ(e.LinesAt(96 * 15, 140 * 15, 99 * 15, 180 * 15).size(), 1u);
    EXPECT_EQ(e.Texts(".").front().first, 108 * 15);
    ASSERT_EQ(e.form.engraving.RepeatTable.size(), 2u);
    EXPECT_EQ(e.form.engraving.RepeatTable[1].FirstMeasure, 1);
}

/// The pen colour each quarter-note head was drawn in, in drawing order.
std::vector<std::int32_t> QuarterHeadColours(const Engraved& e) {
    std::int32_t fore = -1;
    std::vector<std::int32_t> colours;
    for (const DrawCommand& c : e.Commands()) {
        if (const auto* f = std::get_if<ForeColourCommand>(&c)) {
            fore = f->colour;
        } else if (const auto* t = std::get_if<TextCommand>(&c); t && t->note >= 0 && t->text == "\u00CF") {
            colours.push_back(fore);
        }
    }
    return colours;
}

TEST(Driver, NotesOutsideThePracticeRangeAreLightRed) {
    std::string measures = Measure(1, 100, Attributes() + Quarter());
    for (int m = 2; m <= 6; ++m) {
        measures += Measure(m, 100, Quarter());
    }
    Engraved e(ScoreXml(measures));
    e.form.score.range.RangeStartMeasure = 3;
    e.form.score.range.RangeEndMeasure = 5;
    e.form.score.range.RangeStartOrdinal = 0;
    e.form.run.CurrentPosition = 0;
    EngraveScore(e.form, false);
    const std::vector<std::int32_t> headColours = QuarterHeadColours(e);
    EXPECT_EQ(headColours,
              (std::vector<std::int32_t>{kLightRed, kLightRed, kBlack, kBlack, kBlack, kLightRed}));
    // A partial engraving keeps the boxes and measure numbers of the whole score.
    EXPECT_EQ(e.form.engraving.MeasureBoxes.size(), 7u);
}

// A tied-on note at the play position is skipped by the run, but still drawn in its own colour,
// not in the colour of the note drawn before it.
TEST(Driver, ATiedOnNoteAtThePlayPositionKeepsItsRangeColour) {
    const std::string up = "<stem default-y=\"10\">up</stem><staff>1</staff>";
    Engraved e(ScoreXml(Measure(
        1, 300,
        Attributes() + Note("C", 4, 20, "quarter", up + "<notations><tied type=\"start\"/></notations>") +
            Note("C", 4, 80, "quarter", up + "<notations><tied type=\"stop\"/></notations>"))));
    ASSERT_TRUE(e.form.score.SkipPosition.at(1));
    e.form.score.range.RangeStartMeasure = 1;
    e.form.score.range.RangeStartOrdinal = 48; // the range starts at the tied-on note
    e.form.run.CurrentPosition = 1;
    EngraveScore(e.form, false);
    const std::vector<std::int32_t> headColours = QuarterHeadColours(e);
    EXPECT_EQ(headColours, (std::vector<std::int32_t>{kLightRed, kBlack}));
}

// Each engraving starts from the score alone: a time signature of the score loaded before does not
// count the next one's tempo.
TEST(Driver, TheTimeSignatureOfAnEarlierScoreDoesNotCarryOver) {
    Engraved e(ScoreXml(Measure(1, 200, Attributes() + Quarter())));
    ASSERT_EQ(e.form.engraving.TimeBeatType, "4");
    const std::string bare = "<attributes><divisions>1</divisions><clef number=\"1\"><sign>G</sign>"
                             "<line>2</line></clef></attributes>";
    Engraved next(ScoreXml(Measure(1, 200, bare + Quarter())));
    e.form.score = next.form.score;
    EngraveScore(e.form, true);
    EXPECT_EQ(e.form.engraving.TimeBeatType, "");
    EXPECT_EQ(e.form.engraving.TimeBeats, "");
}

TEST(Driver, HiddenNotesAreNeitherDrawnNorCounted) {
    const std::string hidden =
        "<note print-object=\"no\" default-x=\"60\"><pitch><step>D</step><octave>4</octave>"
        "</pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>";
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + Note("C", 4, 20) + hidden + Note("E", 4, 100))));
    EXPECT_EQ(e.form.score.NoteCount, 2);
    EXPECT_EQ(e.form.engraving.NotesCounted, 2);
    EXPECT_EQ(e.Texts("\u00CF").size(), 2u);
    EXPECT_EQ(e.NoteAt(1).KeyIndex, 43);
    EXPECT_EQ(e.NoteAt(1).HeadX, (20 + 100) * 15);
}

TEST(Driver, ChordAtThePlayPositionBecomesTheExpectedKeys) {
    const std::string chord = "<chord/>";
    const std::string up = "<stem default-y=\"10\">up</stem><staff>1</staff>";
    Engraved e(ScoreXml(Measure(1, 300,
                                Attributes() + Note("C", 4, 20) + Note("E", 4, 20, "quarter", chord + up) +
                                    Note("G", 4, 20, "quarter", chord + up) + Note("A", 4, 80))));
    // The load engraving ran with CurrentPosition 0 and SlotCount 0.
    const RunTables& run = e.form.run;
    EXPECT_EQ(run.ExpectedNotes[0], (std::array<std::int32_t, 2>{39, 0}));
    EXPECT_EQ(run.ExpectedNotes[1], (std::array<std::int32_t, 2>{43, 1}));
    EXPECT_EQ(run.ExpectedNotes[2], (std::array<std::int32_t, 2>{46, 2}));
    EXPECT_EQ(run.ExpectedNotes[3][0], -1);
    EXPECT_EQ(run.SavedKeys[2], 46);
    EXPECT_EQ(run.SlotCount, 2);
    // The chord moved the position through its notes; but the first system lies below the page's
    // top (its system top is 100), which sets the shift flag, and the position goes back to its
    // value at that system start.
    EXPECT_EQ(run.CurrentPosition, 0);
    EXPECT_FALSE(e.form.run.EndOfMusic);
    // During a run, a play position beyond the table is the end of the music.
    e.form.run.RunActive = true;
    e.form.run.CurrentPosition = 4;
    EngraveScore(e.form, false);
    EXPECT_TRUE(e.form.run.EndOfMusic);
    EXPECT_EQ(e.form.run.CurrentPosition, 4);
}

TEST(Driver, PlayNoteBelowTheFirstSystemKeepsThePositionOfTheFirstSystemStart) {
    Engraved e(ScoreXml(Measure(1, 200, Attributes() + Quarter()) + Measure(2, 200, Quarter(), true)));
    ASSERT_GT(e.form.score.PositionSystemTop.at(1), 0);
    e.form.run.CurrentPosition = 1;
    EngraveScore(e.form, true);
    EXPECT_EQ(e.form.engraving.ViewTopPosition, 1);
    EXPECT_EQ(e.form.run.CurrentPosition, 1);
}

TEST(Driver, NothingWithoutALoadedScoreAndNoStavesWithoutPrint) {
    Engraved none(ScoreXml(Measure(1, 200, Attributes() + Quarter())));
    none.form.ScoreLoaded = false;
    none.form.view.Bands[0].count = 12345;
    EngraveScore(none.form, true);
    EXPECT_EQ(none.form.view.Bands[0].count, 12345);

    // Without print elements no staff is drawn and everything stays in one band.
    Engraved bare(ScoreXml("<measure number=\"1\" width=\"200\">" + Attributes() + Quarter() + "</measure>"));
    EXPECT_EQ(bare.form.view.CurrentBand, 0);
    EXPECT_TRUE(bare.LinesAt(20 * 15, 140 * 15, 1080 * 15, 140 * 15).empty());
    EXPECT_EQ(bare.form.engraving.NotesCounted, 1);
}

TEST(Driver, TraceLogFollowsTheEngraving) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scorvia_engrave_trace";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engraved e(ScoreXml(Measure(1, 200, Attributes() + Quarter())));
    e.form.TraceEnabled = true;
    e.form.AppPath = dir.string();
    EngraveScore(e.form, true);
    std::ifstream in(dir / kTraceFileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const auto at = [&](const char* line) { return log.find(line); };
    ASSERT_NE(at("Enter DrawMusic"), std::string::npos);
    EXPECT_LT(at("Enter DrawMusic"), at("Note: 0"));
    EXPECT_LT(at("Note: 0"), at("Print Stem DrawMusic"));
    EXPECT_LT(at("Print Stem DrawMusic"), at("End Parsing DrawMusic"));
    EXPECT_LT(at("End Parsing DrawMusic"), at("Exit DrawMusic"));
    std::filesystem::remove_all(dir);
}

TEST(Driver, SecondSingleStaffPartIsTheLowerStaffOfTheFirstPartsSystems) {
    // Two parts, each with its own breaks: the second is drawn below the first, system by system.
    const std::string bass = "<attributes><divisions>1</divisions><clef><sign>F</sign><line>4</line></clef>"
                             "</attributes>";
    const std::string lower = "<print><staff-layout number=\"1\"><staff-distance>55</staff-distance>"
                              "</staff-layout></print>";
    const std::string lowerBreak = "<print new-system=\"yes\"><staff-layout number=\"1\"><staff-distance>55"
                                   "</staff-distance></staff-layout></print>";
    const std::string low = "<stem default-y=\"-10\">up</stem>";
    std::string xml = ScoreXml(Measure(1, 200, Attributes() + Quarter()) + Measure(2, 200, Quarter(), true));
    xml.replace(xml.find("<score-part id=\"P1\"/>"), 20, "<score-part id=\"P1\"/><score-part id=\"P2\"/>");
    xml.replace(xml.find("</part></score-partwise>"), 24,
                "</part><part id=\"P2\"><measure number=\"1\" width=\"200\">" + lower + bass +
                    Note("C", 3, 20, "quarter", low) + "</measure><measure number=\"2\" width=\"200\">" +
                    lowerBreak + Note("C", 3, 20, "quarter", low) + "</measure></part></score-partwise>");
    Engraved e(xml);
    EXPECT_EQ(e.form.view.CurrentBand, 1); // no systems of its own
    EXPECT_EQ(e.form.engraving.NotesCounted, 4);
    const int t1 = 100, t2 = 100 + 2 * 40 + 100; // the first part's two system tops
    // C3 in the bass clef (P -7) on the lower staff, whose origin is T + 55 - 20.
    EXPECT_EQ(e.NoteAt(2).HeadY, (t1 + 35 + 35 + 38) * 15);
    EXPECT_EQ(e.NoteAt(3).HeadY, (t2 + 35 + 35 + 38) * 15);
    EXPECT_EQ(e.NoteAt(3).SystemTop, t2);
    EXPECT_EQ(e.NoteAt(2).HeadX, e.NoteAt(0).HeadX);
    // The lower staff's lines were added to the first system's band.
    EXPECT_EQ(e.LinesAt(20 * 15, (t1 + 80 + 55) * 15, 1080 * 15, (t1 + 80 + 55) * 15).size(), 1u);
}

} // namespace
} // namespace scorvia
