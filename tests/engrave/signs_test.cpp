#include "engrave_fixture.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace testing;

using Points = std::vector<std::pair<int, int>>;
constexpr int kT = 100;

Points Twips(const Points& units) {
    Points p;
    for (auto [x, y] : units) {
        p.emplace_back(x * 15, y * 15);
    }
    return p;
}

TEST(Signs, TwoSharpsOnAGrandStaff) {
    Engraved e(ScoreXml(Measure(1, 300, Attributes(true, 2)), 60));
    const int s = 60;
    EXPECT_EQ(e.Texts("#"), Twips({{65, kT - 13}, {65, kT + s + 37}, {77, kT + 2}, {77, kT + s + 52}}));
    // Clefs at the system's left, the time signature after the key.
    EXPECT_EQ(e.Texts("&"), Twips({{30, kT + 17}}));
    EXPECT_EQ(e.Texts("?"), Twips({{30, kT + s + 37}}));
    EXPECT_EQ(e.Texts("4"), Twips({{99, kT - 3}, {99, kT + s + 37}, {99, kT + 17}, {99, kT + s + 57}}));
    EXPECT_EQ(e.form.engraving.TimeBeats, "4");
    EXPECT_EQ(e.form.engraving.TimeBeatType, "4");
}

TEST(Signs, SingleStaffKeyIsPrintedOnce) {
    Engraved e(ScoreXml(Measure(1, 300, Attributes(false, 2))));
    EXPECT_EQ(e.Texts("#").size(), 2u);
}

TEST(Signs, KeyChangeInsideASystemCancelsThenSigns) {
    const std::string change = "<attributes><key><cancel>2</cancel><fifths>-3</fifths></key></attributes>";
    Engraved e(ScoreXml(Measure(1, 100, Attributes(false, 2)) + Measure(2, 200, change + Note("C", 5, 80))));
    const int m = 120; // measure 2's left edge
    const Points naturals = e.Texts("n");
    EXPECT_EQ(naturals, Twips({{m + 8, kT - 13}, {m + 20, kT + 2}}));
    EXPECT_EQ(e.Texts("b"), Twips({{m + 30, kT + 7}, {m + 42, kT - 8}, {m + 54, kT + 12}}));
}

TEST(Signs, BassClefOnTheUpperStaffLowersItsKey) {
    const std::string bass = "<attributes><divisions>1</divisions><key><fifths>1</fifths></key>"
                             "<clef number=\"1\"><sign>F</sign><line>4</line></clef></attributes>";
    Engraved e(ScoreXml(Measure(1, 200, bass + Note("C", 3, 100)) + Measure(2, 200, Note("C", 3, 50), true)));
    // First system: the clef comes with the system's attributes. Second: it was set before, and
    // its key signature goes down just the same.
    const int t2 = kT + 140;
    EXPECT_EQ(e.Texts("#"), Twips({{65, kT + 10 - 13}, {65, t2 + 10 - 13}}));
    EXPECT_EQ(e.Texts("?"), Twips({{30, kT - 3}, {30, t2 - 3}}));
}

TEST(Signs, TenorClefSharpsStartOnTheSecondLine) {
    // F#3 on the second line and C#4 on the fourth, not F#4 above the staff; flats only move up.
    const auto tenor = [](int fifths) {
        return "<attributes><divisions>1</divisions><key><fifths>" + std::to_string(fifths) +
               "</fifths></key><clef><sign>C</sign><line>4</line></clef></attributes>";
    };
    Engraved sharps(ScoreXml(Measure(1, 200, tenor(3) + Note("C", 4, 100))));
    EXPECT_EQ(sharps.Texts("#"), Twips({{65, kT + 17}, {77, kT - 3}, {89, kT + 12}}));
    Engraved flats(ScoreXml(Measure(1, 200, tenor(-2) + Note("C", 4, 100))));
    EXPECT_EQ(flats.Texts("b"), Twips({{63, kT + 2}, {75, kT - 13}}));
}

