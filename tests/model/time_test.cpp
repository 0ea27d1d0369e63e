// Musical time of small inline scores: exact divisions, one cursor per part, backup and forward,
// hidden notes, barlines, parts; and the written facts the judges read (durations, measures).

#include "model/exact_time.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace scorvia::testing;

// Builds an attributes element that sets the divisions, the number of duration units in a quarter,
// from the point where it is placed.
std::string Div(const std::string& divisions) {
    return "<attributes><divisions>" + divisions + "</divisions></attributes>";
}
// Takes a signed length so that the hostile cases can write Backup(-4).
std::string Backup(int d) {
    return "<backup><duration>" + std::to_string(d) + "</duration></backup>";
}
// extra goes inside the forward element, for example a voice.
std::string Forward(int d, const std::string& extra = "") {
    return "<forward><duration>" + std::to_string(d) + "</duration>" + extra + "</forward>";
}
// A count of 0 or less gives the empty string.
std::string Times(int count, const std::string& element) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += element;
    }
    return out;
}
const std::string kV1 = "<voice>1</voice>";
const std::string kV2 = "<voice>2</voice>";
// A grace note without a duration element.
const std::string kGrace =
    "<note><grace/><pitch><step>E</step><octave>4</octave></pitch><voice>1</voice></note>";

// Durations in the order of the Notes table, not in the order of PositionNote.
std::vector<std::int32_t> Durations(const ScoreTables& t) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < t.NoteCount; ++i) {
        out.push_back(t.Notes[i].Duration);
    }
    return out;
}

