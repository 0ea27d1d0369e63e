/*
 * Scroll state of the time accuracy view: slider ticks and mouse drags each move both ViewOffset
 * and ThumbLeft, so the two stay in step. Reset sets the sizes after a view is drawn; trackWidth
 * and thumbWidth are left to the caller.
 */
#include "stats/time_window.h"

#include "model/nearest.h"

#include <algorithm>

namespace scorvia {

void TimeWindowScroll::Reset(std::int32_t drawing, std::int32_t view) {
    drawingWidth = drawing;
    viewWidth = view;
    ViewOffset = 0;
    ThumbLeft = 0;
    Dragging = false;
    LastDragX = 0;
}

bool TimeWindowScroll::SliderTick() {
    std::int32_t p = 0;
    // Example: track 200, thumb 8 and pos 195 give p 190, and with a drawing of 1200 and a view of
    // 400 the offset is 190 x 800 / 200 = 760. Without the button held, p stays 0 and both go back
    // to the left end.
    if (SliderButton == 1) {
        p = SliderPos;
        if (p + thumbWidth > trackWidth) {
            p = trackWidth - thumbWidth - kSliderMargin;
        }
        p = std::max(p, 0);
    }
    ThumbLeft = p;
    const std::int32_t before = ViewOffset;
    if (trackWidth > 0) {
        ViewOffset = std::max(0, nearest(static_cast<double>(p) * (drawingWidth - viewWidth) / trackWidth));
    }
    return ViewOffset != before;
}

void TimeWindowScroll::DragStart() {
    Dragging = true;
    LastDragX = 0;
}

bool TimeWindowScroll::DragMove(std::int32_t x) {
    if (!Dragging) {
        return false;
    }
    // The first move after DragStart only records x, since there is nothing yet to compare it
    // with.
    if (LastDragX == 0) {
        LastDragX = x;
        return false;
    }
    const std::int32_t before = ViewOffset;
    if (LastDragX > x) {
        if (ViewOffset + kDragStep < drawingWidth - viewWidth + 25) {
            ViewOffset += kDragStep;
        }
    } else if (LastDragX < x && ViewOffset - kDragStep > 0) {
        ViewOffset -= kDragStep;
    }
    LastDragX = x;
    const std::int32_t range = drawingWidth - viewWidth - 25;
    const std::int32_t thumb = range > 0 ? nearest(static_cast<double>(ViewOffset) / range * trackWidth) : 0;
    ThumbLeft = std::clamp(thumb, 0, std::max(0, trackWidth - thumbWidth));
    return ViewOffset != before;
}

void TimeWindowScroll::DragEnd() {
    Dragging = false;
    LastDragX = 0;
}

} // namespace scorvia
