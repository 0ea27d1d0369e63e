/*
 * Tests the place search that decides where in the score the player has gone after notes that do
 * not fit the current chord. Each case builds a query from the chords ahead, the stray notes with
 * their times, the last credited onset and the pace. It then checks the chord FindPlace settles on
 * and the chord each stray matched. A second test checks the pace estimated from credited onsets
 * and the span of recent time the search looks back over.
 */
#include "perform/place_search.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace scorvia::testing {
namespace {

// Keys fill the slots from the first, and unused slots stay -1. Each note index is tick plus slot,
// so Chord(96, {30, 34, 37}) gives notes 96, 97 and 98, which do not clash with a neighbouring
// chord's notes.
PlaceChord Chord(std::int32_t tick, std::initializer_list<std::int32_t> keys) {
    PlaceChord c;
    c.tick = tick;
    c.keys.fill(-1);
    c.notes.fill(-1);
    int s = 0;
    for (std::int32_t k : keys) {
        c.keys[s] = k;
        c.notes[s] = tick + s;
        ++s;
    }
    return c;
}

// expectedChord is an index into chords, or -1 when no place should be found; expectedStrayChord
// gives, for each stray, the chord index it matched, or -1 for none.
struct Case {
    std::string name;
    std::vector<PlaceChord> chords;
    std::vector<StrayNote> strays;
    int expectedChord;
    std::vector<int> expectedStrayChord; ///< empty: not checked
};

TEST(PlaceSearch, FindsThePlaceOnlyWhenThePlayedNotesSayItClearly) {
    // The current chord is at tick 0, credited at 1000 ms; the pace is 10 ms a tick (a quarter in
    // 480 ms). Keys are key indexes.
    const std::vector<PlaceChord> melody = {Chord(48, {30}),  Chord(72, {32}),  Chord(96, {34}),
                                            Chord(120, {35}), Chord(144, {37}), Chord(168, {39})};
    // Keys 30 and 42 each occur in two chords here, so one key alone cannot name a single chord.
    const std::vector<PlaceChord> twiceAhead = {Chord(48, {30}), Chord(96, {42}), Chord(144, {30}),
                                                Chord(192, {42})};
    const std::vector<Case> cases = {
        {"two notes of one chord ahead",
         {Chord(48, {20}), Chord(96, {30, 34, 37})},
         {{30, 1500}, {37, 1510}},
         1,
         {1, 1}},
        {"two notes in order, one chord between them omitted", melody, {{32, 1300}, {35, 1550}}, 3, {1, 3}},
        {"a wrong note between two agreeing ones",
         melody,
         {{32, 1300}, {50, 1400}, {34, 1500}},
         2,
         {1, -1, 2}},
        {"one stray key, in the window twice", twiceAhead, {{42, 1500}}, -1, {}},
        {"one key unique in the window, long before the player can be there", melody, {{37, 1100}}, -1, {}},
        {"one key unique in the window, when the player can be there", melody, {{37, 2400}}, 4, {4}},
        {"one key unique in the window, much too late", melody, {{37, 9000}}, -1, {}},
        {"the same key twice (a trill, a repeated note) is one note",
         twiceAhead,
         {{42, 1500}, {42, 1600}},
         -1,
         {}},
        {"notes played long ago do not agree with the note just played",
         melody,
         {{32, 1300}, {34, 9500}},
         -1,
         {}},
        {"notes for chords the wrong way round do not agree", melody, {{35, 1100}, {32, 1200}}, -1, {}},
        {"a run of repeated chords is entered at its first chord",
         {Chord(48, {20}), Chord(72, {30, 34}), Chord(96, {30, 34}), Chord(120, {30, 34}), Chord(144, {41})},
         {{34, 1500}, {30, 1505}},
         1,
         {1, 1}},
        {"the note just played fits no chord ahead", melody, {{32, 1300}, {60, 1400}}, -1, {}},
    };
    for (const Case& c : cases) {
        PlaceQuery q;
        q.chords = c.chords;
        q.strays = c.strays;
        q.fromTick = 0;
        // At 10 ms a tick from 1000 ms, the chord at tick 144 is due near 2440 ms, so key 37 at
        // 1100 ms is too early, at 2400 ms fits, and at 9000 ms is too late.
        q.lastCredited = {0, 1000};
        q.msPerTick = 10.0;
        const PlaceFound found = FindPlace(q);
        EXPECT_EQ(found.chord, c.expectedChord) << c.name;
        // An empty expectedStrayChord skips the per-stray check, for cases where only the chord
        // found matters.
        if (!c.expectedStrayChord.empty()) {
            EXPECT_EQ(found.strayChord, c.expectedStrayChord) << c.name;
        }
    }
}

TEST(PlaceSearch, PaceAndRecentSpan) {
    EXPECT_DOUBLE_EQ(PaceMsPerTick(std::vector<CreditedOnset>{}), 500.0 / 48.0);
    // The onsets span 960 ms over 96 ticks, which gives 10 ms a tick.
    EXPECT_DOUBLE_EQ(PaceMsPerTick(std::vector<CreditedOnset>{{0, 1000}, {48, 1300}, {96, 1960}}), 10.0);
    // A repeat that went back, or a clock that did, leaves the moderate default.
    EXPECT_DOUBLE_EQ(PaceMsPerTick(std::vector<CreditedOnset>{{96, 1000}, {48, 2000}}), 500.0 / 48.0);
    const std::vector<PlaceChord> chords = {Chord(48, {30}), Chord(480, {32})};
    PlaceQuery q;
    q.chords = chords;
    q.msPerTick = 10.0;
    EXPECT_EQ(RecentSpanMs(q), (480 + 48) * 10); // to the last chord ahead and a beat more
    q.msPerTick = 1.0;
    EXPECT_EQ(RecentSpanMs(q), 1000); // never under a second
}

} // namespace
} // namespace scorvia::testing
