#pragma once

#include "model/note_record.h"

#include <cstdint>
#include <vector>

namespace scorvia {

/// The loaded score as every subsystem shares it: the note table and the tables the reader derives
/// from it. Rebuilt at every load; owned by the main window state.
struct ScoreTables {
    NoteTable Notes = NoteTable(1);       ///< NoteTable; one empty record before any load
    InsertTable Inserts = InsertTable(1); ///< InsertTable; never empty
    InsertTable InsertBackup = InsertTable(1);

    /// PositionTable rows: [0] by note index the start time, [1] by position the note index,
    /// [2] by note index the top y of the note's system.
    std::vector<std::int32_t> PositionStart;     // row 0
    std::vector<std::int32_t> PositionNote;      // row 1
    std::vector<std::int32_t> PositionSystemTop; // row 2

    std::vector<bool> SkipPosition;      ///< by position: the note continues a tie
    std::vector<bool> RightHandPosition; ///< by position: the note is on staff 1
    std::vector<std::int32_t>
        AccidentalOrdinal; ///< by note index: rank among the group's accidentals, 0 for none
    std::vector<std::int32_t> ChordOnsets = {0};
    std::int32_t FirstMeasureLength = 0;
    std::int32_t ScoreHeightTwips = 0;
    std::int16_t UnitsPerDivision = 0; ///< global copy of the last value the reader read

    /// Number of notes N. A score without notes leaves the start state: Notes holds one empty
    /// record, the position tables are empty and ChordOnsets is {0}.
    std::int32_t NoteCount = 0;
    /// LastPosition: N - 1.
    std::int32_t LastPosition() const { return NoteCount - 1; }
};

} // namespace scorvia
