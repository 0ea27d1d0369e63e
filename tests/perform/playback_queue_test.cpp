/*
 * Builds playback queues from hand-made scores and compares the resulting MIDI messages, times and
 * flags with exact expectations. Other tests check the pulse and tick-to-millisecond conversions
 * that the queue times rest on. Score collects notes in any order; its Build sorts them into
 * positions by start time, derives the tie-skip and hand flags for each position, and calls
 * BuildPlaybackQueue. Every queue begins with the three set-up messages in kHead. Notes use status
 * 0x95 for note-on and 0x85 for note-off, and chord starts after the first carry flag 1 so the
 * output control can move the display. Key indices are 21 below the MIDI keys sent, so key 39
 * sounds as 60.
 */
#include "perform/playback_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace scorvia {
namespace {

// Each case gives a tempo, a time signature, a beat unit and a dotted flag, with the
// whole-millisecond pulse GetPulse must return. 6/8, 9/8 and 12/8 at 60 all expect 14, the same as
// a dotted quarter unit in 5/8.
TEST(Playback, PulseTable) {
    struct Case {
        double tempo;
        const char *beats, *beatType, *unit;
        bool dotted;
        std::int32_t pulseMs;
    };
    const Case cases[] = {
        {120, "4", "4", "q", false, 10}, // 10.4
        {100, "4", "4", "q", false, 12}, // 12.5, halves to even
        {120, "1", "1", "q", false, 3},  // a = 4
        {120, "2", "2", "h", false, 5},  // a = 2
        {120, "2", "2", "q", false, 10}, // a = 1
        {120, "2", "2", "e", false, 1250}, {120, "3", "4", "h", false, 5},
        {120, "3", "4", "e", false, 21}, // a = 0.5
        {60, "6", "8", "q", false, 14},  // dotted quarters: 90 quarters a minute
        {60, "9", "8", "e", false, 14},    {60, "12", "8", "e", false, 14},
        {60, "5", "8", "q", true, 14},   // a dotted unit counts dotted quarters too
        {120, "3", "8", "e", false, 10}, // a = 1
        {120, "7", "8", "e", false, 21}, // a = 0.5
        {120, "7", "16", "e", false, 42},  {120, "3", "32", "q", false, 1250},
        {120, "", "", "q", false, 1250},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPulse(c.tempo, c.beats, c.beatType, c.unit, c.dotted), c.pulseMs)
            << c.tempo << " " << c.beats << "/" << c.beatType << " " << c.unit << (c.dotted ? "." : "");
    }
}

// Ms converts score ticks, 48 to a quarter. At 120 a quarter lasts 500 ms, so 4800 ticks (100
// quarters) give exactly 50000. At 90 in 3/4, 16 ticks are a third of 666.7 ms, 222.2, which
// rounds to 222. In 6/8 at 60, 72 ticks, a dotted quarter, last one second.
TEST(Playback, TimesComeFromTheExactTempo) {
    struct Case {
        double tempo;
        const char *beats, *beatType, *unit;
        std::int64_t ticks;
        std::int32_t ms;
    };
    const Case cases[] = {
        {120, "4", "4", "q", 48, 500}, {120, "4", "4", "q", 96, 1000}, {120, "4", "4", "q", 4800, 50000},
        {100, "4", "4", "q", 48, 600}, {60, "6", "8", "q", 72, 1000},  {90, "3", "4", "q", 16, 222},
        {120, "2", "2", "e", 2, 2500}, {120, "2", "2", "h", 96, 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClockForTempo(c.tempo, c.beats, c.beatType, c.unit, false).Ms(c.ticks), c.ms)
            << c.tempo << " " << c.beats << "/" << c.beatType << " " << c.ticks;
    }
    // The metronome ticks every half beat on the same clock: two ticks are one quarter at 120.
    EXPECT_EQ(TickClock::HalfBeatMs(120), 250);
    EXPECT_EQ(TickClock::HalfBeatMs(100), 300);
}

/// A hand-made score: notes given in any order, positions by start time.
struct Score {
    NoteTable notes;
    // positions[p] is the index in notes of the p-th note in start-time order. Build fills it.
    std::vector<std::int32_t> positions;
    // skip is indexed by position. right starts in insertion order from Add, and Build rewrites it
    // in position order.
    std::vector<bool> skip, right;
    // The default table holds one empty record, used by every test that sets no repeats.
    std::vector<RepeatRecord> repeats = std::vector<RepeatRecord>(1);
    bool hasRepeatSigns = false;