// The numbers show 48 ticks per quarter: at divisions 96, a note of 96 lasts 48 ticks. Each start
// is kept as an exact fraction and rounded only when stored, and each duration is the rounded end
// minus the rounded start. In the quintuplet at divisions 5, a note is 1/5 quarter, or 9.6 ticks.
// The starts 0, 9.6, 19.2, 28.8 and 38.4 round to 0, 10, 19, 29 and 38, and the lengths 10, 9, 10,
// 9 and 10 still add up to 48.
TEST(MusicalTime, StartsAndDurationsOfSmallScores) {
    struct Case {
        // In the chord case the cursor advances by the head's length only: E4, 96 ticks long,
        // starts at 0 with C4, yet D4 starts at 48. A grace note lasts 0 and starts with the note
        // after it.
        const char* name;
        // ScoreXml wraps measures whole, so a case can close its part and open another, as the
        // last case does between its measures.
        std::string measures;
        // Only notes that enter the tables are listed; rests and hidden notes give no entry. In
        // the partial backup case, Rest(16) at divisions 4 fills 192 ticks, the backup of 1
        // returns 12 ticks to 180, and only the voice 2 note at 180 appears.
        std::vector<std::int32_t> starts;
        std::vector<std::int32_t> durations; // empty: not checked
    } cases[] = {
        // Divisions: the exact position, rounded to the nearest tick only at the end.
        {"divisions 96: two quarters",
         Measure(1, Div("96") + Note("C4", 96, kV1) + Note("D4", 96, kV1)),
         {0, 48},
         {48, 48}},
        {"divisions 1",
         Measure(1, Div("1") + Note("C4", 1, kV1) + Note("D4", 2, kV1) + Note("E4", 1, kV1)),
         {0, 48, 144},
         {48, 96, 48}},
        {"divisions 3: triplet eighths",
         Measure(1, Div("3") + Times(3, Note("C4", 1, kV1)) + Note("F4", 3, kV1)),
         {0, 16, 32, 48},
         {16, 16, 16, 48}},
        {"divisions 5: quintuplet sixteenths do not accumulate rounding",
         Measure(1, Div("5") + Times(5, Note("C4", 1, kV1)) + Note("G4", 5, kV1)),
         {0, 10, 19, 29, 38, 48},
         {10, 9, 10, 9, 10, 48}},
        {"divisions 7: septuplet",
         Measure(1, Div("7") + Times(7, Note("C4", 1, kV1)) + Note("G4", 7, kV1)),
         {0, 7, 14, 21, 27, 34, 41, 48},
         {7, 7, 7, 6, 7, 7, 7, 48}},
        {"divisions 480",
         Measure(1, Div("480") + Note("C4", 480, kV1) + Times(3, Note("D4", 160, kV1))),
         {0, 48, 64, 80},
         {48, 16, 16, 16}},
        {"divisions 1024",
         Measure(1, Div("1024") + Note("C4", 1024, kV1) + Note("D4", 512, kV1) + Note("E4", 256, kV1) +
                        Note("F4", 256, kV1) + Note("G4", 1024, kV1)),
         {0, 48, 72, 84, 96},
         {48, 24, 12, 12, 48}},
        {"divisions 10080: triplets and quintuplets",
         Measure(1, Div("10080") + Note("C4", 10080, kV1) + Times(3, Note("D4", 3360, kV1)) +
                        Times(5, Note("E4", 2016, kV1)) + Note("F4", 10080, kV1)),
         {0, 48, 64, 80, 96, 106, 115, 125, 134, 144},
         {48, 16, 16, 16, 10, 9, 10, 9, 10, 48}},
        {"tuplets that do not divide evenly: quintuplet then triplet at divisions 15",
         Measure(1, Div("15") + Times(5, Note("C4", 3, kV1)) + Times(3, Note("D4", 5, kV1)) +
                        Note("E4", 15, kV1)),
         {0, 10, 19, 29, 38, 48, 64, 80, 96},
         {10, 9, 10, 9, 10, 16, 16, 16, 48}},
        {"a decimal duration is exact",
         Measure(1,
                 Div("1") +
                     "<note><pitch><step>C</step><octave>4</octave></pitch><duration>0.25</duration></note>" +
                     Note("D4", 1)),
         {0, 12},
         {12, 48}},
        {"divisions change in the middle of a measure",
         Measure(1, Div("4") + Note("C4", 4, kV1) + Div("6") + Note("D4", 6, kV1) + Note("E4", 2, kV1) +
                        Note("F4", 4, kV1)) +
             Measure(2, Note("G4", 6, kV1)),
         {0, 48, 96, 112, 144},
         {48, 48, 16, 32, 48}},
        {"divisions change between measures, off the tick grid",
         Measure(1, Div("3") + Note("C4", 1, kV1) + Note("D4", 1, kV1)) +
             Measure(2, Div("5") + Times(3, Note("E4", 1, kV1))),
         {0, 16, 32, 42, 51},
         {16, 16, 10, 9, 10}},
        // Backup and forward move the one cursor of the part, whatever voice they name.
        {"a voice entering after a partial backup starts at the cursor",
         Measure(1, kDiv4 + Rest(16, kV1) + Backup(1) + Note("C4", 1, kV2)),
         {180},
         {12}},
        {"a forward without a voice moves the cursor and leaves voice 1 alone",
         Measure(1, kDiv4 + Note("C5", 10, kV1) + Backup(10) + Forward(2) + Note("C3", 4, kV2)) +
             Measure(2, Note("D5", 4, kV1)),
         {0, 24, 120},
         {}},
        {"a hidden rest keeps its time for the voice after it",
         Measure(1, kDiv4 + Note("C5", 16, kV1) + Backup(16) +
                        Rest(1, "<voice>5</voice>", "print-object=\"no\"") +
                        Note("E3", 4, "<voice>5</voice>")),
         {0, 12},
         {}},
        {"a hidden chord head still gives its chord the start",
         Measure(1, kDiv4 + Note("C4", 4, kV1) + Note("D4", 4, kV1, "print-object=\"no\"") +
                        Note("E4", 4, "<chord/>" + kV1) + Note("F4", 4, kV1)),
         {0, 48, 96},
         {}},
        {"voices meet again at the barline",
         Measure(1, kDiv4 + Times(4, Note("C5", 1, kV1)) + Backup(4) + Note("C3", 8, kV2)) +
             Measure(2, Note("D5", 4, kV1)),
         {0, 12, 24, 36, 0, 96},
         {}},
        {"a backup past the measure start stops there",
         Measure(1, kDiv4 + Note("C4", 16, kV1)) +
             Measure(2, Note("E4", 4, kV1) + Backup(12) + Note("F4", 4, kV2)),
         {0, 192, 192},
         {}},
        {"a backup past the start of the music stops at 0",
         Measure(1, kDiv4 + Note("C4", 4, kV1) + Backup(8) + Note("D4", 4, kV2)),
         {0, 0},
         {}},
        {"a forward at the measure end",
         Measure(1, kDiv4 + Note("C4", 4, kV1) + Forward(12, kV1)) + Measure(2, Note("D4", 4, kV1)),
         {0, 192},
         {}},
        {"a forward past the written end lengthens the measure",
         Measure(1, kDiv4 + Note("C4", 16, kV1) + Backup(4) + Forward(8, kV2)) +
             Measure(2, Note("D4", 4, kV1)),
         {0, 240},
         {}},
        // Chords, grace notes, parts.
        {"a chord member starts with the note before it and keeps its own length",
         Measure(1, kDiv4 + Note("C4", 4, kV1) + Note("E4", 8, "<chord/>" + kV1) + Note("D4", 4, kV1)),
         {0, 0, 48},
         {48, 96, 48}},
        {"a grace note takes no time",
         Measure(1, kDiv4 + Note("C4", 4, kV1) + kGrace + Note("D4", 4, kV1)),
         {0, 48, 48},
         {48, 0, 48}},
        {"parts start together, each with its own divisions",
         Measure(1, kDiv4 + Note("C4", 16, kV1)) + "</part><part id=\"P2\">" +
             Measure(1, Div("8") + Note("C3", 16, kV1) + Note("D3", 16, kV1)),
         {0, 0, 96},
         {192, 96, 96}},
    };
    // In the backup and forward cases, the next measure starts at the furthest point the cursor
    // reached. In "a forward past the written end", the whole note ends at 192, the backup of 4
    // returns to 144, the forward of 8 reaches 240, and measure 2 starts at 240.
    for (const auto& c : cases) {
        ReadResult r = ReadXml(ScoreXml(c.measures));
        EXPECT_EQ(Starts(r.tables), c.starts) << c.name;
        if (!c.durations.empty()) {
            EXPECT_EQ(Durations(r.tables), c.durations) << c.name;
        }
    }
}

