// The grouping pass gives exactly what a walk over every position and every group member gives.

#include "model/reader_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace scorvia {
namespace {

/// The reference: for each position, scan all positions for its group and apply the rules.
void QuadraticWalk(ScoreTables& t, const std::vector<bool>& accidentalAt) {
    // Reference version of the grouping pass. For each position it rescans all positions for the
    // group sharing its start time and hand flag, in position order. The group is rebuilt for
    // every member, so the tie rules run once per member, and each run sees the orientations set
    // by the previous ones.
    const auto n = static_cast<std::int32_t>(t.PositionNote.size());
    // Start time of the note at position p, since PositionNote maps positions to note indices.
    auto startAt = [&t](std::int32_t p) { return t.Notes[t.PositionNote[p]].StartTime; };
    for (std::int32_t p = 0; p < n; ++p) {
        std::vector<std::int32_t> group;
        std::int32_t running = 0;
        for (std::int32_t q = 0; q < n; ++q) {
            if (startAt(q) != startAt(p) || t.RightHandPosition[q] != t.RightHandPosition[p]) {
                continue;
            }
            group.push_back(t.PositionNote[q]);
            // accidentalAt is indexed by position. The ordinal of a flagged note is its 1-based
            // rank among the flagged members of its group, and an unflagged note keeps its
            // ordinal.
            if (accidentalAt[q]) {
                ++running;
                if (q == p) {
                    t.AccidentalOrdinal[t.PositionNote[p]] = running;
                }
            }
        }
        // An onset is appended only when it differs from the last one; back() requires ChordOnsets
        // to be non-empty on entry.
        if (startAt(p) != t.ChordOnsets.back()) {
            t.ChordOnsets.push_back(startAt(p));
        }
        // Open ties are tied notes (TieStartX >= 0) that have no orientation yet. Exactly one open
        // tie takes its orientation from its stem: up gives "under", down gives "over".
        std::int32_t open = 0;
        std::int32_t lone = -1;
        for (std::int32_t i : group) {
            if (t.Notes[i].TieOrientation.empty() && t.Notes[i].TieStartX >= 0) {
                ++open;
                lone = i;
            }
        }
        if (open == 1) {
            t.Notes[lone].TieOrientation = t.Notes[lone].StemUp ? "under" : "over";
        }
        // From the front, the first open tie gets "under". The scan stops at the first note that
        // already has an orientation, tied or not, and the scan from the back gives "over" in the
        // same way.
        for (std::int32_t i : group) {
            if (!t.Notes[i].TieOrientation.empty()) {
                break;
            }
            if (t.Notes[i].TieStartX >= 0) {
                t.Notes[i].TieOrientation = "under";
                break;
            }
        }
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            if (!t.Notes[*it].TieOrientation.empty()) {
                // Worked example, four tied stems up: the first run sets the outer two to under
                // and over. Later runs find two open ties, but both scans stop at the set ends, so
                // the middle two stay empty. With three tied stems down, the second run finds one
                // open tie and sets it to "over".
                break;
            }
            if (t.Notes[*it].TieStartX >= 0) {
                t.Notes[*it].TieOrientation = "over";
                break;
            }
        }
    }
}

// Random tables are run through both GroupPositions and the quadratic walk, and the accidental
// ordinals, chord onsets and tie orientations must agree exactly.
TEST(Grouping, MatchesTheQuadraticWalkOnRandomTables) {
    std::mt19937 rng(12345);
    const char* orientations[] = {"", "", "", "over", "under"};
    for (int round = 0; round < 400; ++round) {
        ScoreTables t;
        const int n = 1 + static_cast<int>(rng() % 60);
        // Few distinct times and many ties, so that groups are large and crowded.
        const int times = 1 + static_cast<int>(rng() % 6);
        t.Notes.assign(n, NoteRecord{});
        t.AccidentalOrdinal.assign(n, 0);
        std::vector<bool> accidentalAt(n);
        t.RightHandPosition.assign(n, false);
        for (int i = 0; i < n; ++i) {
            NoteRecord& note = t.Notes[i];
            // Start times are multiples of 48. About one in ten is lowered by 48, so negative
            // starts also occur.
            note.StartTime = static_cast<std::int32_t>(rng() % times) * 48 - (rng() % 10 == 0 ? 48 : 0);
            // About a third of the notes are untied (-1); the rest get a tie start x of 0 to 2.
            note.TieStartX = rng() % 3 == 0 ? -1 : static_cast<std::int32_t>(rng() % 3);
            note.StemUp = rng() % 2;
            note.TieOrientation = orientations[rng() % 5];
        }
        t.PositionNote.resize(n);
        for (int i = 0; i < n; ++i) {
            t.PositionNote[i] = i;
        }
        // stable_sort keeps index order among equal start times, as the reader's position order
        // does.
        std::stable_sort(t.PositionNote.begin(), t.PositionNote.end(), [&t](std::int32_t a, std::int32_t b) {
            return t.Notes[a].StartTime < t.Notes[b].StartTime;
        });
        // PositionStart is filled by note index, not by position.
        t.PositionStart.resize(n);
        for (int i = 0; i < n; ++i) {
            t.PositionStart[i] = t.Notes[i].StartTime;
        }
        for (int p = 0; p < n; ++p) {
            t.RightHandPosition[p] = rng() % 2;
            accidentalAt[p] = rng() % 2;
        }
        // The copy gives the reference walk the same input, since both passes change the tables in
        // place.
        ScoreTables reference = t;
        QuadraticWalk(reference, accidentalAt);
        ReaderObserver observer;
        GroupPositions(t, accidentalAt, observer);
        ASSERT_EQ(t.AccidentalOrdinal, reference.AccidentalOrdinal) << "round " << round;
        ASSERT_EQ(t.ChordOnsets, reference.ChordOnsets) << "round " << round;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(t.Notes[i].TieOrientation, reference.Notes[i].TieOrientation)
                << "round " << round << " note " << i;
        }
    }
}

// Three positions must give one ProgressRange call with the last position, 2, and then one step
// per position in order.
TEST(Grouping, ReportsEveryPositionInOrder) {
    struct Recorder : ReaderObserver {
        // -2 marks "never called", so the check below also proves that ProgressRange ran.
        std::int32_t last = -2;
        std::vector<std::int32_t> steps;
        void ProgressRange(std::int32_t l) override { last = l; }
        void ProgressStep(std::int32_t p) override { steps.push_back(p); }
    } recorder;
    ScoreTables t;
    t.Notes.assign(3, NoteRecord{});
    t.Notes[1].StartTime = 48;
    t.PositionNote = {0, 2, 1};
    t.PositionStart = {0, 48, 0};
    t.RightHandPosition = {true, false, true};
    t.AccidentalOrdinal.assign(3, 0);
    GroupPositions(t, {false, false, false}, recorder);
    EXPECT_EQ(recorder.last, 2);
    EXPECT_EQ(recorder.steps, (std::vector<std::int32_t>{0, 1, 2}));
    // Positions 0 and 1 hold notes 0 and 2, both at time 0, and position 2 holds note 1 at 48,
    // which gives the two onsets.
    EXPECT_EQ(t.ChordOnsets, (std::vector<std::int32_t>{0, 48}));
}

} // namespace
} // namespace scorvia
