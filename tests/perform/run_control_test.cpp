/*
 * Starts, stops and ticks runs through the window handlers with a fake host. The tests check the
 * state a start leaves, the two ways a start refuses, a stop that arrives right after a start, and
 * what each Timer2 tick does: the buzzer's flashing, the end of a run, the view's glide, and the
 * panel and piano slides. Most tests begin from RunFixture, which loads the notes and clicks
 * Start. The others load a score by hand so they can choose the hand mode first.
 */
#include "perform/chord_advance.h"
#include "run_helpers.h"

namespace scorvia::testing {
namespace {

// MIDI keys; the run stores them as key indices 21 lower.
constexpr int C = 60, D = 62;

TEST(RunControl, StartPreparesTheRunInOrder) {
    RunFixture r({{0, C}, {48, D}});
    EXPECT_TRUE(r.f.run.RunActive);
    EXPECT_FALSE(r.f.run.Stopped);
    EXPECT_TRUE(r.f.CanQuit);
    EXPECT_EQ(r.f.options.HandMode, Hand::Both);
    EXPECT_TRUE(r.f.options.HandsInForce);
    EXPECT_EQ(r.f.imgHand.picture, ImageId::HandsTogetherInRun);
    EXPECT_FALSE(r.f.imgStart.enabled);
    EXPECT_TRUE(r.f.imgStop.enabled);
    EXPECT_FALSE(r.f.fraVSlide.visible);
    EXPECT_EQ(r.host.Count("DrawMusic(false)"), 1);
    EXPECT_EQ(r.host.Count("OpenMidiIn"), 1);
    EXPECT_EQ(r.host.Count("OpenMidiOut"), 1);
    // Input events are switched on last, after the score is drawn and both MIDI ports are opened.
    EXPECT_EQ(r.host.calls.back(), "InputEvents(on)");
}

TEST(RunControl, StartWithoutAPlayableNoteTellsThePlayer) {
    Form1 f;
    FakeHost host;
    // Both notes are on staff 1, the right hand, so the left hand alone has nothing to play. The
    // start shows one message, draws nothing and leaves the chosen hand mode as it was.
    LoadTestScore(f, {{0, C, 1, 1}, {48, D, 1, 1}});
    f.options.HandMode = Hand::Left;
    imgStart_Click(f, host);
    EXPECT_FALSE(f.run.RunActive);
    EXPECT_TRUE(f.run.Stopped);
    EXPECT_EQ(f.options.HandMode, Hand::Left);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.Count("DrawMusic(false)"), 0);
}

TEST(RunControl, StartWithoutAScoreDoesNothing) {
    Form1 f;
    FakeHost host;
    // With no score loaded, the start makes no host call at all.
    imgStart_Click(f, host);
    EXPECT_FALSE(f.run.RunActive);
    EXPECT_TRUE(host.calls.empty());
}

TEST(RunControl, AStopClickWaitingForTheStartLeavesAConsistentState) {
    // The start runs no window events, so a click on Stop made while it prepares the run is
    // handled after it: the run it stops is a whole one, and the next start ends by itself.
    Form1 f;
    FakeHost host;
    // The right hand's first chord comes after two left-hand notes: the start passes over them.
    LoadTestScore(f, {{0, C - 24, 1, 2}, {48, D - 24, 1, 2}, {96, C, 1, 1}});
    f.options.HandMode = Hand::Right;
    imgStart_Click(f, host);
    EXPECT_EQ(host.Count("ShowProgress"), 0);
    EXPECT_TRUE(f.run.RunActive);
    // The first expected chord is the right hand's C, held as key index C - 21, not the left-hand
    // notes at ticks 0 and 48.
    EXPECT_EQ(f.run.ExpectedNotes[0][0], C - 21);
    imgStop_Click(f, host);
    EXPECT_TRUE(f.run.Stopped);
    EXPECT_FALSE(f.run.RunActive);
    EXPECT_FALSE(f.options.HandsInForce);
    EXPECT_TRUE(f.imgStart.enabled);
    EXPECT_FALSE(f.imgStop.enabled);

    imgStart_Click(f, host);
    EXPECT_TRUE(f.run.RunActive);
    EXPECT_FALSE(f.run.Stopped);
    // With the music ended and silenced, Timer2 finishes the run within three ticks. The loop
    // stops at the first tick that sets Stopped.
    f.run.EndOfMusic = true;
    f.run.Silenced = true;
    for (int tick = 0; tick < 3 && !f.run.Stopped; ++tick) {
        Timer2_Timer(f, host);
    }
    EXPECT_TRUE(f.run.Stopped);
    EXPECT_FALSE(f.run.RunActive);
}

TEST(RunControl, BuzzerTogglesEveryFiftyMilliseconds) {
    RunFixture r({{0, C}, {48, D}});
    // Five buzz ticks at 50 ms alternate the background between 0xFF and 0 and sound a note on
    // each 0xFF tick, three in all. The sixth tick clears the colour, marks the buzz done and sets
    // the interval back to 150.
    r.f.run.BuzzTicks = 5;
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < 5; ++i) {
        Timer2_Timer(r.f, r.host);
        colours.push_back(r.f.BackColour);
        EXPECT_EQ(r.f.Timer2.interval, 50);
    }
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0xFF, 0, 0xFF, 0, 0xFF}));
    EXPECT_EQ(r.host.notesOn.size(), 3u);
    Timer2_Timer(r.f, r.host);
    EXPECT_EQ(r.f.BackColour, 0u);
    EXPECT_TRUE(r.f.run.BuzzDone);
    EXPECT_EQ(r.f.Timer2.interval, 150);
}

