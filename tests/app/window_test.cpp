#include "app/layout.h"
#include "app/toolbar.h"
#include "app/window_startup.h"
#include "fake_host.h"
#include "state/form1_controls.h"

#include <gtest/gtest.h>

namespace scorvia::testing {
namespace {

// Unlike the controls fixture, this one keeps the host calls made during Load.
struct Window {
    Form1 f;
    FakeHost host;
    Window() { Form1_Load(f, host, 15.0); }
};

// Load leaves every run button disabled with its key plus "DIS" as the image, and the totals box
// closed at height 300.
TEST(Startup, LoadGivesTheStartState) {
    Window w;
    EXPECT_EQ(w.f.Caption, "Scorvia 4.0");
    EXPECT_EQ(w.f.Timer1.interval, 250);
    EXPECT_EQ(w.f.Timer2.interval, 50);
    EXPECT_EQ(w.f.Timer3.interval, 10);
    EXPECT_FALSE(w.f.Timer3.enabled);
    EXPECT_EQ(w.f.VSliderMargin, 30);
    EXPECT_EQ(w.f.LoadWidth, 14865);
    EXPECT_EQ(w.f.imgRepeat.tooltip, "Ignore Repeats");
    EXPECT_EQ(w.f.imgRepeat.picture, ImageId::RepeatsIgnore);
    EXPECT_EQ(w.f.imgHand.tooltip, "Hands Together");
    EXPECT_EQ(w.f.fraTotals.height, 300);
    EXPECT_FALSE(w.f.fraVSlide.visible);
    for (const char* key : {"START", "PLAY", "PIANO", "STATS"}) {
        const ToolbarButton* b = FindToolbarButton(w.f, key);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->enabled) << key;
        EXPECT_EQ(b->image, std::string(key) + "DIS");
    }
    // Order matters here: the host calls are compared as an exact sequence.
    EXPECT_EQ(w.host.calls, (std::vector<std::string>{"HoldOffScreenSaver", "InputEvents(off)",
                                                      "OpenDirectOutput", "SendBuzzerVoice", "PaintTitle"}));
    int separators = 0;
    for (const ToolbarButton& b : w.f.ToolbarMus) {
        separators += b.separator;
    }
    // Counts the buttons in ToolbarMus that are marked as separators.
    EXPECT_EQ(separators, 5);
}

// Text placed in VScroll1 before Load is taken as the starting tempo. Empty, non-numeric, zero,
// negative and overflowing text all fall back to 120. A readable 60 is kept and gives 30000 / 60 =
// 500 ms.
TEST(Startup, AnUnreadableTempoStartsAt120) {
    struct Case {
        const char* text;
        const char* shown;
        std::int32_t intervalMs;
    };
    for (const Case& c : {Case{"", "120", 250}, Case{"fast", "120", 250}, Case{"0", "120", 250},
                          Case{"-5", "120", 250}, Case{"99999999999", "120", 250}, Case{"60", "60", 500}}) {
        // A fresh window and host for each case, because the text must be set before Load runs.
        Form1 f;
        FakeHost host;
        f.VScroll1.text = c.text;
        Form1_Load(f, host, 15.0);
        EXPECT_EQ(f.VScroll1.text, c.shown) << c.text;
        EXPECT_EQ(f.txtTempo.text, c.shown) << c.text;
        EXPECT_EQ(f.Timer1.interval, c.intervalMs) << c.text;
    }
}

// Activating twice shows the splash and the MIDI dialog only once. The splash text joins three
// numbers with dots.
TEST(Startup, OnlyTheFirstActivationShowsSplashAndDevices) {
    Window w;
    Form1_Activate(w.f, w.host);
    Form1_Activate(w.f, w.host);
    EXPECT_EQ(w.host.Count("ShowSplash"), 1);
    EXPECT_EQ(w.host.Count("ShowMidiDialog"), 1);
    EXPECT_EQ(SplashVersionText(4, 0, 12), "version 4.0.12");
}

// With CanQuit false, the first four unloads refuse, each showing the same message, and the fifth
// closes without one. That leaves four messages in all.
TEST(Closing, BusyWindowRefusesFourTimesThenCloses) {
    Window w;
    w.f.CanQuit = false;
    std::vector<bool> closed;
    for (int i = 0; i < 5; ++i) {
        closed.push_back(Form1_Unload(w.f, w.host));
    }
    EXPECT_EQ(closed, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(w.host.messages.size(), 4u);
    EXPECT_EQ(w.host.messages[0], "Unable to Quit Application at this Time");
}

// During a run, answering No cancels the close and leaves MIDI input open. Answering Yes closes
// MIDI input and direct output and sets Timer2's interval to 0.
TEST(Closing, AnsweringNoDuringARunKeepsTheRunAndItsDevices) {
    Window w;
    w.f.run.RunActive = true;
    w.host.answers = {PromptAnswer::No};
    EXPECT_FALSE(Form1_Unload(w.f, w.host));
    EXPECT_TRUE(w.f.run.RunActive);
    EXPECT_EQ(w.host.Count("CloseMidiIn"), 0);
    EXPECT_EQ(w.host.messages.back(), "Are you sure you want to quit?");
    w.host.answers = {PromptAnswer::Yes};
    EXPECT_TRUE(Form1_Unload(w.f, w.host));
    EXPECT_EQ(w.host.Count("CloseMidiIn"), 1);
    EXPECT_EQ(w.host.Count("CloseDirectOutput"), 1);
    EXPECT_EQ(w.f.Timer2.interval, 0);
}

// From the start state, MODE goes Play, then Guide, then Learn, and GuideMode is true only in
// Guide.
TEST(Options, ModeCyclesAndGuideModeOnlyInTheThird) {
    Window w;
    std::vector<std::pair<Mode, bool>> seen;
    std::vector<std::string> tips;
    for (int i = 0; i < 3; ++i) {
        ToolbarMus_ButtonClick(w.f, w.host, "MODE");
        seen.emplace_back(w.f.options.Mode, w.f.options.GuideMode);
        tips.push_back(FindToolbarButton(w.f, "MODE")->tooltip);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<Mode, bool>>{
                        {Mode::Play, false}, {Mode::Guide, true}, {Mode::Learn, false}}));
    EXPECT_EQ(tips, (std::vector<std::string>{"Play Mode", "Guide Mode", "Learn Mode"}));
}

// Each click lowers the velocity one step, 80 to 40 to 0, and the click after silence jumps to
// 127.
TEST(Options, BuzzerVolumeSteps) {
    Window w;
    std::vector<int> velocities;
    for (int i = 0; i < 6; ++i) {
        ToolbarMus_ButtonClick(w.f, w.host, "VOLUME");
        velocities.push_back(w.f.BuzzVelocity);
    }
    // Quieter, then silent, then loud again: never silent on the first click.
    EXPECT_EQ(velocities, (std::vector<int>{80, 40, 0, 127, 80, 40}));
}

// One window serves all cases, so KEYS ends its three clicks showing neither keys nor played
// notes. The extra click afterwards turns both on.
TEST(Options, TogglesKeepPictureAndTooltipInStep) {
    Window w;
    struct Case {
        const char* key;
        std::vector<std::string> tips;
    } cases[] = {
        {"HAND", {"Left Hand", "Right Hand", "Hands Together"}},
        {"ORNAMENT", {"Play Ornaments", "Ignore Ornaments", "Play Ornaments"}},
        {"REPEAT", {"Play Repeats", "Ignore Repeats", "Play Repeats"}},
        {"KEYS", {"Show only keys", "Show only played notes", "Show neither keys nor played notes"}},
    };
    for (const auto& c : cases) {
        for (const std::string& tip : c.tips) {
            ToolbarMus_ButtonClick(w.f, w.host, c.key);
            EXPECT_EQ(FindToolbarButton(w.f, c.key)->tooltip, tip) << c.key;
        }
    }
    EXPECT_FALSE(w.f.options.ShowKeys);
    EXPECT_FALSE(w.f.options.ShowPlayed);
    ToolbarMus_ButtonClick(w.f, w.host, "KEYS");
    EXPECT_EQ(w.f.KeysMode, KeyDisplay::KeysAndPlayed);
    EXPECT_TRUE(w.f.options.ShowKeys && w.f.options.ShowPlayed);
}

// Help during a run, answered No, leaves the run going and paints nothing new.
TEST(Options, HelpDuringARunAnsweredNoLeavesItGoing) {
    Window w;
    w.f.run.RunActive = true;
    w.host.answers = {PromptAnswer::No};
    Image7_Click(w.f, w.host);
    EXPECT_TRUE(w.f.run.RunActive);
    EXPECT_EQ(w.host.Count("PaintTitle"), 1); // only the one of Load
}

// Opening the totals box grows it from 300 to 1000 and hides the open image. Closing it reverses
// both.
TEST(Options, TotalsBoxOpensAndCloses) {
    Window w;
    imgOpenTotals_Click(w.f);
    EXPECT_EQ(w.f.fraTotals.height, 1000);
    EXPECT_FALSE(w.f.imgOpenTotals.visible);
    imgCloseTotals_Click(w.f);
    EXPECT_EQ(w.f.fraTotals.height, 300);
    EXPECT_TRUE(w.f.imgOpenTotals.visible);
}

} // namespace
} // namespace scorvia::testing

