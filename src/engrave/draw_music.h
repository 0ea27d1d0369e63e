#pragma once

#include <pugixml.hpp>

namespace scorvia {

struct Form1;

/// Engraves a MusicXML score (the first `score-partwise` under document) into the display list of
/// form.view, writes the picture fields, measure numbers, durations and key indexes of the note
/// table (the reader's numbering: rests and notes with print-object "no" are skipped), builds the
/// repeat table and the measure boxes, collects the chord at the play position, and replays the
/// view. With fWholeScore false, notes outside the practice range are drawn in light red and the
/// measure boxes are kept. Does nothing while no score is loaded. Never fails on bad input: what
/// cannot be read is skipped.
void DrawMusic(Form1& form, const pugi::xml_node& document, bool fWholeScore);

/// The same on the document the window holds (form.score.Document); nothing without one.
void DrawMusic(Form1& form, bool fWholeScore);

} // namespace scorvia