    // Builds a note with dynamics 80, on staff 1 for the right hand or staff 2 for the left. It
    // returns the stored record so the caller can set signs and ties on it.
    NoteRecord& Add(std::int32_t start, std::int32_t duration, std::int16_t key, std::int16_t measure = 1,
                    bool rightHand = true) {
        NoteRecord r;
        r.StartTime = start;
        r.Duration = duration;
        r.KeyIndex = key;
        r.MeasureNumber = measure;
        r.Dynamics = 80;
        r.Staff = rightHand ? 1 : 2;
        notes.push_back(r);
        right.push_back(rightHand);
        return notes.back();
    }
    PlaybackQueue Build(PlaybackOptions options = {}) {
        positions.resize(notes.size());
        // positions start as 0 to n-1. The stable sort orders them by start time and keeps
        // insertion order among equal starts, so within a chord the order of the Add calls decides
        // which note comes first.
        std::iota(positions.begin(), positions.end(), 0);
        std::stable_sort(positions.begin(), positions.end(), [&](std::int32_t a, std::int32_t b) {
            return notes[a].StartTime < notes[b].StartTime;
        });
        skip.assign(notes.size(), false);
        std::vector<bool> rightByPosition(notes.size());
        for (std::size_t p = 0; p < positions.size(); ++p) {
            // A tie stop's position is skipped, so a tied note is struck once, from its first
            // part.
            skip[p] = notes[positions[p]].IsTieStop;
            rightByPosition[p] = right[positions[p]];
        }
        right = rightByPosition;
        PlaybackScore s{notes, positions, &skip, &right, repeats, hasRepeatSigns};
        // An unset range end (0) is widened to measure 1000 and ordinal 2^30, which puts the whole
        // score in range.
        if (options.range.RangeEndMeasure == 0) {
            options.range.RangeEndMeasure = 1000;
            options.range.RangeEndOrdinal = 1 << 30;
        }
        return BuildPlaybackQueue(s, options);
    }
};

using Row = std::array<int, 5>; // ms, status, data1, data2, flag

// Messages stay in builder order, not time order, so each expectation lists a note's off right
// after its on.
std::vector<Row> Rows(const PlaybackQueue& q) {
    std::vector<Row> rows;
    for (const PlaybackMessage& m : q.messages) {
        rows.push_back({m.timeMs, m.status, m.data1, m.data2, m.flag});
    }
    return rows;
}

// Every queue opens with these three rows at 0 ms. The third is a program change on channel index
// 5, the same channel the notes use.
const Row kHead[] = {{0, 255, 9, 0, 0}, {0, 255, 3, 0, 0}, {0, 0xC5, 0, 0, 0}};

std::vector<Row> WithHead(std::vector<Row> body) {
    body.insert(body.begin(), std::begin(kHead), std::end(kHead));
    return body;
}

TEST(Playback, StaccatoAccentsAndDynamics) {
    Score s;
    s.Add(0, 48, 39).SignKind = 1;  // staccato quarter: sounds 24 ticks
    s.Add(48, 48, 43).SignKind = 2; // accent: 80 + 20
    NoteRecord& loud = s.Add(96, 25, 46);
    loud.SignKind = 2;
    loud.Dynamics = 110;            // accent capped at 127
    s.Add(121, 3, 48).SignKind = 1; // half of 3 ticks rounds to 2
    // The first note carries flag 0 because it starts the queue; each later chord start carries
    // flag 1. The last note starts at tick 121: 121 × 500 / 48 = 1260.4, so 1260 ms. The end row
    // at 1260 comes after that note's off at 1271, because rows are in builder order.
    EXPECT_EQ(Rows(s.Build()), WithHead({
                                   {0, 0x95, 60, 80, 0},
                                   {250, 0x85, 60, 0, 0},
                                   {500, 0x95, 64, 100, 1},
                                   {1000, 0x85, 64, 0, 0},
                                   {1000, 0x95, 67, 127, 1},
                                   {1260, 0x85, 67, 0, 0},
                                   {1260, 0x95, 69, 80, 1},
                                   {1271, 0x85, 69, 0, 0},
                                   {1260, 255, 0, 0, 1}, // the end moves the display, strikes nothing
                               }));
}