namespace scorvia::testing {
namespace {

// Only the 20000-wide window centres the piano; at 14865 and 9000 it sits at kPianoSideRoom. The
// title is centred in all three cases.
TEST(Layout, ResizePlacesTheParts) {
    struct Case {
        std::int32_t w, h;
        bool pianoCentred;
        bool titleCentred;
    } cases[] = {{20000, 9000, true, true}, {14865, 8040, false, true}, {9000, 6000, false, true}};
    for (const auto& c : cases) {
        Window w;
        Form1_Resize(w.f, w.host, c.w, c.h);
        // Picture2 is the window width less 140, and Picture1 is the height less 600.
        EXPECT_EQ(w.f.Picture2.width, c.w - 140);
        EXPECT_EQ(w.f.Picture1.height, c.h - 600);
        // A narrow window gives the panel a second row.
        const std::int32_t panelTop = c.w >= kPanelOneRowWidth ? c.h - 1700 : c.h - 2850;
        EXPECT_EQ(w.f.fraPanel.top, panelTop);
        // The piano base is placed 100 below the window's height.
        EXPECT_EQ(w.f.fraPianoBase.top, c.h + 100);
        EXPECT_EQ(w.f.fraVSlide.height, panelTop);
        EXPECT_EQ(w.f.PictureSlide.height, panelTop - 100);
        EXPECT_EQ(w.f.ProgressBar1.top, panelTop - 100);
        // A window narrower than the piano narrows it, centred between the side margins.
        EXPECT_EQ(w.f.fraPiano.left, c.pianoCentred ? (c.w - kPianoWidth) / 2 : kPianoSideRoom) << c.w;
        const std::int32_t centred = (c.w - w.f.fraTitle.width) / 2;
        EXPECT_EQ(w.f.fraTitle.left, c.titleCentred ? centred : w.f.fraScores.left + w.f.fraScores.width)
            << c.w;
    }
}

// A resize during a run resets both view offsets, sets RangeSet and the RESET tooltip, and makes
// Replay the last host call.
TEST(Layout, ResizeDuringARunPutsTheViewBackAtTheTop) {
    Window w;
    w.f.run.RunActive = true;
    w.f.view.FollowOffset = 300;
    w.f.view.ScrollOffset = 12.5f;
    w.f.RangeSet = false;
    Form1_Resize(w.f, w.host, 15000, 9000);
    EXPECT_EQ(w.f.view.FollowOffset, 0);
    EXPECT_EQ(w.f.view.ScrollOffset, 0.0f);
    EXPECT_TRUE(w.f.RangeSet);
    EXPECT_EQ(FindToolbarButton(w.f, "RESET")->tooltip, "Clear Measure Range");
    EXPECT_EQ(w.host.calls.back(), "Replay");
}

} // namespace
} // namespace scorvia::testing
