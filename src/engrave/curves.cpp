// Ties: an arc picture stretched from the first note's head to the second's, bending away from the
// stems unless the file says which way. Ties and slurs still open when a system ends are drawn
// to its right edge and go on from the left of the next one.

#include "engrave/walk_state.h"

namespace scorvia {

namespace {

const NoteRecord* NoteAt(const WalkState& ws, std::int32_t note) {
    return ws.Note(note);
}

std::int32_t OrientationCode(const std::string& orientation) {
    if (orientation == "over") {
        return 1;
    }
    return orientation.empty() ? 0 : 2;
}

std::int32_t NoteStaff(const WalkState& ws) {
    if (ws.notes.s != 0) {
        return ws.notes.s;
    }
    return ws.notes.Y == ws.Y2 && ws.S > 0 ? 2 : 1;
}

enum class Bend { None, Down, Up };

/// Which way a tie without an orientation bends, from the staff step of its note: away from the
/// middle of the staff.
Bend BendByStep(std::int32_t staff, std::int32_t P, std::int32_t staffDistance) {
    if (staff == 1) {
        return P <= 6 ? Bend::Down : Bend::Up;
    }
    if (staff == 2 && staffDistance > 0) {
        return P <= -6 ? Bend::Down : Bend::Up;
    }
    return Bend::None;
}

Bend BendByOrientation(std::int32_t code) {
    return code == 1 ? Bend::Up : code == 2 ? Bend::Down : Bend::None;
}

/// A tie from just right of the head at x0 to x1, above or below the head whose top-of-cell
/// height is baseY (Y - 5P). Nothing when the ends are not in order.
void RecordTie(WalkState& ws, Bend bend, std::int32_t x0, std::int32_t x1, std::int32_t baseY) {
    const std::int32_t width = x1 - x0 - 12;
    if (bend == Bend::None || width <= 0) {
        return;
    }
    const std::int32_t y = baseY + (bend == Bend::Up ? 75 : 95);
    RecordPicture(ws.view, bend == Bend::Up ? kCmdTieUp : kCmdTieDown, (x0 + 12) * 15.0, y * 15.0,
                  width * 15.0, 8 * 15.0, kSrcAnd);
}

} // namespace

void ResetCurves(WalkState& ws) {
    TieState& t = ws.ties;
    t.pendingStartX.fill(-1);
    t.readyStartX.fill(-1);
    t.pendingOrientation.fill(0);
    t.readyOrientation.fill(0);
    t.baseY.fill(0);
    t.step.fill(0);
    t.staff.fill(0);
    t.voice.fill(0);
    ws.beamStates.assign(1, BeamState{});
    ws.beamIndex = 0;
    ws.tuplet = TupletState{};
    // Slurs left open by an earlier engraving never reach into this one.
    ws.slurs = SlurTable{};
}

void ReadTie(WalkState& ws, pugi::xml_node tied, std::int32_t note) {
    const NoteRecord* n = NoteAt(ws, note);
    const std::string type = tied.attribute("type").value();
    if (n == nullptr || type.empty() || n->KeyIndex < 0 || n->KeyIndex >= kTieKeys) {
        return;
    }
    TieState& t = ws.ties;
    const auto k = static_cast<std::size_t>(n->KeyIndex);
    if (type == "start") {
        t.pendingStartX[k] = n->TieStartX;
        t.pendingOrientation[k] = OrientationCode(n->TieOrientation);
        t.voice[k] = n->Voice;
    } else {
        t.readyStartX[k] = t.pendingStartX[k];
        t.readyOrientation[k] = t.pendingOrientation[k];
        t.pendingStartX[k] = n->TieStartX;
    }
}

void DrawTieStep(WalkState& ws, std::int32_t note, std::int32_t staffPosition) {
    const NoteRecord* n = NoteAt(ws, note);
    if (n == nullptr || n->KeyIndex < 0 || n->KeyIndex >= kTieKeys) {
        return;
    }
    TieState& t = ws.ties;
    const auto k = static_cast<std::size_t>(n->KeyIndex);
    const std::int32_t P = staffPosition;
    const std::int32_t baseY = ws.notes.Y - 5 * P;
    const std::int32_t staff = NoteStaff(ws);
    // A tie stop without a start has nothing to join.
    if (n->TieStopX >= 0 && t.readyStartX[k] >= 0) {
        // The tie's own orientation, else away from the middle of the staff at its second note.
        const Bend bend = t.readyOrientation[k] == 0 ? BendByStep(staff, P, ws.S)
                                                     : BendByOrientation(t.readyOrientation[k]);
        RecordTie(ws, bend, t.readyStartX[k], n->TieStopX, baseY);
        t.readyStartX[k] = -1;
    }
    if (t.pendingStartX[k] >= 0 && n->TieStartX < 0 && n->TieStopX < 0 && n->Voice == t.voice[k]) {
        // The same key struck again in the voice without ending the tie: the tie was never ended,
        // and it must not reach over this note (nor on to every later system).
        t.pendingStartX[k] = -1;
    }
    if (t.pendingStartX[k] >= 0) {
        t.baseY[k] = baseY;
        t.step[k] = P;
        t.staff[k] = staff;
    }
}

void EndSystemCurves(WalkState& ws) {
    // The right edge of the system just finished: the barline its last measure ended on.
    const std::int32_t right = ws.M;
    TieState& t = ws.ties;
    for (std::size_t k = 0; k < static_cast<std::size_t>(kTieKeys); ++k) {
        if (t.pendingStartX[k] < 0) {
            continue;
        }
        const Bend bend = t.pendingOrientation[k] == 0 ? BendByStep(t.staff[k], t.step[k], ws.S)
                                                       : BendByOrientation(t.pendingOrientation[k]);
        RecordTie(ws, bend, t.pendingStartX[k], right, t.baseY[k]);
    }
    EndSystemSlurs(ws, right);
}

void ContinueCurves(WalkState& ws) {
    // Carried-over ties and slurs start after the clef and key, not over them.
    TieState& t = ws.ties;
    for (std::int32_t& x : t.pendingStartX) {
        if (x >= 0) {
            x = ws.signs.keyWidth > 0 ? std::max(ws.M + 30, ws.L + 35 + ws.signs.keyWidth) : ws.M + 30;
        }
    }
    ContinueSlurs(ws);
}

} // namespace scorvia
