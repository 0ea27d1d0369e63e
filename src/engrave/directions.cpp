// Directions: what the notes depend on (the staff number, octave shifts, the dynamics value, the
// ornament realizations that take note indexes) and the score's tempo. Words, dynamics signs,
// wedges, metronome marks and octave brackets are not drawn yet.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/xml_text.h"
#include "state/form1.h"

namespace scorvia {

namespace {

std::int32_t DirectionStaff(pugi::xml_node direction) {
    return nearest(ChildValue(direction, "staff"));
}

// An "XML ..." words names an ornament realization whose notes the reader placed in the note
// table here: skip their indexes and tell each which score note carries the ornament. The reader
// made one insert record per reference, in score order, so each reference owns the next record;
// a name used twice has two records and must not skip both at each reference.
void SkipInsertedNotes(WalkState& ws, const std::string& text) {
    const InsertTable& inserts = ws.form.score.Inserts;
    if (ws.nextInsert >= inserts.size() || inserts[ws.nextInsert].InsertKey != text) {
        return; // the reader found no realization for this reference
    }
    const InsertRecord& r = inserts[ws.nextInsert++];
    ws.noteCounter += r.InsertNoteCount;
    NoteTable& notes = ws.form.score.Notes;
    for (std::int32_t i = ws.noteCounter - r.InsertNoteCount; i < ws.noteCounter; ++i) {
        if (i >= 0 && static_cast<std::size_t>(i) < notes.size()) {
            notes[static_cast<std::size_t>(i)].OrnamentOwner = ws.noteCounter;
        }
    }
}

void ReadOctaveShift(WalkState& ws, pugi::xml_node shift, pugi::xml_node direction) {
    const std::int32_t staff = DirectionStaff(direction);
    if (staff < 0 || staff > 3) {
        return;
    }
    const auto i = static_cast<std::size_t>(staff);
    const std::string type = shift.attribute("type").value();
    // The size defaults to 8 as MusicXML says; "up" (an 8vb) shows the notes above their pitch.
    const std::int32_t size = shift.attribute("size") ? nearest(ValueOf(shift.attribute("size"))) : 8;
    ws.octaveSteps[i] = type == "up" ? -(size - 1) : size - 1;
    ws.octaveType[i] = type;
    if (type == "stop") {
        ws.octaveSteps[i] = 0;
    }
}

void ReadSound(WalkState& ws, pugi::xml_node sound) {
    if (pugi::xml_attribute tempo = sound.attribute("tempo")) {
        ws.form.engraving.ScoreTempo = toInt16(nearest(ValueOf(tempo)), ws.form.engraving.ScoreTempo);
    }
    if (pugi::xml_attribute dynamics = sound.attribute("dynamics")) {
        ws.dynamicsValue = toInt16(nearest(ValueOf(dynamics)), static_cast<std::int16_t>(ws.dynamicsValue));
    }
}

} // namespace

void DrawDirection(WalkState& ws, pugi::xml_node direction) {
    for (pugi::xml_node child : direction.children()) {
        const std::string_view name = BaseName(child);
        if (name == "direction-type") {
            for (pugi::xml_node c : child.children()) {
                const std::string_view kind = BaseName(c);
                if (kind == "words") {
                    // Compared as the reader keys its records: without surrounding white space.
                    const std::string text(TextOf(c));
                    if (text.rfind("XML", 0) == 0) {
                        SkipInsertedNotes(ws, text);
                    }
                } else if (kind == "octave-shift") {
                    ReadOctaveShift(ws, c, direction);
                }
            }
        } else if (name == "sound") {
            ReadSound(ws, child);
        } else if (name == "staff") {
            ws.notes.s = nearest(ValueOf(child));
        }
    }
}

void ContinueOctaveShifts(WalkState&) {}

void ResetKeys(Form1& form) {
    for (PianoKey& key : form.piano.key) {
        key.enabled = true;
        if (key.backColour == 0x808080) {
            key.backColour = 0x000000;
        } else if (key.backColour == 0xC0C0C0) {
            key.backColour = 0xFFFFFF;
        }
    }
}

} // namespace scorvia
