// Credits (title, composer) of the first page. Not drawn yet: the walk calls these at their
// places so the drawing plugs in here.

#include "engrave/walk_state.h"

namespace scorvia {

void ReadCredit(WalkState&, pugi::xml_node) {}

void DrawCredits(WalkState&) {}

} // namespace scorvia