// At divisions 1024, a note of 1024 lasts 48 ticks, so the onsets are 0, 48 and 96 and the first
// measure is 48 + 48 + 96 = 192 ticks. Each sharp note is alone at its onset and gets ordinal 1;
// the unaltered E4 gets 0.
TEST(MusicalTime, TablesFollowTheExactTimes) {
    // divisions 1024: before, every note landed at 0 and the accidentals ranked as one chord.
    ReadResult r = ReadXml(ScoreXml(
        Measure(1, Div("1024") + Note("C4", 1024, kV1 + "<accidental>sharp</accidental>") +
                       Note("D4", 1024, kV1 + "<accidental>sharp</accidental>") + Note("E4", 2048, kV1))));
    EXPECT_EQ(r.tables.ChordOnsets, (std::vector<std::int32_t>{0, 48, 96}));
    EXPECT_EQ(r.tables.PositionNote, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(r.tables.AccidentalOrdinal, (std::vector<std::int32_t>{1, 1, 0}));
    EXPECT_EQ(r.tables.FirstMeasureLength, 192);
}

TEST(MusicalTime, WrittenFactsTheJudgesRead) {
    // Each letter becomes a tied element: s gives start and any other letter gives stop, so "es"
    // marks a note that ends one tie and starts the next. Every tied note is in voice 1.
    auto tie = [](const char* types) {
        std::string out = "<notations>";
        for (const char* t = types; *t; ++t) {
            out += std::string("<tied type=\"") + (*t == 's' ? "start" : "stop") + "\"/>";
        }
        return kV1 + out + "</notations>";
    };
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::int32_t> durations;
    } cases[] = {
        {"a tied chain holds its whole length on its first note",
         Note("C4", 8, tie("s")) + Note("C4", 4, tie("es")) + Note("C4", 4, tie("e")),
         {192, 0, 0}},
        {"a chain that never ends keeps what it read",
         Note("C4", 8, tie("s")) + Note("C4", 4, tie("es")),
         {144, 0}},
        {"a note struck again in the chain's voice ends the chain",
         Note("C4", 8, tie("s")) + Note("C4", 4, kV1) + Note("C4", 4, tie("e")),
         {96, 48, 48}},
        {"a note struck in another voice leaves the chain open",
         Note("C4", 8, tie("s")) + Note("C4", 4, kV2) + Note("C4", 4, tie("e")),
         {144, 48, 0}},
        {"a tie stop without a start is a plain note", Note("C4", 4, tie("e")), {48}},
        {"each key of a chord has its own chain",
         Note("C4", 4, tie("s")) + Note("E4", 4, "<chord/>" + kV1) + Note("C4", 4, tie("e")) +
             Note("E4", 4, "<chord/>" + kV1),
         {96, 48, 0, 48}},
        {"a chain at divisions 5 sums the rounded lengths",
         Div("5") + Note("C4", 1, kV1) + Note("D4", 1, tie("s")) + Note("D4", 1, tie("e")),
         {10, 19, 0}},
    };
    // The first case gives 8 + 4 + 4 units at divisions 4, which is 96 + 48 + 48 = 192 ticks, all
    // on the chain's first note. In the divisions 5 case, D4 runs from 9.6 to 28.8 ticks in two
    // tied halves. Rounded, these are 10 to 19 and 19 to 29, so the chain holds 9 + 10 = 19.
    for (const auto& c : cases) {
        ReadResult r = ReadXml(ScoreXml(Measure(1, kDiv4 + c.content)));
        EXPECT_EQ(Durations(r.tables), c.durations) << c.name;
    }

    // The measure number as the engraving reads it: the number the attribute starts with.
    struct Number {
        const char* text;
        std::int16_t want;
    } numbers[] = {{"3", 3}, {"12a", 12}, {" 7 ", 7}, {"-2", -2}, {"X1", 0}, {"", 0}, {"40000", 0}};
    // The leading integer is read after any blanks. A text that does not start with a number gives
    // 0, and so does 40000, which is beyond the 32767 an int16_t holds.
    for (const auto& n : numbers) {
        ReadResult r = ReadXml(ScoreXml("<measure number=\"" + std::string(n.text) + "\">" + kDiv4 +
                                        Note("C4", 4, kV1) + "</measure>"));
        EXPECT_EQ(r.tables.Notes[0].MeasureNumber, n.want) << n.text;
    }

    // The grace note is first in Notes, ahead of D4, which it precedes in the score.
    ReadResult grace = ReadXml(ScoreXml(Measure(1, kDiv4 + kGrace + Note("D4", 4, kV1))));
    EXPECT_TRUE(grace.tables.Notes[0].IsGrace);
    EXPECT_FALSE(grace.tables.Notes[1].IsGrace);
}

