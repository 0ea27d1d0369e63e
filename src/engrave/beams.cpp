// Beams and tuplets. Not drawn yet: the note step calls these at their places (beam and tuplet
// elements, the stem shift of a chord, the beam drawing after the stem).

#include "engrave/walk_state.h"

namespace scorvia {

void ClearBeamHook(WalkState&) {}

void ClearBeamCompletion(WalkState&) {}

void ReadBeam(WalkState&, pugi::xml_node) {}

void ReadTuplet(WalkState&, pugi::xml_node, std::int32_t, bool) {}

void UpdateTupletHeight(WalkState&, std::int32_t) {}

std::int32_t StemShift(WalkState&, std::int32_t, bool) {
    return 0;
}

void DrawBeams(WalkState&, std::int32_t, bool) {}

} // namespace scorvia
