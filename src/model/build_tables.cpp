#include "model/reader_state.h"
#include "model/xml_text.h"

#include <algorithm>
#include <numeric>

namespace scorvia {
namespace {

void FillRecord(const NoteEntry& e, NoteRecord& n) {
    n.StartTime = e.StartTime;
    n.Duration = e.Duration;
    n.KeyIndex = e.KeyIndex;
    n.MeasureNumber = e.MeasureNumber;
    n.Dynamics = e.Dynamics;
    n.HasInvertedMordent = e.InvertedMordent;
    n.ReplacedByOrnament = e.OpenString;
    n.IsRest = e.Rest;
    n.IsChordMember = e.Chord;
    n.IsGrace = e.Grace;
    n.IsInserted = e.Inserted;
    n.IsTieStop = e.TieStop;
    n.Voice = e.Voice;
    n.Staff = e.Staff;
    n.TieStartX = e.TieStartX;
    n.TieStopX = e.TieStopX;
    n.TieOrientation = e.Orientation;
    n.StemUp = e.StemText == "up";
}

bool OpenTie(const NoteRecord& n) {
    return n.TieOrientation.empty() && n.TieStartX >= 0;
}

/// One visit of a group (notes with the same start time on the same hand, in position order) by
/// the orientation rule: a lone open tie follows its stem; otherwise the first open tie goes under
/// and the last over, each search stopping at a tie that already has an orientation.
/// Returns whether anything changed.
bool OrientGroupTies(NoteTable& notes, const std::vector<std::int32_t>& group) {
    bool changed = false;
    std::int32_t open = 0;
    std::int32_t lone = -1;
    for (std::int32_t i : group) {
        if (OpenTie(notes[i])) {
            ++open;
            lone = i;
        }
    }
    if (open == 1) {
        notes[lone].TieOrientation = notes[lone].StemUp ? "under" : "over";
        changed = true;
    }
    for (std::int32_t i : group) {
        if (!notes[i].TieOrientation.empty()) {
            break;
        }
        if (notes[i].TieStartX >= 0) {
            notes[i].TieOrientation = "under";
            changed = true;
            break;
        }
    }
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        if (!notes[*it].TieOrientation.empty()) {
            break;
        }
        if (notes[*it].TieStartX >= 0) {
            notes[*it].TieOrientation = "over";
            changed = true;
            break;
        }
    }
    return changed;
}

/// Accidental ranks and tie orientations of one group. The rule is applied once per member, as a
/// walk over every position would; a visit that changes nothing is a fixed point, and after the
/// first visit only a lone open tie can still change, so at most three visits do any work.
void ProcessGroup(ScoreTables& t, const std::vector<bool>& accidentalAt,
                  const std::vector<std::int32_t>& positions, std::vector<std::int32_t>& members) {
    members.clear();
    std::int32_t rank = 0;
    for (std::int32_t p : positions) {
        std::int32_t note = t.PositionNote[p];
        members.push_back(note);
        if (accidentalAt[p]) {
            t.AccidentalOrdinal[note] = ++rank;
        }
    }
    for (std::size_t visit = 0; visit < members.size(); ++visit) {
        if (!OrientGroupTies(t.Notes, members)) {
            break;
        }
    }
}

} // namespace

void GroupPositions(ScoreTables& t, const std::vector<bool>& accidentalAt, ReaderObserver& observer) {
    const auto n = static_cast<std::int32_t>(t.PositionNote.size());
    observer.ProgressRange(n - 1);
    std::vector<std::int32_t> upper;
    std::vector<std::int32_t> lower;
    std::vector<std::int32_t> members;
    for (std::int32_t first = 0; first < n;) {
        const std::int32_t time = t.PositionStart[t.PositionNote[first]];
        std::int32_t end = first;
        upper.clear();
        lower.clear();
        while (end < n && t.PositionStart[t.PositionNote[end]] == time) {
            (t.RightHandPosition[end] ? upper : lower).push_back(end);
            ++end;
        }
        ProcessGroup(t, accidentalAt, upper, members);
        ProcessGroup(t, accidentalAt, lower, members);
        if (time != t.ChordOnsets.back()) {
            t.ChordOnsets.push_back(time);
        }
        for (std::int32_t p = first; p < end; ++p) {
            observer.ProgressStep(p);
        }
        first = end;
    }
}

void BuildTables(ReaderState& st, PracticeRange& range, ReaderObserver& observer) {
    ScoreTables& t = st.tables;
    const auto n = static_cast<std::int32_t>(st.events.size());
    t.NoteCount = n;
    // An empty score leaves the start state: one empty record, no positions.
    t.Notes.assign(n > 0 ? n : 1, NoteRecord{});
    t.PositionStart.assign(n, 0);
    t.PositionNote.assign(n, 0);
    t.PositionSystemTop.assign(n, 0);
    t.SkipPosition.assign(n, false);
    t.RightHandPosition.assign(n, false);
    t.AccidentalOrdinal.assign(n, 0);

    for (std::int32_t i = 0; i < n; ++i) {
        const NoteEntry& e = st.events[i];
        t.PositionStart[i] = e.StartTime;
        t.PositionSystemTop[i] = e.SystemTop;
        FillRecord(e, t.Notes[i]);
        if (e.StartTime > range.RangeEndOrdinal) {
            range.RangeEndOrdinal = e.StartTime;
            range.ScoreLastOrdinal = e.StartTime;
        }
    }

    // Time order; equal start times keep note-index order.
    std::iota(t.PositionNote.begin(), t.PositionNote.end(), 0);
    std::stable_sort(t.PositionNote.begin(), t.PositionNote.end(), [&st](std::int32_t a, std::int32_t b) {
        return st.events[a].StartTime < st.events[b].StartTime;
    });
    std::vector<bool> accidentalAt(n, false);
    for (std::int32_t p = 0; p < n; ++p) {
        const NoteEntry& e = st.events[t.PositionNote[p]];
        t.SkipPosition[p] = e.TieStop;
        t.RightHandPosition[p] = e.UpperStaff;
        accidentalAt[p] = e.Accidental;
    }

    GroupPositions(t, accidentalAt, observer);

    t.InsertBackup = t.Inserts;
    t.FirstMeasureLength = st.FirstMeasureLength;
    std::int64_t height = (std::int64_t{st.LayoutBottom} + 200) * st.settings.TwipsPerPixel;
    if (auto h = Add32(height, 0)) {
        t.ScoreHeightTwips = *h;
    }
}

} // namespace scorvia
