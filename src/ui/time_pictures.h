#pragma once

#include "model/score_tables.h"
#include "stats/timing_analysis.h"

#include <QImage>

#include <cstdint>

namespace scorvia {

class QtCanvas;

/// Which picture the time accuracy window shows.
enum class TimeViewKind { RhythmGraph, NoteRoll };

/// The timing data both pictures are drawn from.
struct TimeViewData {
    RunTiming run;
    const ScoreTables* score = nullptr;
    std::int32_t pulse = 1;
};

/// Width of the whole drawing of a view at least viewWidth wide.
std::int32_t TimeViewWidth(const TimeViewData& data, TimeViewKind kind, std::int32_t viewWidth);

/// Paints the strip of a view that starts at offsetX onto the whole canvas, whose size is the
/// strip's in device pixels and whose mapping scales the drawing's pixels to them (the window's
/// device pixel ratio). The note roll gets its keyboard at the left edge.
void PaintTimeView(QtCanvas& canvas, const TimeViewData& data, TimeViewKind kind, std::int32_t offsetX,
                   std::int32_t stripWidth, std::int32_t height);

/// Both views one above the other at full width (at most maxWidth pixels), for a picture file.
QImage TimeViewsImage(const TimeViewData& data, std::int32_t viewWidth, std::int32_t height,
                      std::int32_t maxWidth);

} // namespace scorvia
