// Ties and slurs. The tie tables follow the ties already; the tie pictures and slur curves are not
// drawn yet.

#include "engrave/walk_state.h"
#include "state/form1.h"

namespace scorvia {

namespace {

const NoteRecord* NoteAt(const WalkState& ws, std::int32_t note) {
    const NoteTable& notes = ws.form.score.Notes;
    return note >= 0 && static_cast<std::size_t>(note) < notes.size() ? &notes[static_cast<std::size_t>(note)]
                                                                      : nullptr;
}

std::int32_t OrientationCode(const std::string& orientation) {
    if (orientation == "over") {
        return 1;
    }
    return orientation == "under" ? 2 : 0;
}

} // namespace

void ResetCurves(WalkState& ws) {
    TieState& t = ws.ties;
    t.pendingStartX.fill(-1);
    t.readyStartX.fill(-1);
    t.pendingOrientation.fill(0);
    t.readyOrientation.fill(0);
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
    } else {
        t.readyStartX[k] = t.pendingStartX[k];
        t.readyOrientation[k] = t.pendingOrientation[k];
        t.pendingStartX[k] = n->TieStartX;
    }
}

void DrawTieStep(WalkState&, std::int32_t, std::int32_t) {}

void ReadSlur(WalkState&, pugi::xml_node, pugi::xml_node, std::int32_t) {}

void AddSlurPoints(WalkState&, std::int32_t, std::int32_t) {}

void ContinueCurves(WalkState&) {}

} // namespace scorvia
