#pragma once

#include "engrave/canvas.h"
#include "model/score_tables.h"
#include "stats/timing_analysis.h"

#include <cstdint>

namespace scorvia {

/// The two pictures of the time accuracy window, drawn through a Canvas in pixels of one wide
/// drawing: the rhythm graph (a bar per timing sample against the pulse, with measure marks) and
/// the note roll (every note as written and as held, one row per key). Only the strip a view shows
/// is drawn, so a long run costs no more than a short one to look at; offsetX is the drawing's x at
/// the canvas's left edge. The canvas's mapping turns these pixels into device pixels.
namespace time_view {

constexpr std::int32_t kKeyboardWidth = 25; ///< the keyboard beside the note roll

/// The baseline of the rhythm bars in a drawing of this height.
std::int32_t Baseline(std::int32_t height);

} // namespace time_view

/// Right end of the time axis: ten pixels per sample up to the last positive one.
std::int32_t TimeLineEnd(const RunTiming& run);
/// Width of the whole rhythm drawing: at least the view's width.
std::int32_t RhythmGraphWidth(const RunTiming& run, std::int32_t viewWidth);
/// Width of the whole note roll: the end of the last written note, at least the view's width.
std::int32_t NoteRollWidth(const ScoreTables& score, std::int32_t viewWidth);

/// Time line and rhythm bars, the strip from offsetX as wide as stripWidth, on a black ground.
void DrawRhythmGraph(Canvas& canvas, const RunTiming& run, const ScoreTables& score, std::int32_t pulse,
                     std::int32_t height, std::int32_t offsetX, std::int32_t stripWidth);

/// The note roll's strip from offsetX, on a black ground.
void DrawNoteRoll(Canvas& canvas, const ScoreTables& score, std::int32_t pulse, std::int32_t offsetX,
                  std::int32_t stripWidth);

/// The vertical keyboard of the note roll at the left edge, highest key at the top.
void DrawKeyboard(Canvas& canvas, std::int32_t width);

} // namespace scorvia