TEST(Signs, ClefChangeInAMeasureTakesEffectFromItsPlace) {
    const std::string toBass =
        "<attributes><clef number=\"1\"><sign>F</sign><line>4</line></clef></attributes>";
    Engraved e(ScoreXml(Measure(1, 300, Attributes() + Note("C", 5, 60) + toBass + Note("C", 4, 160))));
    EXPECT_EQ(e.NoteAt(0).HeadY, (kT - 35 + 38) * 15); // C5 with the treble clef
    EXPECT_EQ(e.NoteAt(1).HeadY, (kT - 60 + 38) * 15); // C4 with the bass clef: P 12
    EXPECT_EQ(e.NoteAt(1).KeyIndex, 39);
    // The small clef just before the note it comes into force at (24 wide, 3 of air).
    EXPECT_EQ(e.Texts("?"), Twips({{20 + 160 - 27, kT + 11 - 3}}));
}

TEST(Signs, ClefChangeAtAMeasureStartStandsBeforeTheBarlineWhenItsNoteLeavesNoRoom) {
    const std::string toBass = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
    // Measure 2 starts at x 320; the small clef is 24 wide.
    struct Case {
        int noteX;
        int clefX;
    } cases[] = {{10, 320 - 28}, {60, 320 + 60 - 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noteX);
        Engraved e(ScoreXml(Measure(1, 300, Attributes() + Note("C", 5, 60)) +
                            Measure(2, 300, toBass + Note("C", 4, c.noteX))));
        EXPECT_EQ(e.Texts("?"), Twips({{c.clefX, kT + 11 - 3}}));
    }
}

TEST(Signs, ClefChangeOfTheOtherStaffAtTheMeasureEndWaitsForTheNextMeasure) {
    const std::string treble2 =
        "<backup><duration>1</duration></backup><attributes><clef number=\"2\"><sign>G"
        "</sign><line>2</line></clef></attributes><forward><duration>1</duration></forward>";
    const std::string low = "<stem default-y=\"-50\">down</stem><staff>2</staff>";
    const std::string bar = "<backup><duration>4</duration></backup>";
    std::string m1 = Attributes(true) + Note("C", 5, 60, "whole", "<staff>1</staff>", 4) + treble2 + bar +
                     Note("C", 3, 60, "whole", low, 4);
    Engraved e(ScoreXml(Measure(1, 300, m1) + Measure(2, 300, Note("C", 4, 60, "whole", low, 4)), 60));
    const int y2 = kT + 40;
    EXPECT_EQ(e.NoteAt(1).HeadY, (y2 + 35 + 38) * 15);      // C3 in the bass clef: P -7
    EXPECT_EQ(e.NoteAt(2).HeadY, (y2 - 5 * -12 + 38) * 15); // C4 in the treble clef: P -12
}

TEST(Signs, CourtesyKeyAtTheEndOfThePreviousSystem) {
    const std::string change = "<attributes><key><fifths>1</fifths></key></attributes>";
    Engraved e(ScoreXml(Measure(1, 200, Attributes() + Note("C", 5, 60)) +
                        Measure(2, 200, change + Note("C", 5, 60), true)));
    // One sharp at the line's end (1080 - 12 - 65 + 65) on the first system, one at the start
    // of the second.
    EXPECT_EQ(e.Texts("#"), Twips({{1068, kT - 13}, {65, kT + 140 - 13}}));
}

TEST(Signs, AScoreStartingAtALaterMeasureNumberDrawsNoCourtesySignsBeforeIt) {
    // The first system has no system before it to end with the clefs, key and time it starts with.
    Engraved e(ScoreXml("<measure number=\"84\" width=\"300\"><print/>" + Attributes(true, 1) +
                            Note("C", 5, 120) + "</measure>",
                        60));
    EXPECT_EQ(e.Texts("&").size(), 1u);
    EXPECT_EQ(e.Texts("?").size(), 1u);
    EXPECT_EQ(e.Texts("#").size(), 2u);
    EXPECT_EQ(e.Texts("4").size(), 4u);
}

TEST(Signs, TimeSignatureNumbersAreCentredOnEachOther) {
    const std::string twelveEight = "<attributes><divisions>2</divisions><time><beats>12</beats><beat-type>8"
                                    "</beat-type></time><clef><sign>G</sign></clef></attributes>";
    Engraved e(ScoreXml(Measure(1, 300, twelveEight)));
    EXPECT_EQ(e.Texts("12"), Twips({{75, kT - 3}}));
    EXPECT_EQ(e.Texts("8"), Twips({{85, kT + 17}}));
}

} // namespace
} // namespace scorvia