// Each case starts at divisions 4. Divisions that cannot be used leave 4 in force, so one unit
// stays at 12 ticks, which is where D4 starts in the 10^15 case. Both notes of 100000000 units, 25
// million quarters each, add nothing, and E4 starts at 0.
TEST(MusicalTime, HostileNumbersStayInRange) {
    // Each case's last note shows where the cursor stood; nothing may overflow (the sanitizers
    // watch) and a time that cannot be held is skipped, not wrapped.
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::int32_t> starts;
    } cases[] = {
        {"negative duration takes no time", Note("C4", -4, kV1) + Note("D4", 4, kV1), {0, 0}},
        {"negative backup moves nothing", Note("C4", 4, kV1) + Backup(-4) + Note("D4", 4, kV1), {0, 48}},
        {"divisions past the program's limit are ignored",
         Div("1000000000000000") + Note("C4", 1, kV1) + Note("D4", 1, kV1),
         {0, 12}},
        {"divisions beyond 64 bits are refused",
         Div("123456789012345678901234567890") + Note("C4", 4, kV1) + Note("D4", 4, kV1),
         {0, 48}},
        {"a duration beyond the tick range takes no time",
         Note("C4", 4, kV1) +
             "<note><pitch><step>D</step><octave>4</octave></pitch><duration>99999999999999999999</duration>"
             "</note>" +
             Note("E4", 4, kV1),
         {0, 48, 48}},
        {"durations longer than any note take no time",
         Note("C4", 100000000, kV1) + Note("D4", 100000000, kV1) + Note("E4", 4, kV1),
         {0, 0, 0}},
        {"coprime divisions one after another stay exact or nearly so",
         Div("1048573") + Note("C4", 349524, kV1) + Div("1048571") + Note("D4", 349523, kV1) +
             Div("1048559") + Note("E4", 4, kV1),
         {0, 16, 32}},
    };
    // In the coprime case, 349524/1048573 and 349523/1048571 are each just under a third of a
    // quarter, 16 ticks. Their exact sum has a denominator near 1048573 × 1048571, yet E4 must
    // start at 32.
    for (const auto& c : cases) {
        ReadResult r = ReadXml(ScoreXml(Measure(1, kDiv4 + c.content)));
        EXPECT_EQ(Starts(r.tables), c.starts) << c.name;
    }
}

