// The practice range colouring of notes, and the measures of the score an engraving of the whole
// score finds for the range.

#include "engrave/walk_state.h"
#include "model/nearest.h"
#include "state/colours.h"

namespace scorvia {

using namespace colours;

std::int32_t RangeColour(WalkState& ws) {
    if (ws.wholeScore) {
        return kBlack;
    }
    const PracticeRange& r = ws.range;
    const std::int32_t m = ws.measureNumber;
    bool outside = (m < r.RangeStartMeasure && r.RangeStartOrdinal >= 0) ||
                   (m > r.RangeEndMeasure && r.ScoreLastOrdinal >= r.RangeEndOrdinal);
    if (const NoteRecord* n = ws.Note(ws.noteCounter)) {
        outside = outside || n->StartTime < r.RangeStartOrdinal || n->StartTime > r.RangeEndOrdinal;
    }
    return outside ? kLightRed : kBlack;
}

void WriteMeasureFields(WalkState& ws) {
    if (!ws.wholeScore) {
        return;
    }
    PracticeRange& r = ws.range;
    if (r.RangeEndMeasure < ws.measureNumber) {
        r.RangeEndMeasure = toInt16(ws.measureNumber, r.RangeEndMeasure);
    }
    if (ws.measureNumber == 0) {
        r.RangeStartMeasure = 0;
        r.FirstMeasureNumber = 0;
    }
}

} // namespace scorvia
