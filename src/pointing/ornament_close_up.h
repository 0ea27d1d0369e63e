#pragma once

#include "model/note_record.h"

#include <cstdint>

namespace scorvia {

class Canvas;

/// The close-up of an ornament realization, drawn in pixels onto a canvas over the score: a white
/// framed box near the ornament's sign with a five-line staff, the realization's clef and key and
/// its notes (accidentals, dots, stems, ledger lines, beams of up to four levels, ties). boxLeft
/// and boxTop are the sign box's corner in pixels of the whole score, scrollPx the view's scroll
/// offset in pixels. The canvas must be in its pixel mapping.
void DrawOrnamentCloseUp(Canvas& canvas, const InsertRecord& realization, std::int32_t boxLeft,
                         std::int32_t boxTop, std::int32_t scrollPx);

} // namespace scorvia