TEST(Playback, TiedNoteSoundsItsWholeLengthOnce) {
    Score s;
    NoteRecord& start = s.Add(0, 96, 39);
    start.TieStartX = 500;
    NoteRecord& middle = s.Add(96, 96, 39, 2);
    middle.IsTieStop = true;
    middle.TieStartX = 100;
    s.Add(192, 48, 39, 3).IsTieStop = true;
    s.Add(96, 48, 27, 2, false); // the other hand goes on while the tie holds
    s.Add(240, 48, 39, 3);       // struck again after the tie
    // The tie runs from tick 0 for 96 + 96 + 48 ticks and sounds as one note from 0 to 2500 ms.
    // The chord at tick 192 (2000 ms) holds only a tie stop, so it has no flag. The left hand's
    // note at 1000 ms and the re-strike at 2500 ms are flagged.
    EXPECT_EQ(Rows(s.Build()), WithHead({
                                   {0, 0x95, 60, 80, 0},
                                   {2500, 0x85, 60, 0, 0},
                                   {1000, 0x95, 48, 80, 1},
                                   {1500, 0x85, 48, 0, 0},
                                   {2500, 0x95, 60, 80, 1},
                                   {3000, 0x85, 60, 0, 0},
                                   {2500, 255, 0, 0, 1},
                               }));
}

TEST(Playback, EveryChordStartCarriesOneFlagWhicheverHandPlays) {
    Score s;
    // Chords whose first position is the right hand's, a rest-only chord, and a right-hand tie
    // continuation at the start of a chord.
    s.Add(0, 48, 39).TieStartX = 10;
    s.Add(0, 96, 15, 1, false);
    s.Add(48, 48, 39).IsTieStop = true;
    s.Add(48, 48, 20, 1, false);
    s.Add(96, 48, 41);
    NoteRecord& rest = s.Add(96, 48, 0, 1, false);
    rest.IsRest = true;
    s.Add(144, 48, 43);
    s.Add(144, 48, 22, 1, false);
    // Chords after the first, then the end of the score. For the right hand alone the chord at 500 ms
    // holds only its tie continuation: nothing starts there.
    const std::pair<PlayHands, std::vector<int>> cases[] = {
        {PlayHands::Both, {500, 1000, 1500, 1500}},
        {PlayHands::Left, {500, 1000, 1500, 1500}},
        {PlayHands::Right, {1000, 1500, 1500}},
    };
    // Each case builds on a copy, because Build rewrites right into position order; the copy keeps
    // s as Add left it.
    for (const auto& [hands, expected] : cases) {
        Score copy = s;
        PlaybackOptions options;
        options.hands = hands;
        const PlaybackQueue q = copy.Build(options);
        std::vector<int> flaggedTimes;
        for (const PlaybackMessage& m : q.messages) {
            if (m.flag) {
                flaggedTimes.push_back(m.timeMs);
            }
            if (m.status == 0x95) {
                // The left hand's keys 15, 20 and 22 sound as 36 to 43, and the right hand's 39,
                // 41 and 43 as 60 to 64. MIDI 48 (39 + 21 - 12) splits them, and every note-on
                // must belong to the chosen hand.
                const bool lowKey = m.data1 < 39 + 21 - 12;
                EXPECT_TRUE(hands == PlayHands::Both || (hands == PlayHands::Left) == lowKey) << int{m.data1};
            }
        }
        EXPECT_EQ(flaggedTimes, expected) << static_cast<int>(hands);
    }
}

// Eight quarters, two to a measure, with keys 39 to 46 in measures 1 to 4. With measures 2 to 3
// chosen, only keys 41 to 44 (MIDI 62 to 65) sound. Times count from the range start, so the first
// note is at 0 ms and unflagged. No end row is queued, because the walk stops at the range's end,
// not the score's.
TEST(Playback, TheWalkStopsWhereTheRangeEnds) {
    Score s;
    for (int i = 0; i < 8; ++i) {
        s.Add(i * 48, 48, static_cast<std::int16_t>(39 + i), static_cast<std::int16_t>(1 + i / 2));
    }
    PlaybackOptions options;
    options.range.RangeStartMeasure = 2;
    options.range.RangeEndMeasure = 3;
    options.range.RangeEndOrdinal = 1 << 30;
    EXPECT_EQ(Rows(s.Build(options)), WithHead({
                                          {0, 0x95, 62, 80, 0},
                                          {500, 0x85, 62, 0, 0},
                                          {500, 0x95, 63, 80, 1},
                                          {1000, 0x85, 63, 0, 0},
                                          {1000, 0x95, 64, 80, 1},
                                          {1500, 0x85, 64, 0, 0},
                                          {1500, 0x95, 65, 80, 1},
                                          {2000, 0x85, 65, 0, 0},
                                      }));
}