TEST(RunControl, RunEndsAfterTheBuzzerAndOneMoreTick) {
    // Five buzz ticks, the tick that ends the buzz and one more make seven. Statistics are shown,
    // and the statistics button enabled, only when NoStatsAfterRun is false.
    for (bool noStats : {false, true}) {
        RunFixture r({{0, C}, {48, D}});
        r.f.NoStatsAfterRun = noStats;
        r.f.run.BuzzTicks = 5;
        r.f.run.RunFinished = true;
        int ticks = 0;
        while (!r.f.run.Stopped && ticks < 20) {
            Timer2_Timer(r.f, r.host);
            ticks++;
        }
        EXPECT_EQ(ticks, 7);
        EXPECT_FALSE(r.f.run.RunActive);
        EXPECT_EQ(r.host.Count("ShowTimeAccuracy"), noStats ? 0 : 1);
        EXPECT_EQ(r.f.imgStat.enabled, !noStats);
    }
}

TEST(RunControl, ViewGlidesFasterThenSettles) {
    RunFixture r({{0, C}, {48, D}});
    r.f.run.FollowTarget = 200;
    r.f.Timer2.interval = 150;
    r.f.BaseTickInterval = 150;
    std::vector<std::int32_t> offsets;
    // The offset moves toward the target by a step that grows by one each tick (7, 8, 9, 10), and
    // the loop ends once the offset reaches 133. Afterwards the interval is back at the base 150
    // and the minimum is 50.
    for (int i = 0; i < 20 && r.f.view.FollowOffset < 133; ++i) {
        Timer2_Timer(r.f, r.host);
        offsets.push_back(r.f.view.FollowOffset);
    }
    EXPECT_EQ(std::vector<std::int32_t>(offsets.begin(), offsets.begin() + 4),
              (std::vector<std::int32_t>{7, 15, 24, 34}));
    EXPECT_EQ(offsets.back(), 133);
    EXPECT_EQ(r.f.Timer2.interval, 150);
    EXPECT_EQ(r.f.run.MinTickInterval, 50);
}

TEST(RunControl, PanelAndPianoSlideByHundredTwips) {
    RunFixture r({{0, C}, {48, D}});
    // On one tick the unwanted panel moves down 100 from 5000 to 5100, and the shown piano moves
    // up 100 from 5100 to 5000.
    r.f.Picture2.height = 5000;
    r.f.fraPanel = Control{};
    r.f.fraPanel.height = 1700;
    r.f.fraPanel.top = 5000;
    r.f.fraPianoBase.height = 1500;
    r.f.fraPianoBase.top = 5100;
    r.f.PianoShown = true;
    r.f.PanelWanted = false;
    Timer2_Timer(r.f, r.host);
    EXPECT_EQ(r.f.fraPanel.top, 5100); // leaves view: moves down while above 5050
    EXPECT_EQ(r.f.fraPianoBase.top, 5000);
}

TEST(RunControl, StopWithANarrowRangeSwitchesRepeatsOff) {
    RunFixture r({{0, C, 1}, {192, D, 2}});
    // The range ends at measure 1 while repeats are on. The stop turns repeats off, disables the
    // repeat button with the tooltip Ignore Repeats, and leaves both hands chosen with the hand
    // button enabled.
    r.f.score.range.RangeEndMeasure = 1;
    r.f.options.PlayRepeats = true;
    imgStop_Click(r.f, r.host);
    EXPECT_TRUE(r.f.run.Stopped);
    EXPECT_FALSE(r.f.options.PlayRepeats);
    EXPECT_FALSE(r.f.imgRepeat.enabled);
    EXPECT_EQ(r.f.imgRepeat.tooltip, "Ignore Repeats");
    EXPECT_EQ(r.f.options.HandMode, Hand::Both);
    EXPECT_TRUE(r.f.imgHand.enabled);
}

} // namespace
} // namespace scorvia::testing
