// The practice range colouring of notes and the chord at the play position: while it draws, the
// engraving finds the notes of the chord at CurrentPosition and sets them up as the expected keys.

#include "engrave/colours.h"
#include "engrave/walk_state.h"
#include "model/nearest.h"
#include "model/pitch.h"
#include "state/form1.h"

namespace scorvia {

using namespace colours;

namespace {

// Finds the record of the note about to be drawn from ws.noteCounter, and returns null when the
// counter is negative or past the table, so the start-time test is skipped.
NoteRecord* CurrentNote(WalkState& ws) {
    NoteTable& notes = ws.form.score.Notes;
    const std::int32_t n = ws.noteCounter;
    return n >= 0 && static_cast<std::size_t>(n) < notes.size() ? &notes[static_cast<std::size_t>(n)]
                                                                : nullptr;
}

} // namespace

std::int32_t RangeColour(WalkState& ws) {
    if (ws.wholeScore) {
        return kBlack;
    }
    const PracticeRange& r = ws.form.score.range;
    const std::int32_t m = ws.measureNumber;
    // In whole-score mode every note is black. Otherwise a note is outside when its measure lies
    // before the range start (only when RangeStartOrdinal is not negative) or after the range end
    // (only when ScoreLastOrdinal reaches RangeEndOrdinal).
    bool outside = (m < r.RangeStartMeasure && r.RangeStartOrdinal >= 0) ||
                   (m > r.RangeEndMeasure && r.ScoreLastOrdinal >= r.RangeEndOrdinal);
    // A note whose StartTime lies outside the two ordinals is coloured as well, even inside the
    // measure range.
    if (const NoteRecord* n = CurrentNote(ws)) {
        outside = outside || n->StartTime < r.RangeStartOrdinal || n->StartTime > r.RangeEndOrdinal;
    }
    return outside ? kLightRed : kBlack;
}

void WriteMeasureFields(WalkState& ws) {
    if (!ws.wholeScore) {
        return;
    }
    PracticeRange& r = ws.form.score.range;
    // Acts only in whole-score mode: it raises RangeEndMeasure to the highest measure drawn so
    // far, and a measure numbered 0 sets the start and first measure to 0.
    if (r.RangeEndMeasure < ws.measureNumber) {
        r.RangeEndMeasure = toInt16(ws.measureNumber, r.RangeEndMeasure);
    }
    if (ws.measureNumber == 0) {
        r.RangeStartMeasure = 0;
        r.FirstMeasureNumber = 0;
    }
}

void CollectPlayPosition(WalkState& ws, std::int32_t staffPosition, std::int32_t alter, std::int32_t colour) {
    Form1& form = ws.form;
    RunTables& run = form.run;
    const ScoreTables& score = form.score;
    const std::int32_t n = ws.noteCounter;
    const std::int32_t positions = static_cast<std::int32_t>(score.PositionNote.size());
    const std::int32_t cp = run.CurrentPosition;
    // Without a valid play position the note only takes its colour, and no key is collected.
    if (cp < 0 || cp >= positions) {
        RecordForeColour(ws.view, colour);
        return;
    }
    const std::int32_t clef = ws.notes.clefOffset;
    const bool atPlay = score.PositionNote[static_cast<std::size_t>(cp)] == n;
    const bool skip = static_cast<std::size_t>(cp) < score.SkipPosition.size() &&
                      score.SkipPosition[static_cast<std::size_t>(cp)];
    // A note at the play position that is marked skipped records no colour and adds no key.
    if (atPlay && !skip) {
        RecordForeColour(ws.view, colour);
        if (n >= 0 && static_cast<std::size_t>(n) < score.PositionStart.size()) {
            ws.chordStartTime = score.PositionStart[static_cast<std::size_t>(n)];
        }
        // The written key: an octave-shift passage expects the key of the position shown.
        const std::int32_t e = GetExactPitch(staffPosition - clef, alter);
        const std::int32_t slots = run.SlotCount;
        bool present = false;
        // Searches slots 0 through SlotCount, so a key already held by an earlier note of the
        // chord is stored once; a new key goes into slot SlotCount together with the note index.
        for (std::int32_t i = 0; i <= slots && i < kChordSlots; ++i) {
            present = present || run.ExpectedNotes[static_cast<std::size_t>(i)][0] == e;
        }
        if (!present && slots >= 0 && slots < kChordSlots) {
            run.ExpectedNotes[static_cast<std::size_t>(slots)] = {e, n};
            run.SavedKeys[static_cast<std::size_t>(slots)] = e;
        }
    } else if (!atPlay) {
        RecordForeColour(ws.view, colour);
    }
    // The next note by index at the same start time joins the chord.
    if (n >= 0 && n < positions - 1 && static_cast<std::size_t>(n) + 1 < score.PositionStart.size() &&
        score.PositionStart[static_cast<std::size_t>(n) + 1] == ws.chordStartTime) {
        // For example, notes 5, 6 and 7 start at 480 and SlotCount is 0. Drawing note 5 stores
        // slot 0 and advances both counters, so note 6 is tested against the next position and, if
        // it is there, fills slot 1.
        run.CurrentPosition += 1;
        run.SlotCount += 1;
    }
}

} // namespace scorvia
