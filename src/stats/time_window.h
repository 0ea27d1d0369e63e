#pragma once

#include <cstdint>

namespace scorvia {

/// The sideways scrolling of the time accuracy window, in pixels: which part of the wide drawing
/// the view shows, and where the slider's thumb stands. The widget layer forwards mouse and timer
/// events here and paints what it says.
struct TimeWindowScroll {
    std::int32_t ViewOffset = 0;   ///< x of the drawing at the view's left edge
    bool Dragging = false;         ///< a mouse button is held on the view
    std::int32_t LastDragX = 0;    ///< the last mouse x of a drag, 0 before its first move
    std::int32_t SliderButton = 0; ///< 1 while the left button is held on the thumb
    std::int32_t SliderPos = 0;    ///< thumb left + mouse x, in track pixels
    std::int32_t ThumbLeft = 0;

    std::int32_t drawingWidth = 0; ///< the whole drawing
    std::int32_t viewWidth = 0;
    std::int32_t trackWidth = 0; ///< the slider's track
    std::int32_t thumbWidth = 8;

    static constexpr std::int32_t kDragStep = 5;
    static constexpr std::int32_t kSliderMargin = 2;

    /// Back to the drawing's left end with the thumb at the left (a view was drawn anew).
    void Reset(std::int32_t drawing, std::int32_t view);

    /// The 10 ms slider tick: the thumb follows the mouse within the track, the view follows the
    /// thumb. Returns true when the view moved.
    bool SliderTick();

    void DragStart();
    /// A mouse move over the view while dragging: five pixels per move against the mouse's
    /// direction, within the drawing. Returns true when the view moved.
    bool DragMove(std::int32_t x);
    void DragEnd();
};

} // namespace scorvia
