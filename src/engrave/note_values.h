#pragma once

// The values of the one note being drawn (internal to the engraving library).

#include "engrave/walk_state.h"

#include <cstdint>
#include <string>

namespace scorvia {

struct NoteValues {
    pugi::xml_node element;
    std::int32_t index = 0;  ///< note counter: the record this note writes
    std::int32_t colour = 0; ///< c: black, or light red outside the practice range
    bool rest = false;
    std::string displayStep;
    std::int32_t displayOctave = 0;
    std::string step;
    std::int32_t alter = 0;
    std::int32_t octave = 0;
    std::string type = "whole";
    bool dotted = false;
    std::int32_t voice = 0;
    std::int32_t d = 0;    ///< duration in ticks
    MeasureTime time = 0;  ///< duration in measure time
    MeasureTime start = 0; ///< where the note begins in its measure
    bool grace = false;
    bool small = false;     ///< grace and cue notes are drawn at the small size
    bool slash = false;     ///< the file asks for a grace slash
    std::int32_t G = 0;     ///< grace offset
    std::string accidental; ///< accidental glyph
    bool hasDefaultX = false;
    std::int32_t P = 0;  ///< staff position
    std::int32_t x = 0;  ///< nearest(X * scale + M)
    std::int32_t hx = 0; ///< head x, twips
    std::int32_t hy = 0; ///< head y, twips
    bool hasNext = false;
    bool nextIsChord = false;
    bool stemWithoutY = false; ///< the note has a stem element without default-y
    NoteSigns signs;

    double ScaledX(const WalkState& ws) const { return ws.notes.X * ws.layout.scale + ws.M; }
    /// The staff tests of the drawing. A part without any `staff` element is one staff per part:
    /// its notes count as the staff their origin belongs to.
    std::int32_t Staff(const WalkState& ws) const {
        if (ws.notes.s != 0) {
            return ws.notes.s;
        }
        return ws.notes.Y == ws.Y2 && ws.S > 0 ? 2 : 1;
    }
};

// note_glyphs.cpp
void DrawRest(WalkState& ws, NoteValues& v);
void DrawHead(WalkState& ws, NoteValues& v);
void DrawStem(WalkState& ws, NoteValues& v);
void DrawDot(WalkState& ws, NoteValues& v);
void DrawLedgerLines(WalkState& ws, NoteValues& v);
void DrawAccidental(WalkState& ws, NoteValues& v);

// note_columns.cpp
/// Works out the accidental columns of the chord that begins with this note.
void PlanChordAccidentals(WalkState& ws, const NoteValues& v);
/// The column of a note's accidental in the chord planned last (0 next to the heads).
std::int32_t AccidentalColumn(const WalkState& ws, pugi::xml_node note);
/// How far right (tenths) a note moves because another voice holds the same pitch at the same
/// place with a head that looks different; partnerFollows says that such a note comes later
/// (this note keeps its place and its dot makes room).
double UnisonShift(const WalkState& ws, const NoteValues& v, bool* partnerFollows);

} // namespace scorvia
