// Articulations, fermatas, ornaments, fingering and arpeggios of a note. Not drawn yet: the note
// step hands each `notations` child here while it reads the note, and asks for the drawing after
// the augmentation dot.

#include "engrave/walk_state.h"

namespace scorvia {

void ReadNoteSign(WalkState&, NoteSigns&, pugi::xml_node, pugi::xml_node) {}

void DrawNoteSigns(WalkState&, NoteSigns&, std::int32_t, std::int32_t, bool) {}

} // namespace scorvia
