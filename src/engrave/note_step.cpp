// One `note` element: its children, its staff position, the chord test that decides which note
// of a chord carries the stem and the flag, its voice time, and its record in the note table.

#include "engrave/note_values.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/pitch.h"
#include "state/colours.h"

#include <algorithm>

namespace scorvia {

using namespace colours;

namespace {

std::int32_t Voice(std::int32_t v) {
    return v >= 0 && v < kVoices ? v : -1;
}

void ReadStaff(WalkState& ws, pugi::xml_node staff) {
    NoteState& n = ws.notes;
    n.s = OwnStaff(ws, nearest(ValueOf(staff)));
    n.Y = n.s == 1 ? ws.Y1 : ws.Y2;
}

std::int32_t OctaveSteps(const WalkState& ws) {
    const std::int32_t s = ws.notes.s;
    return s >= 0 && s <= 3 ? ws.octaveSteps[static_cast<std::size_t>(s)] : 0;
}

std::int32_t PositionOf(const WalkState& ws, const NoteValues& v) {
    if (v.rest) {
        return GetStaffStep(v.displayStep, v.displayOctave) + ws.notes.clefOffset;
    }
    return GetStaffStep(v.step, v.octave) + ws.notes.clefOffset - OctaveSteps(ws);
}

void ReadNotations(WalkState& ws, NoteValues& v, pugi::xml_node notations) {
    // pitch, staff and voice come before notations in a note, so the position is known here
    for (pugi::xml_node c : notations.children()) {
        const std::string_view name = BaseName(c);
        if (name == "tied" || name == "slur" || name == "tuplet" || name == "ornaments" ||
            name == "articulations" || name == "technical") {
            Log(ws, name);
        }
        if (name == "tied") {
            ReadTie(ws, c, v.index);
        } else if (name == "slur") {
            ReadSlur(ws, v.element, c, PositionOf(ws, v));
        } else if (name == "tuplet") {
            ReadTuplet(ws, c, PositionOf(ws, v), !v.rest);
        } else {
            ReadNoteSign(ws, v.signs, c, v.element);
        }
    }
}

// The clef in force on the note's staff where the note stands in the measure. A part without
// staff elements takes the clef of the staff its notes are drawn on. Worked out again before the
// notations, whose slurs and tuplets need the note's place on this staff.
void UpdateClefOffset(WalkState& ws, bool staffRead, MeasureTime start) {
    NoteState& n = ws.notes;
    if (staffRead || n.s != 0) {
        n.clefOffset = ClefOffsetAt(ws, n.s, start);
    } else {
        n.clefOffset = ClefOffsetAt(ws, n.Y == ws.Y2 && ws.S > 0 ? 2 : 1, start);
    }
}

void StandardStem(WalkState& ws, const NoteValues& v);

void ReadChildren(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    bool staffRead = false;
    bool placed = false;
    for (pugi::xml_node c : v.element.children()) {
        const std::string_view name = BaseName(c);
        if (!placed && (name == "beam" || name == "notations")) {
            // Beams, slurs and tuplets need the note's place on its staff and its stem length:
            // pitch, stem and staff come before them in a note.
            placed = true;
            const SignState& sg = ws.signs;
            UpdateClefOffset(ws, staffRead, v.element.child("chord") ? sg.lastNoteStart : sg.cursor);
            v.P = PositionOf(ws, v);
            SelectBeams(ws, v.element);
            StandardStem(ws, v);
        }
        if (name == "accidental" || name == "staff" || name == "duration" || name == "pitch" ||
            name == "stem" || name == "rest" || name == "beam" || name == "time-modification") {
            Log(ws, name);
        }
        if (name == "accidental") {
            v.accidental = AccidentalGlyph(c.child_value());
        } else if (name == "chord") {
            n.chordMember = true;
        } else if (name == "grace") {
            v.grace = true;
            v.small = true;
            v.slash = std::string_view(c.attribute("slash").value()) == "yes";
        } else if (name == "cue") {
            v.small = true;
        } else if (name == "staff") {
            ReadStaff(ws, c);
            staffRead = true;
        } else if (name == "duration") {
            v.d = toInt16(nearest(ValueOf(c) * ws.unitsPerDivision), 0);
            v.time = TimeOf(ValueOf(c), ws.timePerDivision);
        } else if (name == "pitch") {
            v.step = ChildText(c, "step");
            v.alter = nearest(ChildValue(c, "alter"));
            v.octave = nearest(ChildValue(c, "octave"));
        } else if (name == "type") {
            v.type = c.child_value();
            v.small = v.small || std::string_view(c.attribute("size").value()) == "cue";
        } else if (name == "stem") {
            n.stemText = c.child_value();
            if (pugi::xml_attribute dy = c.attribute("default-y")) {
                n.V = ValueOf(dy) * ws.layout.scale;
                n.stemYSeen = true;
            } else {
                v.stemWithoutY = true;
            }
        } else if (name == "dot") {
            v.dotted = true;
        } else if (name == "voice") {
            v.voice = n.voice = nearest(ValueOf(c));
        } else if (name == "time-modification") {
            n.actualNotes = nearest(ChildValue(c, "actual-notes"));
            n.normalNotes = nearest(ChildValue(c, "normal-notes"));
        } else if (name == "beam") {
            ReadBeam(ws, c);
            n.beamed = true;
            n.beamedCarry = true;
        } else if (name == "rest") {
            v.rest = true;
            v.displayStep = ChildText(c, "display-step");
            v.displayOctave = nearest(ChildValue(c, "display-octave"));
        } else if (name == "notations") {
            ReadNotations(ws, v, c);
        }
    }
    if (!placed) {
        SelectBeams(ws, v.element);
    }
    SignState& sg = ws.signs;
    const bool chord = static_cast<bool>(v.element.child("chord"));
    v.start = chord ? sg.lastNoteStart : sg.cursor;
    if (!chord) {
        sg.lastNoteStart = sg.cursor;
        sg.cursor = AddTime(sg.cursor, v.time);
    }
    UpdateClefOffset(ws, staffRead, sg.lastNoteStart);
}

// A score that gives no stem heights at all (some programs write none) gets stems of three and a
// half spaces from the head, instead of every stem ending on the top line of its staff.
void StandardStem(WalkState& ws, const NoteValues& v) {
    NoteState& n = ws.notes;
    if (!v.stemWithoutY || n.stemYSeen || v.rest) {
        return;
    }
    if (v.element.child("chord")) {
        return; // a chord's notes share the stem height of its first note
    }
    if (BeamedStemValue(ws, v.element, n.V)) {
        return; // a beamed note's stem ends on its group's beam
    }
    // The stem runs from the chord's outermost head on its side: the highest for an up stem.
    const bool up = n.stemText == "up";
    std::int32_t extreme = v.P;
    for (pugi::xml_node e = NextElement(v.element); e && e.child("chord"); e = NextElement(e)) {
        pugi::xml_node pitch = e.child("pitch");
        if (!pitch) {
            continue;
        }
        NoteValues member;
        member.step = ChildText(pitch, "step");
        member.octave = nearest(ChildValue(pitch, "octave"));
        const std::int32_t p = PositionOf(ws, member);
        extreme = up ? std::max(extreme, p) : std::min(extreme, p);
    }
    const double length = v.grace ? 28 : 35;
    const double top = v.Staff(ws) == 2 && ws.S > 0 ? 99 : 39; // stem end = Y + top - V
    const double centre = 90 - 5.0 * extreme;                  // head centre = Y + centre
    if (up) {
        n.V = top - (centre - length);
    } else if (n.stemText == "down") {
        n.V = top - (centre + length);
    }
}

void StaffPosition(WalkState& ws, NoteValues& v) {
    v.P = PositionOf(ws, v);
    StandardStem(ws, v);
    if (!v.rest) {
        UpdateTupletHeight(ws, v.P);
        AddSlurPoints(ws, v.voice, v.P);
    }
    Log(ws, "nExactPitch DrawMusic");
    if (!v.rest) {
        DrawTieStep(ws, v.index, v.P); // a rest has no record of its own
    }
    Log(ws, "After Draw Ties DrawMusic");
}

// Which note of a chord draws the stem and which the flag.
void ChordTest(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    Log(ws, "Set objNote = objSub.nextSibling DrawMusic");
    const pugi::xml_node next = NextElement(v.element);
    Log(ws, "After Set objNote = objSub.nextSibling DrawMusic");
    Log(ws, "Chord Test DrawMusic");
    v.hasNext = static_cast<bool>(next);
    v.nextIsChord = next && next.child("chord");
    std::int32_t xn = 0;
    if (next && FirstElement(next) && next.attribute("default-x")) {
        xn = nearest(ValueOf(next.attribute("default-x")) * ws.layout.scale + ws.M);
    }
    const bool up = n.stemText == "up";
    const bool down = n.stemText == "down";
    if (down && v.nextIsChord && !n.chordMember) {
        n.chordMember = true;
        n.chordRefX = xn;
    }
    if (v.nextIsChord && xn > v.x) {
        if (v.dotted) {
            n.dotShift = 8;
        }
        if (next.child("accidental")) {
            n.accidentalShift = xn - v.x;
        }
    }
    if (xn == v.x) {
        n.chordContinuing = true;
        n.carriesFlag = down && n.firstAtX && !n.beamedCarry;
        if (n.carriesFlag) {
            n.firstAtX = false;
        }
    } else {
        n.carriesFlag = (up && !n.chordMember) || (!n.chordContinuing && !n.chordMember) ||
                        (v.hasNext && up && !n.beamedCarry && !v.nextIsChord) ||
                        (!v.hasNext && up && !n.beamedCarry);
        n.chordContinuing = false;
        n.firstAtX = true;
    }
    // A down-stem chord whose heads stand on both sides of the stem (a second) has no two notes at
    // one x: its last note, which draws the stem, draws the flag no earlier note drew.
    const bool member = static_cast<bool>(v.element.child("chord"));
    if (down && member && !v.nextIsChord && !n.chordFlagged) {
        n.carriesFlag = true;
    }
    n.chordFlagged = (member && n.chordFlagged) || n.carriesFlag;
    Log(ws, "After Chord Test DrawMusic");
}

void HeadX(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    if (v.hasDefaultX) {
        v.hx = nearest(v.ScaledX(ws) * 15);
    } else if (v.x != 0) {
        v.hx = v.x * 15;
    } else {
        v.hx = (ws.L + ws.signs.keyWidth + 97) * 15;
    }
    if (!n.chordMember && v.hasDefaultX) {
        n.chordRefX = v.x;
    }
}

void AddVoiceTime(WalkState& ws, const NoteValues& v) {
    if (!v.rest && ws.notes.chordMember) {
        return;
    }
    if (const std::int32_t voice = Voice(v.voice); voice >= 0) {
        ws.voiceTime[static_cast<std::size_t>(voice)] += v.d;
        ws.measureVoiceTime[static_cast<std::size_t>(voice)] += v.d;
    }
}

void WriteNoteData(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    v.hy = (n.Y + v.G - 5 * v.P + 38) * 15;
    NotePicture* r = ws.Picture(v.index);
    if (r == nullptr) {
        return;
    }
    r->drawn = true;
    r->HeadY = v.hy;
    r->HeadX = v.hx;
    r->TypeName = v.type;
    r->SystemTop = ws.T;
    r->IsGrace = v.grace;
    r->Dynamics = static_cast<std::int16_t>(ws.dynamicsValue);
    const DeviceMapping& map = ws.options.mapping;
    r->HitLeft = map.LogicalToDeviceX(nearest(r->HeadX / 15.0));
    r->HitTop = map.LogicalToDeviceY(nearest(r->HeadY / 15.0 + 48));
    r->HitRight = r->HitLeft + 10;
    r->HitBottom = r->HitTop + 10;
    r->Step = v.step;
    r->Alter = static_cast<std::int16_t>(v.alter);
    Log(ws, "Note Data DrawMusic");
    WriteMeasureFields(ws);
}

} // namespace

void DrawNote(WalkState& ws, pugi::xml_node note) {
    NoteState& n = ws.notes;
    NoteValues v;
    v.element = note;
    v.index = ws.noteCounter;
    if (ws.options.trace) {
        Log(ws, "Note: " + std::to_string(ws.noteCounter));
    }
    v.voice = n.voice; // a note without voice stays in the voice before it
    // 1. note start
    v.colour = RangeColour(ws);
    if (pugi::xml_attribute dx = note.attribute("default-x")) {
        n.X = nearest(ValueOf(dx));
        v.hasDefaultX = true;
    }
    if (std::string_view(note.attribute("print-object").value()) == "no") {
        // Neither read nor drawn nor counted; it still takes its time in the measure.
        Log(ws, "End Note Parsing DrawMusic");
        if (!note.child("chord")) {
            ws.signs.cursor =
                AddTime(ws.signs.cursor, TimeOf(ChildValue(note, "duration"), ws.timePerDivision));
        }
        return;
    }
    if (!n.chordMember && !n.beamed) {
        n.beamedCarry = false;
    }
    n.chordMember = false;
    for (BeamState& b : ws.beamStates) {
        b.beginsHere = false;
    }
    if (!n.chordContinuing) {
        n.beamed = false;
        ClearBeamCompletion(ws);
    }
    // 2, 3. children and staff position
    Log(ws, "Process Note Data objSubChild DrawMusic");
    ReadChildren(ws, v);
    Log(ws, "End Process Note Data objSubChild DrawMusic");
    StaffPosition(ws, v);
    if (v.colour == kBlack) {
        v.colour = FileColour(note, kBlack);
    }
    if (!note.child("chord")) {
        PlanChordAccidentals(ws, v);
        bool partnerFollows = false;
        n.X += nearest(UnisonShift(ws, v, &partnerFollows));
        if (partnerFollows && v.dotted) {
            n.dotShift = 12; // the dot goes beyond the other voice's head
        }
    }
    // 4, 5. chord test
    if (!n.chordMember) {
        n.accidentalShift = 0;
    }
    v.x = nearest(v.ScaledX(ws));
    ChordTest(ws, v);
    // 6, 7. head x; a down-stem chord's last note draws its stem
    HeadX(ws, v);
    if (n.chordMember && n.stemText == "down" && (!v.hasNext || !v.nextIsChord)) {
        n.chordMember = false;
    }
    // 8, 9. voice time
    AddVoiceTime(ws, v);
    n.ledgerExtra = 0;
    if (v.rest) {
        Log(ws, "isRest And isPrintNote DrawMusic");
        DrawRest(ws, v);
    } else {
        // 11. size and grace slash
        if (v.small) {
            // Grace and cue notes at the small size; a grace note is slashed only when the file
            // says so, once per chord.
            RecordFontSize(ws.view, 24);
            v.G = 12;
            const double gx = v.ScaledX(ws);
            const double gy = n.Y + v.G - 5 * v.P + 39;
            if (v.slash && !note.child("chord")) {
                RecordLine(ws.view, gx * 15, (gy + 30) * 15, (gx + 25) * 15, (gy + 20) * 15, v.colour);
            }
            v.hx = nearest((gx + 2) * 15);
        } else {
            RecordFontSize(ws.view, 30);
        }
        // 12, 13. colour, the key the written position shows (the chord at the play position
        // expects it, also in an octave-shift passage), note data
        RecordForeColour(ws.view, v.colour);
        if (NotePicture* p = ws.Picture(v.index)) {
            p->WrittenKey = GetExactPitch(v.P - n.clefOffset, v.alter);
        }
        WriteNoteData(ws, v);
        // 14..16. head, stem, beams
        Log(ws, "Print Note DrawMusic");
        DrawHead(ws, v);
        Log(ws, "Print Stem DrawMusic");
        DrawStem(ws, v);
        DrawBeams(ws, v.colour, v.grace);
    }
    // 17..21. fill style, dot, signs, ledger lines, accidental
    RecordFillStyle(ws.view, 1);
    Log(ws, "After Beam Data DrawMusic");
    DrawDot(ws, v);
    DrawNoteSigns(ws, v.signs, v.P, v.index, v.rest);
    if (!v.rest) {
        DrawLedgerLines(ws, v);
        DrawAccidental(ws, v);
    }
    // 22. the next note's index
    n.drawnInMeasure = true;
    n.lastDuration = v.d;
    n.lastVoice = v.voice;
    n.lastX = n.X * ws.layout.scale;
    if (!v.rest) {
        ws.noteCounter += 1;
    }
}

} // namespace scorvia
