#pragma once

#include <pugixml.hpp>

namespace scorvia {

struct Form1;

/// Engraves the window's score (the whole score, or with fWholeScore false the practice range
/// marked) and keeps the result in the window state: the display list, the note pictures, the
/// insert boxes, the measure boxes (of the whole score), the range's measures and the tempo box a
/// load asks for; then sets up the chord at the play position and replays the view. Does nothing
/// while no score is loaded.
void EngraveScore(Form1& form, const pugi::xml_node& document, bool fWholeScore);

/// The same on the document the window holds (form.Document); nothing without one.
void EngraveScore(Form1& form, bool fWholeScore);

} // namespace scorvia
