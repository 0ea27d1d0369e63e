/*
 * Tests for the display list that engraving records into, and for the mapping from score units to
 * the picture. The first tests open, close and reset bands of draw commands and check that
 * recorded coordinates are rounded to whole twips. Later tests check the JSON text each command
 * kind prints and how the page is fitted to a picture's size.
 */
#include "engrave/display_list.h"
#include "engrave/display_list_text.h"
#include "state/device_mapping.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

TEST(DisplayList, ResetLeavesOneEmptyBand) {
    ScoreView view;
    // Recording a command and starting a second band gives the reset two non-empty bands to clear.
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
    // 250 lines is more than the first 101 commands. Each line's x1 equals its index, so both the
    // order and the content can be checked after the band grows.
    for (int i = 0; i < 250; ++i) {
        RecordLine(view, i, i, i + 1, i + 1, 0);
    }
    CloseBand(view, 77);
    const SystemBand& band = view.Bands[0];
    EXPECT_EQ(band.count, 250);
    EXPECT_EQ(band.y, 77);
    // The command vector may hold more entries than the band's count, so only its size lower bound
    // and first 250 entries are checked.
    ASSERT_GE(band.commands.size(), 250u);
    for (int i = 0; i < 250; ++i) {
        EXPECT_EQ(std::get<LineCommand>(band.commands[static_cast<std::size_t>(i)]).x1, i);
    }
}

TEST(DisplayList, StartNextBandClosesTheCurrentOneAtTheRunningHeight) {
    ScoreView view;
    ResetDisplayList(view);
    RecordForeColour(view, 0);
    RecordForeColour(view, 0);
    // Starting the next band closes band 0 at height 180 with its two commands. The later
    // CloseBand then sets band 1's count and height.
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

TEST(DisplayList, RecordingRoundsToWholeTwipsWithHalvesToEven) {
    ScoreView view;
    ResetDisplayList(view);
    RecordLine(view, 1, 2, 3, 4, 255, kLineFilledBox);
    RecordLine(view, 1, 2, 3, 4, 0, kLinePlain, 7);
    // 2.5 rounds to 2 and 3.5 to 4, as halves go to the even neighbour. Likewise 30.4 gives 30,
    // 39.6 gives 40, 24.5 gives 24 and 8.5 gives 8.
    RecordText(view, "w", 2.5, 3.5);
    RecordPicture(view, kCmdTieDown, 10, 20, 30.4, 39.6);
    RecordFontSize(view, 24.5);
    RecordPolygon(view, {1, 2, 3, 4, 5, 6, 7, 8.5});
    const auto& c = view.Bands[0].commands;
    ASSERT_EQ(view.BandCommandCount, 6);
    EXPECT_EQ(std::get<LineCommand>(c[0]).colour, 255);
    EXPECT_EQ(std::get<LineCommand>(c[0]).mode, kLineFilledBox);
    EXPECT_EQ(std::get<LineCommand>(c[0]).note, -1); // note not given
    EXPECT_EQ(std::get<LineCommand>(c[1]).note, 7);
    const auto& text = std::get<TextCommand>(c[2]);
    EXPECT_EQ(text.text, "w");
    EXPECT_EQ(text.x, 2); // halves go to the even neighbour
    EXPECT_EQ(text.y, 4);
    EXPECT_EQ(text.note, -1);
    const auto& tie = std::get<PictureCommand>(c[3]);
    EXPECT_EQ(tie.width, 30);
    EXPECT_EQ(tie.height, 40);
    EXPECT_EQ(tie.rasterOp, kSrcAnd);
    EXPECT_EQ(KindOf(c[3]), kCmdTieDown);
    EXPECT_EQ(std::get<FontSizeCommand>(c[4]).points, 24);
    EXPECT_EQ(std::get<PolygonCommand>(c[5]).points[7], 8);
}

// The kinds the tool's golden display lists do not hold, in the JSON form it prints.
TEST(DisplayListText, EachKindPrintsItsStoredKindAndFields) {
    // Each pair is a command and the exact JSON expected for it. The text case checks that an
    // embedded quote is escaped.
    const std::pair<DrawCommand, const char*> cases[] = {
        {BezierCommand{{1, 2, 3, 4, 5, 6, 7, 8}}, R"({"kind":2,"points":[1,2,3,4,5,6,7,8]})"},
        {BackColourCommand{255}, R"({"kind":4,"colour":255})"},
        {PictureCommand{kCmdTieDown, 10, 20, 30, 40, kSrcAnd},
         R"({"kind":9,"x1":10,"y1":20,"x2":30,"y2":40,"mode":8913094})"},
        {PictureCommand{kCmdTieUp, -1, 0, 5, 6, kSrcAnd},
         R"({"kind":10,"x1":-1,"y1":0,"x2":5,"y2":6,"mode":8913094})"},
        {ItalicCommand{false}, R"({"kind":12,"flag":false})"},
        {TextCommand{"a\"b", 1, 2, -1}, R"({"kind":7,"text":"a\"b","x1":1,"y1":2,"note":-1})"},
    };
    for (const auto& [command, json] : cases) {
        EXPECT_EQ(CommandJson(command), json);
    }
}

TEST(ScoreMapping, PageWidthFillsThePictureWidthAtAnySize) {
    for (int w : {400, 981, 1200, 2400}) {
        DeviceMapping m = ScoreMappingFor(w, w * 2); // tall picture: the width binds
        // The scale times the page width of 14000 / 12 logical units equals the picture width. For
        // example, w = 400 gives a scale of about 0.343.
        EXPECT_NEAR(m.Scale() * 14000.0 / 12.0, w, 1e-9) << w;
        EXPECT_EQ(m.LogicalToDeviceX(14000.0 / 12.0), w);
    }
    // A wide, low picture: its height binds (5000 / 12 units).
    DeviceMapping low = ScoreMappingFor(3000, 100);
    EXPECT_NEAR(low.Scale() * 5000.0 / 12.0, 100, 1e-9);
    // Mapping 100 device units back gives 5000 / 12 ≈ 416.67, which rounds to 417.
    EXPECT_EQ(low.DeviceToLogicalY(100), 417);
    // A default-constructed mapping passes logical coordinates through unchanged.
    DeviceMapping pixels;
    EXPECT_EQ(pixels.LogicalToDeviceX(37), 37);
}

} // namespace
} // namespace scorvia