TEST(ExactTime, ArithmeticAndRounding) {
    // q builds num/den of a quarter and dereferences the optional from Quotient, relying on these
    // inputs being accepted.
    auto q = [](std::int64_t num, std::int64_t den) { return *ExactTime::Quotient({num, 1}, {den, 1}); };
    // Ticks round to the nearest, halves to the even tick.
    EXPECT_EQ(q(1, 96).Ticks(), 0);
    // 1/96 of a quarter is half a tick and goes down to 0; 3/96 is 1.5 ticks and goes up to 2.
    EXPECT_EQ(q(3, 96).Ticks(), 2);
    EXPECT_EQ(q(1, 5).Ticks(), 10);
    EXPECT_EQ(q(2, 5).Ticks(), 19);
    // 1/3 + 1/5 = 8/15 of a quarter, 25.6 ticks, which rounds to 26.
    EXPECT_EQ(q(1, 3).Plus(q(1, 5))->Ticks(), 26);
    EXPECT_EQ(q(1, 3).Plus(q(1, 5))->Plus(q(1, 7))->Plus(q(1, 11))->Ticks(), 37); // 886/1155 of a quarter
    // Backups stop at the floor; equal values compare equal whatever their denominators.
    EXPECT_EQ(q(1, 2).MinusAtLeast(q(3, 4), q(1, 4)), q(1, 4));
    EXPECT_EQ(q(3, 4).MinusAtLeast(q(1, 4), ExactTime{}), q(2, 4));
    EXPECT_TRUE(q(1, 3) < q(1, 2));
    // The limit of the tick range: one more quarter is refused.
    ExactTime last = q(ExactTime::kMaxQuarters, 1);
    EXPECT_EQ(last.Ticks(), ExactTime::kMaxQuarters * 48);
    // Plus gives an empty optional when the sum would pass kMaxQuarters.
    EXPECT_FALSE(last.Plus(q(1, 1)));
    // A zero or negative divisor is refused, while a negative numerator is accepted and counts as
    // 0 ticks.
    EXPECT_FALSE(ExactTime::Quotient({1, 1}, {0, 1}));
    EXPECT_FALSE(ExactTime::Quotient({1, 1}, {-3, 1}));
    EXPECT_EQ(ExactTime::Quotient({-5, 1}, {4, 1})->Ticks(), 0);
    // Denominators beyond the limit are rounded to a fine grid, never overflow.
    std::optional<ExactTime> sum = q(1, 2147483647);
    // With p/3 truncated, each term is just under 1/3, so the sum is just under 4/3 of a quarter,
    // 64 ticks. Den must stay within kMaxDenominator after every step.
    for (std::int64_t p : {2147483629LL, 2147483587LL, 2147483579LL, 2147483563LL}) {
        sum = sum->Plus(q(p / 3, p));
        ASSERT_TRUE(sum);
        EXPECT_LE(sum->Den(), ExactTime::kMaxDenominator);
    }
    EXPECT_EQ(sum->Ticks(), 64);

    struct Text {
        const char* text;
        bool ok;
        std::int64_t num, den;
    } texts[] = {{"12", true, 12, 1},
                 {" 0.5 ", true, 5, 10},
                 {"-3", true, -3, 1},
                 {"+2.25", true, 225, 100},
                 {"1e2", true, 100000000, 1000000},
                 {"abc", false, 0, 0},
                 {"", false, 0, 0},
                 {"1.2.3", false, 0, 0},
                 {"1e300", false, 0, 0}};
    // ParseDecimal keeps the digits as written without reducing: 0.5 is 5/10 and +2.25 is 225/100.
    // Blanks around the text are skipped and a sign is allowed. A second dot, letters, an empty
    // text and 1e300 are refused.
    for (const auto& t : texts) {
        std::optional<Decimal> d = ParseDecimal(t.text);
        ASSERT_EQ(d.has_value(), t.ok) << t.text;
        if (d) {
            EXPECT_EQ(d->num, t.num) << t.text;
            EXPECT_EQ(d->den, t.den) << t.text;
        }
    }
}

} // namespace
} // namespace scorvia
