// Toolbar and panel controls through a practice run, the tempo bar and the layout of a tiny window.

#include "app/layout.h"
#include "app/panel_controls.h"
#include "app/toolbar.h"
#include "app/window_startup.h"
#include "state/form1_controls.h"

#include "fake_host.h"

#include <gtest/gtest.h>

namespace scorvia::testing {
namespace {

// Fixture with a loaded window and score. START, PLAY, PIANO and STATS are enabled with the plain
// image named by their key, where Load left the DIS image. The host call log is then cleared, so
// each test counts only its own calls.
struct LoadedWindow {
    Form1 f;
    FakeHost host;
    LoadedWindow() {
        Form1_Load(f, host, 15.0);
        LoadTestScore(f, {{0, 60}, {48, 62}, {96, 64}});
        for (const char* key : {"START", "PLAY", "PIANO", "STATS"}) {
            SetToolbarButton(f, key, key, FindToolbarButton(f, key)->tooltip, true);
        }
        host.calls.clear();
    }
    // The key must name a button that exists, because the found pointer is dereferenced directly.
    const ToolbarButton& B(const char* key) { return *FindToolbarButton(f, key); }
};

// START toggles the run. The first click shows STOP and disables PLAY (PLAYDIS) and DIRECTORY. The
// second click sets Stopped and restores START and PLAY.
TEST(RunButtons, StartAndPlayButtonsFollowTheRun) {
    LoadedWindow w;
    ToolbarMus_ButtonClick(w.f, w.host, "START");
    ASSERT_TRUE(w.f.run.RunActive);
    EXPECT_EQ(w.B("START").image, "STOP");
    EXPECT_EQ(w.B("START").tooltip, "Stop");
    EXPECT_EQ(w.B("PLAY").image, "PLAYDIS");
    EXPECT_FALSE(w.B("PLAY").enabled);
    EXPECT_FALSE(w.B("DIRECTORY").enabled);
    EXPECT_TRUE(w.B("PIANO").enabled);

    ToolbarMus_ButtonClick(w.f, w.host, "START");
    EXPECT_FALSE(w.f.run.RunActive);
    EXPECT_TRUE(w.f.run.Stopped);
    EXPECT_EQ(w.B("START").image, "START");
    EXPECT_EQ(w.B("START").tooltip, "Start");
    EXPECT_EQ(w.B("PLAY").image, "PLAY");
    EXPECT_TRUE(w.B("PLAY").enabled);
    EXPECT_TRUE(w.B("DIRECTORY").enabled);
    // The piano stays at hand for the next run (playing without a MIDI keyboard needs it).
    EXPECT_TRUE(w.B("PIANO").enabled);
}

// PLAY while a run is active stops the run without asking the host to start playback, and leaves
// START enabled.
TEST(RunButtons, PlayDuringARunActsAsAStop) {
    LoadedWindow w;
    ToolbarMus_ButtonClick(w.f, w.host, "START");
    ASSERT_TRUE(w.f.run.RunActive);
    ToolbarMus_ButtonClick(w.f, w.host, "PLAY");
    EXPECT_FALSE(w.f.run.RunActive);
    EXPECT_TRUE(w.f.run.Stopped);
    EXPECT_EQ(w.host.Count("StartPlayback"), 0);
    EXPECT_EQ(w.B("START").image, "START");
    EXPECT_TRUE(w.B("START").enabled);
}

// When idle, the label asks before closing: answering No closes nothing, and once the scripted
// answers run out the fake host answers Yes.
TEST(QuitLabel, ClosesAtOnceDuringARunAndAsksOtherwise) {
    LoadedWindow w;
    w.host.answers = {PromptAnswer::No};
    lblQuit_Click(w.f, w.host);
    EXPECT_EQ(w.host.messages, (std::vector<std::string>{"Are you sure you want to quit?"}));
    EXPECT_EQ(w.host.Count("CloseWindow"), 0);
    lblQuit_Click(w.f, w.host); // no scripted answer left: Yes
    EXPECT_EQ(w.host.Count("CloseWindow"), 1);

    // During a run the window's own close handling asks, so the label does not ask first.
    ToolbarMus_ButtonClick(w.f, w.host, "START");
    w.host.messages.clear();
    // Same call during a run: no message is shown, and the close count goes from 1 to 2.
    lblQuit_Click(w.f, w.host);
    EXPECT_TRUE(w.host.messages.empty());
    EXPECT_EQ(w.host.Count("CloseWindow"), 2);
}

// The timer runs twice per beat: interval = 30000 / tempo, truncated. So 120 gives 250, 90 gives
// 333 and 260 gives 115 (from 115.4). A bar value of 500 is held to 260 in both text boxes.
TEST(Panel, TempoBarSetsTheTextAndTheHalfBeatTimer) {
    LoadedWindow w;
    struct Case {
        int value;
        const char* text;
        std::int32_t intervalMs;
    } cases[] = {{120, "120", 250}, {40, "40", 750}, {260, "260", 115}, {90, "90", 333}, {500, "260", 115}};
    for (const auto& c : cases) {
        VScroll1_Change(w.f, c.value);
        EXPECT_EQ(w.f.txtTempo.text, c.text);
        EXPECT_EQ(w.f.VScroll1.text, c.text);
        EXPECT_EQ(w.f.Timer1.interval, c.intervalMs) << c.value;
    }
}

// Starts from the right-hand picture. The first click switches the metronome on and shows the
// centre picture, and the second click switches it off.
TEST(Panel, MetronomeTogglesAndRestsOnItsFirstPicture) {
    LoadedWindow w;
    w.f.imgMetronome.picture = ImageId::MetronomeRight;
    imgMetronome_Click(w.f);
    EXPECT_TRUE(w.f.MetronomeOn);
    EXPECT_EQ(w.f.imgMetronome.picture, ImageId::MetronomeCentre);
    EXPECT_EQ(w.f.imgMetronome.tooltip, "Metronome");
    imgMetronome_Click(w.f);
    EXPECT_FALSE(w.f.MetronomeOn);
}

TEST(Panel, PianoButtonAndCloseImageDecideWhetherThePianoIsWanted) {
    LoadedWindow w;
    ToolbarMus_ButtonClick(w.f, w.host, "PIANO");
    EXPECT_TRUE(w.f.PianoShown);
    imgPianoClose_Click(w.f);
    EXPECT_FALSE(w.f.PianoShown);
}

// Resizing to 0×0 must leave no part with a negative width or height.
TEST(Layout, AMinimisedWindowGivesNoNegativeSizes) {
    LoadedWindow w;
    Form1_Resize(w.f, w.host, 0, 0);
    for (const Control* c : {&w.f.Picture1, &w.f.Picture2, &w.f.fraVSlide, &w.f.PictureSlide}) {
        EXPECT_GE(c->width, 0);
        EXPECT_GE(c->height, 0);
    }
    // Back to a normal size, everything is where it belongs again.
    Form1_Resize(w.f, w.host, 14865, 8040);
    // 14865 is the width Load records, and 8040 − 600 = 7440. Panel top 6340 = 8040 − 1700 is the
    // one-row panel placement.
    EXPECT_EQ(w.f.Picture2.height, 7440);
    EXPECT_EQ(w.f.fraPanel.top, 6340);
}

TEST(Layout, PanelFramesNeverOverlapAndFitFrom800Pixels) {
    LoadedWindow w;
    // Strict rectangle overlap: frames that only share an edge do not count.
    const auto overlap = [](const Control& a, const Control& b) {
        return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
               b.top < a.top + a.height;
    };
    // Widths 3000 to 30000 in steps of 750, always at height 8040, with the frames fetched again
    // after each resize.
    for (std::int32_t width = 3000; width <= 30000; width += 750) {
        Form1_Resize(w.f, w.host, width, 8040);
        const Control* frames[] = {&w.f.fraScores, &w.f.fraTitle, &w.f.fraOptions};
        for (int i = 0; i < 3; ++i) {
            for (int j = i + 1; j < 3; ++j) {
                EXPECT_FALSE(overlap(*frames[i], *frames[j])) << width << ": frames " << i << ", " << j;
            }
            // From a window 800 pixels wide (the toolbar takes some), every frame is whole.
            if (width >= 11000) {
                // From width 11000 up, each frame must end within the panel's width and height.
                EXPECT_LE(frames[i]->left + frames[i]->width, w.f.fraPanel.width) << width << ": frame " << i;
                EXPECT_LE(frames[i]->top + frames[i]->height, w.f.fraPanel.height)
                    << width << ": frame " << i;
            }
        }
        // The piano is never wider than the window.
        EXPECT_LE(w.f.fraPiano.left + w.f.fraPiano.width, width) << width;
        // The piano's left edge also stays at or right of 0.
        EXPECT_GE(w.f.fraPiano.left, 0) << width;
    }
}

} // namespace
} // namespace scorvia::testing
