#pragma once

#include "state/form1.h"
#include "state/window_host.h"

#include <cstdint>

namespace scorvia {

/// The mouse and the keys on the score picture `Picture2` and its slider: a click on a note
/// names it and sounds it while the button is held, a click on a measure (or a note) while a range
/// end is armed sets that end of the practice range, dragging and the slider scroll. Positions are
/// Picture2 pixels; what is drawn over the score goes into Form1::overlay for the window to paint.

/// The first note (index order) whose hit box holds the point of the whole score, or -1.
std::int32_t NoteAtPoint(const Form1& f, std::int32_t x, std::int32_t y);
/// The first measure box holding the point, or 0.
std::int16_t MeasureAtPoint(const Form1& f, std::int32_t x, std::int32_t y);
/// The first ornament realization whose sign box holds the point, or -1.
std::int32_t InsertAtPoint(const Form1& f, std::int32_t x, std::int32_t y);

/// The scroll and follow offsets in Picture2 pixels under the score mapping: {s, f}.
std::array<std::int32_t, 2> ViewOffsetsPx(Form1& f);

void Picture2_MouseDown(Form1& f, WindowHost& host, std::int32_t x, std::int32_t y);
void Picture2_MouseMove(Form1& f, WindowHost& host, bool buttonDown, std::int32_t x, std::int32_t y);
void Picture2_MouseUp(Form1& f, WindowHost& host);

/// Arming: the next click on the score sets the start (or the end) of the range; a second click
/// on the same label disarms.
void lblMeasStart_Click(Form1& f, WindowHost& host);
void lblMeasEnd_Click(Form1& f, WindowHost& host);
/// Both ends disarmed; the repeat button follows the range.
void DisarmRange(Form1& f);

/// The largest scroll offset (score units): the last system's top a third of the view down.
float MaxScrollOffset(Form1& f);
/// Scrolls the view by `units` score units (positive: further into the score), kept between the
/// top and MaxScrollOffset, moves the slider thumb and replays. Nothing during a run.
void ScrollScoreBy(Form1& f, WindowHost& host, float units);
/// Scrolls to an offset (score units), kept inside the score.
void ScrollScoreTo(Form1& f, WindowHost& host, float units);
/// The height of the view in score units (for page steps).
float ViewHeightUnits(Form1& f);
/// The slider thumb dragged to `thumbTopTw` (twips from the track's top): the view follows.
void imgVSlide_Drag(Form1& f, WindowHost& host, std::int32_t thumbTopTw);

} // namespace scorvia
