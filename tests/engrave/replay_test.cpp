/*
 * Replays a recorded display list onto a RecordingCanvas and checks the canvas calls, which are
 * kept as text lines and matched by prefix. Before each test the fixture points the view at the
 * canvas, sizes the picture in twips at 15 per pixel (18000 by 12000 gives 1200 by 800) and resets
 * the list. Tests record commands, close bands with StartNextBand and CloseBand, and then call
 * ReplayDisplayList. They check positions, state colours, skipped bands, the marked-note overlay
 * and the mapping left behind.
 */
#include "engrave/display_list.h"
#include "engrave/recording_canvas.h"
#include "engrave/replay.h"
#include "state/colours.h"
#include "state/form1.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace scorvia {

using namespace colours;
namespace {

struct ReplayFixture : ::testing::Test {
    Form1 form;
    RecordingCanvas canvas;
    void SetUp() override {
        form.view.Picture1 = &canvas;
        form.Picture1.width = 1200 * 15;
        form.Picture1.height = 800 * 15;
        form.Picture1.backColour = kWhite;
        form.score.Notes.assign(4, NoteRecord{});
        ResetDisplayList(form.view);
    }
    // rfind at position 0 can only match at the start, so "print w" counts "print w 10 20" but not
    // a call that merely contains it.
    std::size_t Count(const std::string& prefix) const {
        return static_cast<std::size_t>(
            std::count_if(canvas.Calls().begin(), canvas.Calls().end(),
                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(ReplayFixture, SingleSystemScoreIsPainted) {
    RecordText(form.view, "w", 150, 300);
    CloseBand(form.view, 180);
    // At offset 0, logical units become pixels by dividing by 15: the text at (150, 300) must
    // print at (10, 20), followed by one show.
    ReplayDisplayList(form, true, false);
    EXPECT_EQ(Count("print w 10 20"), 1u);
    EXPECT_EQ(Count("show"), 1u);
}

TEST_F(ReplayFixture, NothingRecordedPaintsNothing) {
    ReplayDisplayList(form, true, true);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(ReplayFixture, UnforcedReplayAtTheSamePositiveOffsetIsSkipped) {
    RecordText(form.view, "w", 0, 3000);
    StartNextBand(form.view, 250);
    RecordText(form.view, "w", 0, 6000);
    CloseBand(form.view, 500);
    // After painting at a positive offset, that offset is kept in LastDrawnOffset. A second
    // unforced replay at the same offset then draws nothing, while true as the last argument
    // forces a repaint.
    form.view.FollowOffset = 40;
    ReplayDisplayList(form, true, false);
    EXPECT_EQ(form.view.LastDrawnOffset, 40);
    canvas.ClearCalls();
    ReplayDisplayList(form, true, false);
    EXPECT_TRUE(canvas.Calls().empty());
    ReplayDisplayList(form, true, true);
    EXPECT_FALSE(canvas.Calls().empty());

    // At offset 0 every replay paints.
    form.view.FollowOffset = 0;
    ReplayDisplayList(form, true, false);
    canvas.ClearCalls();
    ReplayDisplayList(form, true, false);
    EXPECT_FALSE(canvas.Calls().empty());
}

TEST_F(ReplayFixture, OffsetsMoveLinesTextsAndPoints) {
    RecordLine(form.view, 150, 1500, 300, 1500, 0);
    RecordText(form.view, "x", 150, 1500);
    RecordPicture(form.view, kCmdBrace, 150, 1500, 195, 1200);
    RecordBezier(form.view, {0, 100, 10, 110, 20, 120, 30, 130});
    CloseBand(form.view, 200);
    form.view.FollowOffset = 20;
    form.view.ScrollOffset = 5.5f;
    ReplayDisplayList(form, true, true);
    // twOff = nearest(25.5 * 15) = 382, off = nearest(25.5) = 26
    EXPECT_EQ(Count("line 10 74.5333 20 74.5333"), 1u);
    // Texts and line ends first move up by the twip offset and are then divided by 15: (1500 -
    // 382) / 15 = 74.5333, and 150 / 15 = 10.
    EXPECT_EQ(Count("print x 10 74.5333"), 1u);
    EXPECT_EQ(Count("picture 0 10 74.5333 13 80"), 1u);
    // Bezier points move only by the rounded pixel offset: 100 - 26 = 74 and 130 - 26 = 104. Their
    // x values stay as recorded.
    EXPECT_EQ(Count("bezier 0 74 10 84 20 94 30 104"), 1u);
    EXPECT_EQ(form.view.LastDrawnOffset, 26);
}

TEST_F(ReplayFixture, BandsOnTheVisibilityLimitsAreNotPainted) {
    // 1200 x 800 picture: scale 1200 / (14000 / 12); visible = (800 + 600) / scale.
    const std::int32_t visible = ScoreMappingFor(1200, 800).DeviceToLogicalY(1400);
    form.view.FollowOffset = 200;
    // The first band ends at 100 and the second at 101, the third one unit short of 200 + visible
    // and the last exactly on it. With FollowOffset 200, only the two middle bands are expected to
    // be painted.
    const std::int32_t ys[] = {100, 101, 200 + visible - 1, 200 + visible};
    for (std::size_t i = 0; i < 4; ++i) {
        RecordText(form.view, "band" + std::to_string(i), 0, 0);
        if (i < 3) {
            StartNextBand(form.view, ys[i]);
        }
    }
    CloseBand(form.view, ys[3]);
    ReplayDisplayList(form, true, true);
    EXPECT_EQ(Count("print band0"), 0u);
    EXPECT_EQ(Count("print band1"), 1u);
    EXPECT_EQ(Count("print band2"), 1u);
    EXPECT_EQ(Count("print band3"), 0u);
}

TEST_F(ReplayFixture, LinesOfANoteTakeItsStateColour) {
    form.score.Notes[1].MarkPass1 = 2;
    form.score.Notes[2].MarkPass1 = 1;
    form.score.Notes[2].MarkPass2 = 2;
    RecordForeColour(form.view, 0x123456);
    // The last argument names the note whose marks pick the colour. With -1 the line keeps its own
    // 0xAA (170). Note 0 has both marks at 0, so the ForeColor set just before, 0x123456
    // (1193046), stays.
    RecordLine(form.view, 0, 0, 15, 15, 0xAA, kLinePlain, -1); // own colour
    RecordLine(form.view, 0, 0, 15, 15, 0xAA, kLinePlain, 0);  // no result: the current ForeColor
    RecordLine(form.view, 0, 0, 15, 15, 0xAA, kLinePlain, 1);  // wrong: red
    RecordText(form.view, "t", 0, 0, 2);                       // wrong then right: green
    RecordText(form.view, "u", 0, 0);                          // the ForeColor stays green
    CloseBand(form.view, 50);
    ReplayDisplayList(form, true, true);
    const auto& calls = canvas.Calls();
    auto line = std::find_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.rfind("line", 0) == 0; });
    ASSERT_NE(line, calls.end());
    EXPECT_NE(line->find("colour 170"), std::string::npos);
    EXPECT_NE((line + 1)->find("colour 1193046"), std::string::npos);
    EXPECT_NE((line + 2)->find("colour 255"), std::string::npos);
    EXPECT_NE((line + 3)->find("print t 0 0 colour 65280"), std::string::npos);
    // Picking a note's colour also sets the canvas ForeColour, so text u, which names no note,
    // inherits the green chosen for t.
    EXPECT_NE((line + 4)->find("print u 0 0 colour 65280"), std::string::npos);
}

TEST_F(ReplayFixture, NoteStateColourRules) {
    struct Case {
        int m1, m2;
        std::int32_t want;
    } cases[] = {{2, 0, kRed},  {0, 2, kRed},  {2, 2, kRed},  {2, 1, kGreen}, {1, 2, kGreen},
                 {1, 1, 0x777}, {0, 0, 0x777}, {3, 0, 0x777}, {1, 0, 0x777},  {2, 3, 0x777}};
    for (const auto& c : cases) {
        canvas.SetForeColour(0x777);
        form.score.Notes[0].MarkPass1 = static_cast<std::int16_t>(c.m1);
        form.score.Notes[0].MarkPass2 = static_cast<std::int16_t>(c.m2);
        EXPECT_EQ(NoteStateColour(form, 0), c.want) << c.m1 << "," << c.m2;
        EXPECT_EQ(canvas.ForeColour(), c.want);
    }
}

// A marked note is its own commands of the list again, in the marking colour and at the size the
// list drew them: a cue note (not a grace note) stays small.
TEST_F(ReplayFixture, MarkedNotesArePaintedOverTheListUnlessSkipped) {
    NoteRecord& n = form.score.Notes[3];
    n.DotX = 1800;
    n.DotY = 3000;
    n.IsGrace = false;
    form.view.MarkedNotes[4] = {3, kMagenta};
    RecordText(form.view, "x", 0, 0);
    RecordFontSize(form.view, 24);
    RecordText(form.view, "\u00CF", 1500, 3000, 3);
    RecordLine(form.view, 1665, 3000, 1665, 1500, 0, kLinePlain, 3);
    RecordText(form.view, "j", 1665, 1500, 3);
    RecordFontSize(form.view, 30);
    RecordText(form.view, "\u00CF", 3000, 3000, 2);
    CloseBand(form.view, 50);
    form.view.FollowOffset = 10;
    ReplayDisplayList(form, false, true);
    // FollowOffset 10 is 150 twips, so (1500, 3000) lands at (100, 190). Note 3's head, stem and
    // flag are repainted in magenta at size 24, the size in force when they were recorded, not the
    // later 30. A dot goes at DotX 1800 / 15 = 120.
    EXPECT_EQ(Count("print \u00CF 100 190 colour 16711935 font Brevant 24"), 1u);
    EXPECT_EQ(Count("print j 111 90 colour 16711935 font Brevant 24"), 1u);
    EXPECT_EQ(Count("line 111 190 111 90 colour 16711935"), 1u);
    EXPECT_EQ(Count("print . 120 190 colour 16711935 font Brevant 24"), 1u);
    EXPECT_EQ(Count("print \u00CF 200 190 colour 16711935"), 0u); // another note's head
    canvas.ClearCalls();
    canvas.SetForeColour(0); // the list's own stem takes the pen in force: not the marking colour
    // With true as the first argument the overlay is left out, so neither the magenta stem nor the
    // dot appears.
    ReplayDisplayList(form, true, true);
    EXPECT_EQ(Count("line 111 190 111 90 colour 16711935"), 0u);
    EXPECT_EQ(Count("print . 120 190"), 0u);
}

TEST_F(ReplayFixture, InsertedNoteShowsItsOwnersOrnamentInMagentaWhileItIsPlayed) {
    form.score.Notes[1].OrnamentKind = 5;
    form.score.Notes[1].OrnamentX = 300;
    form.score.Notes[1].OrnamentY = 600;
    form.score.Notes[0].IsInserted = true;
    form.score.Notes[0].OrnamentOwner = 1;
    form.score.PositionNote = {0, 1, 2, 3};
    form.run.CurrentPosition = 1; // the owner is being played
    RedrawMarkedNote(form, 0, kRed);
    // Note 1's ornament at (300, 600) prints at (20, 40). While position 1, which PositionNote
    // maps to the owner, is current, the inserted note's sign is magenta; at other positions it
    // takes the colour passed in, red (255).
    EXPECT_EQ(Count("print \u00D9 20 40 colour 16711935"), 1u);
    canvas.ClearCalls();
    form.run.CurrentPosition = 3;
    RedrawMarkedNote(form, 0, kRed);
    EXPECT_EQ(Count("print \u00D9 20 40 colour 255"), 1u);
    // A note without an owner prints no sign.
    canvas.ClearCalls();
    RedrawMarkedNote(form, 2, kRed);
    EXPECT_EQ(Count("print \u00D9"), 0u);
}

TEST_F(ReplayFixture, MappingIsRestoredAfterTheReplay) {
    RecordText(form.view, "x", 0, 0);
    CloseBand(form.view, 50);
    ReplayDisplayList(form, true, true);
    // After a replay the default mapping has been saved and the canvas is back in pixel mode.
    // SetScoreMapping and RestoreDefaultMapping then switch between the isotropic score mapping
    // and that saved one.
    EXPECT_TRUE(form.view.DefaultMappingSaved);
    EXPECT_EQ(canvas.Mapping().mode, DeviceMapping::Mode::Pixels);
    SetScoreMapping(form);
    EXPECT_EQ(canvas.Mapping().mode, DeviceMapping::Mode::Isotropic);
    RestoreDefaultMapping(form);
    EXPECT_EQ(canvas.Mapping().mode, DeviceMapping::Mode::Pixels);
}

TEST(SliderTrack, ThreeOutlinesAroundTheTrack) {
    SliderTrack t = DrawSliderTrack(300, 4000);
    EXPECT_EQ(t.colour, 0x800080);
    // For a 300 by 4000 track the centre line sits at 300 / 2 - 5 = 145 and runs down to 4000 - 10
    // = 3990. The top and bottom lines span x 5 to 295 at y 0 and y 3990.
    EXPECT_EQ(t.outlines[0], (std::array<std::int32_t, 4>{145, 0, 145, 3990}));
    EXPECT_EQ(t.outlines[1], (std::array<std::int32_t, 4>{5, 0, 295, 0}));
    EXPECT_EQ(t.outlines[2], (std::array<std::int32_t, 4>{5, 3990, 295, 3990}));
}

} // namespace
} // namespace scorvia
