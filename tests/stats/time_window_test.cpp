#include "stats/time_window.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

TimeWindowScroll Scroll() {
    TimeWindowScroll s;
    s.trackWidth = 881;
    s.thumbWidth = 8;
    s.Reset(2040, 881); // 200 timed chords: the time line ends at 2015
    return s;
}

TEST(TimeWindow, DraggingMovesFivePixelsPerMoveUntilTheEnd) {
    TimeWindowScroll s = Scroll();
    s.DragStart();
    EXPECT_FALSE(s.DragMove(500)); // the first move only takes the position
    int moves = 0;
    for (int x = 499; s.DragMove(x); --x) {
        moves++;
    }
    // 2040 - 881 + 25 is the limit: the last step stops short of it.
    EXPECT_EQ(s.ViewOffset, 1180);
    EXPECT_EQ(moves, 236);
    EXPECT_EQ(s.ThumbLeft, 873);  // at the track's right end, less the thumb
    EXPECT_TRUE(s.DragMove(600)); // back the other way
    EXPECT_EQ(s.ViewOffset, 1175);
    s.DragEnd();
    EXPECT_FALSE(s.DragMove(700));
}

TEST(TimeWindow, TheThumbDrivesTheView) {
    struct Case {
        std::int32_t button, pos;
        std::int32_t thumb, offset;
    };
    const Case cases[] = {
        {1, 0, 0, 0},        {1, 440, 440, 579}, // half the track: half the way
        {1, 900, 871, 1146},                     // beyond the end: the thumb stops two pixels short
        {1, -20, 0, 0},      {0, 440, 0, 0},     // released: back to the start
    };
    for (const Case& c : cases) {
        TimeWindowScroll s = Scroll();
        s.SliderButton = c.button;
        s.SliderPos = c.pos;
        s.SliderTick();
        EXPECT_EQ(s.ThumbLeft, c.thumb) << c.pos;
        EXPECT_EQ(s.ViewOffset, c.offset) << c.pos;
    }
    TimeWindowScroll narrow = Scroll();
    narrow.Reset(500, 881); // a drawing narrower than the view never moves
    narrow.SliderButton = 1;
    narrow.SliderPos = 600;
    narrow.SliderTick();
    EXPECT_EQ(narrow.ViewOffset, 0);
}

} // namespace
} // namespace scorvia