/// Keys of the note-ons with their times.
std::vector<std::pair<int, int>> Onsets(const PlaybackQueue& q) {
    std::vector<std::pair<int, int>> out;
    for (const PlaybackMessage& m : q.messages) {
        // Masking off the channel keeps note-ons on any channel.
        if ((m.status & 0xF0) == 0x90) {
            out.push_back({m.timeMs, m.data1});
        }
    }
    return out;
}

TEST(Playback, RepeatsWhateverMeasureTheForwardRepeatIsIn) {
    // Four measures of one half note each (two bars a second at 120 in 2/4).
    auto make = [](std::vector<RepeatRecord> table) {
        Score s;
        for (int m = 1; m <= 4; ++m) {
            s.Add((m - 1) * 96, 96, static_cast<std::int16_t>(39 + m), static_cast<std::int16_t>(m));
        }
        s.repeats = std::move(table);
        s.hasRepeatSigns = true;
        return s;
    };
    RepeatRecord fromStart{1, 2, 2, 3, 0, 96, 192};
    RepeatRecord fromTwo{2, 3, 3, 4, 0, 96, 288};
    RepeatRecord toEnd{3, 4, 4, 5, 0, 96, 384};
    struct Case {
        const char* what;
        std::vector<RepeatRecord> table;
        bool playRepeats;
        std::vector<std::pair<int, int>> onsets;
    };
    // The expected onsets show which measures repeat: measures 1 to 2 with fromStart, 2 to 3 with
    // fromTwo, and 3 to 4 with toEnd. A table without the leading empty record plays the same as
    // one with it, and with playRepeats false the same tables play straight through.
    const Case cases[] = {
        {"forward repeat in the first measure",
         {RepeatRecord{}, fromStart},
         true,
         {{0, 61}, {1000, 62}, {2000, 61}, {3000, 62}, {4000, 63}, {5000, 64}}},
        {"backward repeat only",
         {fromStart},
         true,
         {{0, 61}, {1000, 62}, {2000, 61}, {3000, 62}, {4000, 63}, {5000, 64}}},
        {"forward repeat later on",
         {RepeatRecord{}, fromTwo},
         true,
         {{0, 61}, {1000, 62}, {2000, 63}, {3000, 62}, {4000, 63}, {5000, 64}}},
        {"section ends with the score",
         {RepeatRecord{}, toEnd},
         true,
         {{0, 61}, {1000, 62}, {2000, 63}, {3000, 64}, {4000, 63}, {5000, 64}}},
        {"two sections",
         {RepeatRecord{}, fromStart, toEnd},
         true,
         {{0, 61}, {1000, 62}, {2000, 61}, {3000, 62}, {4000, 63}, {5000, 64}, {6000, 63}, {7000, 64}}},
        {"repeats not played",
         {RepeatRecord{}, fromStart, toEnd},
         false,
         {{0, 61}, {1000, 62}, {2000, 63}, {3000, 64}}},
    };
    for (const Case& c : cases) {
        Score s = make(c.table);
        PlaybackOptions options;
        options.playRepeats = c.playRepeats;
        EXPECT_EQ(Onsets(s.Build(options)), c.onsets) << c.what;
    }
}

TEST(Playback, ScoresTooSmallOrEmptyQueueOnlyTheSetUp) {
    Score empty;
    // An empty score queues only the set-up rows.
    EXPECT_EQ(Rows(empty.Build()), WithHead({}));
    Score rests;
    rests.Add(0, 48, 0).IsRest = true;
    rests.Add(48, 48, 0).IsRest = true;
    const PlaybackQueue q = rests.Build();
    // A score of rests has no first note, so firstNote is -1.
    EXPECT_EQ(q.firstNote, -1);
    for (const PlaybackMessage& m : q.messages) {
        // Masking with 0xE0 catches both 0x8n note-offs and 0x9n note-ons, so no row may be
        // either.
        EXPECT_NE(m.status & 0xE0, 0x80) << "rests sound nothing";
    }
}

} // namespace
} // namespace scorvia
