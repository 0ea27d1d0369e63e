#include "engrave/display_list.h"
#include "state/device_mapping.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

TEST(DisplayList, ResetLeavesOneEmptyBand) {
    ScoreView view;
    RecordText(view, "x", 1, 2);
    StartNextBand(view, 100);
    ResetDisplayList(view);
    ASSERT_EQ(view.Bands.size(), 1u);
    EXPECT_EQ(view.CurrentBand, 0);
    EXPECT_EQ(view.BandCommandCount, 0);
    EXPECT_TRUE(view.Bands[0].commands.empty());
}

TEST(DisplayList, BandGrowsPastItsFirstHundredAndOneCommandsKeepingThem) {
    ScoreView view;
    ResetDisplayList(view);
    for (int i = 0; i < 250; ++i) {
        RecordLine(view, i, i, i + 1, i + 1, 0);
    }
    CloseBand(view, 77);
    const SystemBand& band = view.Bands[0];
    EXPECT_EQ(band.count, 250);
    EXPECT_EQ(band.y, 77);
    ASSERT_GE(band.commands.size(), 250u);
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(band.commands[static_cast<std::size_t>(i)].x1, i);
    }
}

TEST(DisplayList, StartNextBandClosesTheCurrentOneAtTheRunningHeight) {
    ScoreView view;
    ResetDisplayList(view);
    RecordForeColour(view, 0);
    RecordForeColour(view, 0);
    StartNextBand(view, 180);
    RecordForeColour(view, 0);
    CloseBand(view, 360);
    ASSERT_EQ(view.Bands.size(), 2u);
    EXPECT_EQ(view.CurrentBand, 1);
    EXPECT_EQ(view.Bands[0].count, 2);
    EXPECT_EQ(view.Bands[0].y, 180);
    EXPECT_EQ(view.Bands[1].count, 1);
    EXPECT_EQ(view.Bands[1].y, 360);
}

TEST(DisplayList, GenericAppendTakesTheValuesEachKindDefines) {
    ScoreView view;
    ResetDisplayList(view);
    AppendDrawCommand(view, kCmdLine, {1.0, 2.0, 3.0, 4.0, 255.0, 2.0});
    AppendDrawCommand(view, kCmdLine, {1.0, 2.0, 3.0, 4.0, 0.0, 0.0, 7.0});
    AppendDrawCommand(view, kCmdText, {std::string("w"), 2.5, 3.5});
    AppendDrawCommand(view, kCmdTieDown, {10.0, 20.0, 30.0, 40.0, 0.0, 0.0, 0.0, 0.0, double(kSrcAnd)});
    AppendDrawCommand(view, kCmdFontSize, {std::string("24")});
    AppendDrawCommand(view, kCmdBold, {-1.0});
    AppendDrawCommand(view, kCmdPolygon, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0});
    AppendDrawCommand(view, 42, {1.0, 2.0});
    AppendDrawCommand(view, kCmdFillColour, {65280.0});
    const auto& c = view.Bands[0].commands;
    ASSERT_EQ(view.BandCommandCount, 9);
    EXPECT_EQ(c[0].colour, 255);
    EXPECT_EQ(c[0].mode, 2);
    EXPECT_EQ(c[0].note, -1); // note not given
    EXPECT_EQ(c[1].note, 7);
    EXPECT_EQ(c[2].text, "w");
    EXPECT_EQ(c[2].x1, 2); // halves go to the even neighbour
    EXPECT_EQ(c[2].y1, 4);
    EXPECT_EQ(c[2].note, -1);
    EXPECT_EQ(c[3].x2, 30);
    EXPECT_EQ(c[3].y2, 40);
    EXPECT_EQ(c[3].mode, kSrcAnd);
    EXPECT_EQ(c[4].fontSize, 24);
    EXPECT_TRUE(c[5].flag);
    EXPECT_EQ(c[6].points[7], 8);
    EXPECT_EQ(c[7].kind, 42);
    EXPECT_EQ(c[7].x1, 0); // an unknown kind holds only its kind
    EXPECT_EQ(c[8].mode, 65280);
}

TEST(ScoreMapping, PageWidthFillsThePictureWidthAtAnySize) {
    for (int w : {400, 981, 1200, 2400}) {
        DeviceMapping m = ScoreMappingFor(w, w * 2); // tall picture: the width binds
        EXPECT_NEAR(m.Scale() * 14000.0 / 12.0, w, 1e-9) << w;
        EXPECT_EQ(m.LogicalToDeviceX(14000.0 / 12.0), w);
    }
    // A wide, low picture: its height binds (5000 / 12 units).
    DeviceMapping low = ScoreMappingFor(3000, 100);
    EXPECT_NEAR(low.Scale() * 5000.0 / 12.0, 100, 1e-9);
    EXPECT_EQ(low.DeviceToLogicalY(100), 417);
    DeviceMapping pixels;
    EXPECT_EQ(pixels.LogicalToDeviceX(37), 37);
}

} // namespace
} // namespace scorvia
