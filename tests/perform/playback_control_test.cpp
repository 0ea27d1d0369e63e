/*
 * Drives the play button, the guide mode's count-in and the metronome through the window handlers.
 * The host records its calls and every queued MIDI message. The tests check what reaches the
 * output queue, when the queue starts, and how the output control's flagged events move the
 * displayed chord. PlaybackHost links two paths: when the count-in ends and calls StartPlayback,
 * the host clicks the play button itself, so guide mode builds and starts the same queue a plain
 * play click would. Each Timer1 tick is one half-beat of the metronome clock, and ProcessNotes
 * receives the player's keys with times in milliseconds.
 */
#include "app/panel_controls.h"
#include "app/playback_control.h"
#include "app/run_control.h"
#include "app/run_view.h"
#include "fake_host.h"
#include "midi/sounding_notes.h"
#include "model/nearest.h"
#include "perform/chord_advance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace scorvia {
namespace {

using testing::FakeHost;
using testing::LoadTestScore;
using testing::TestNote;

/// Records what is queued on the output control; the play button reaches playback through it.
class PlaybackHost : public FakeHost {
public:
    // Holds the window so that StartPlayback can call the play handler on it; the form must
    // outlive the host.
    explicit PlaybackHost(Form1& form) : m_form(form) {}
    std::vector<QueuedMidiMessage> queued;

    // Runs the base behaviour first and then the play button's handler, so playback after a
    // count-in starts from the same code a click uses.
    void StartPlayback() override {
        FakeHost::StartPlayback();
        imgPlayMusic_Click(m_form, *this);
    }
    // Appends rather than replaces, so queued holds the messages of every QueueOutput call in call
    // order.
    void QueueOutput(const std::vector<QueuedMidiMessage>& added) override {
        calls.push_back("QueueOutput");
        queued.insert(queued.end(), added.begin(), added.end());
    }
    void StartOutputQueue() override { calls.push_back("StartOutputQueue"); }

    /// The queued notes in time order.
    std::vector<QueuedMidiMessage> Notes() const {
        std::vector<QueuedMidiMessage> notes;
        for (const QueuedMidiMessage& m : queued) {
            if (IsNoteMessage(m.message.status)) {
                notes.push_back(m);
            }
        }
        // Queued messages are not in time order, since a long note's off can come before a later
        // note's on. The stable sort orders them by time and keeps the queue's order among equal
        // times, so an off queued before an on at the same millisecond stays first.
        std::stable_sort(notes.begin(), notes.end(),
                         [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
        return notes;
    }

private:
    Form1& m_form;
};

/// Two hands, four chords in one measure.
void LoadTwoHands(Form1& f) {
    // Four chords, a quarter (48 ticks) apart at ticks 0, 48, 96 and 144, with keys 48 and 43 in
    // the left hand: six notes in all. At the tempo of 120 set below, the chords fall 500 ms
    // apart.
    LoadTestScore(f, {{0, 60}, {0, 48, 1, 2}, {48, 64}, {96, 67}, {96, 43, 1, 2}, {144, 72}});
    for (NoteRecord& r : f.score.Notes) {
        r.Dynamics = 80;
    }
    f.txtTempo.text = "120";
}

TEST(PlaybackControl, GuideModeCountsInThenPlaysAndJudgesThePlayerAlong) {
    Form1 f;
    PlaybackHost host(f);
    LoadTwoHands(f);
    f.options.Mode = Mode::Guide;
    f.options.GuideMode = true;
    f.ClickPhase = true; // left so by the metronome: the count-in still clicks four times
    imgStart_Click(f, host);
    ASSERT_TRUE(f.run.RunActive);
    EXPECT_EQ(host.Count("QueueOutput"), 1);
    EXPECT_EQ(host.Count("StartOutputQueue"), 0) << "the count-in starts the queue";
    EXPECT_EQ(host.Count("OpenMidiIn"), 1);
    // The count-in lasts ten Timer1 ticks. At 120 each tick is a 250 ms half-beat, so the count-in
    // takes 2500 ms.
    ASSERT_EQ(f.CountIn, 10);

    std::vector<int> clickTicks;
    int startTick = 0;
    // Twelve ticks cover the count-in's ten with two to spare, so a late start or an extra click
    // would show.
    for (int tick = 1; tick <= 12; ++tick) {
        const std::size_t clicks = host.notesOn.size();
        Timer1_Timer(f, host);
        if (host.notesOn.size() > clicks) {
            EXPECT_EQ(host.notesOn.back(), std::make_pair(kClickNote, kClickChannel));
            clickTicks.push_back(tick);
        }
        if (startTick == 0 && host.Count("StartOutputQueue") == 1) {
            startTick = tick;
        }
    }
    // A click every other tick gives four clicks, one a beat, and the queue starts on the tenth
    // tick.
    EXPECT_EQ(clickTicks, (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(startTick, 10);
    EXPECT_EQ(host.Count("StartOutputQueue"), 1);

    // The player plays exactly what the queue sounds, at its times after the count-in.
    for (const QueuedMidiMessage& m : host.Notes()) {
        const bool on = (m.message.status & 0xF0) == 0x90;
        ProcessNotes(f, host, m.message.data1, on ? m.message.data2 : 0, 2500 + m.timeMs);
    }
    // All six notes of both hands are judged correct.
    const MarkCounts marks = CountMarks(f.score);
    EXPECT_EQ(marks.correct, 6);
    EXPECT_EQ(marks.wrong, 0);
    // The guide mode ignores the output control's events: the player moves the display.
    const std::int32_t chord = f.run.ChordTimeIndex;
    MIDIOutput1_Event10(f, host, 1);
    MIDIOutput1_Event12(f, host);
    EXPECT_EQ(f.run.ChordTimeIndex, chord);
    EXPECT_TRUE(f.PlaybackActive);
}

TEST(PlaybackControl, PlayingMovesTheDisplayChordByChordAndEndsWithTheQueue) {
    Form1 f;
    PlaybackHost host(f);
    LoadTwoHands(f);
    // A plain play click has no count-in: the queue starts at once, input events are switched off,
    // MIDI in is never opened, and no statistics follow the run.
    imgPlayMusic_Click(f, host);
    EXPECT_EQ(host.Count("StartOutputQueue"), 1);
    EXPECT_EQ(host.Count("InputEvents(off)"), 1);
    EXPECT_EQ(host.Count("OpenMidiIn"), 0);
    EXPECT_TRUE(f.NoStatsAfterRun);
    EXPECT_TRUE(f.PlaybackActive);
    EXPECT_TRUE(f.OpenDevicesOnStart);

    // Gives the keys of the chord the display expects, as MIDI keys (key index plus 21), sorted.
    // Slots with a negative index are empty and are skipped.
    auto expectedKeys = [&f] {
        std::vector<int> keys;
        for (const auto& s : f.run.ExpectedNotes) {
            if (s[0] >= 0) {
                keys.push_back(s[0] + 21);
            }
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // Before any event, the first chord is shown: the right hand's 60 and the left hand's 48.
    EXPECT_EQ(expectedKeys(), (std::vector<int>{48, 60}));
    // Each flagged message, as the output control sends it, shows the chord it starts.
    std::vector<std::vector<int>> shown;
    // The queue is copied and sorted by time so that events are replayed in the order the output
    // would send them.
    std::vector<QueuedMidiMessage> order = host.queued;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
    for (const QueuedMidiMessage& m : order) {
        if (m.eventFlag != 0) {
            MIDIOutput1_Event10(f, host, m.eventFlag);
            shown.push_back(expectedKeys());
        }
    }
    // The first three flags bring up chords two to four. The fourth flag is the end of the queue,
    // and it leaves the last chord shown.
    EXPECT_EQ(shown, (std::vector<std::vector<int>>{{64}, {43, 67}, {72}, {72}}));
    MIDIOutput1_Event12(f, host);
    EXPECT_EQ(host.Count("CloseMidiOut"), 2); // reopened before queuing, closed at the end
    EXPECT_FALSE(f.PlaybackActive);
    EXPECT_TRUE(f.run.Stopped);
    EXPECT_FALSE(f.run.RunActive);
}

TEST(PlaybackControl, StopEndsTheCountInAndClosesTheOutput) {
    Form1 f;
    PlaybackHost host(f);
    LoadTwoHands(f);
    f.options.Mode = Mode::Guide;
    f.options.GuideMode = true;
    imgStart_Click(f, host);
    // One tick into the count-in, before its first click.
    Timer1_Timer(f, host);
    imgStop_Click(f, host);
    EXPECT_EQ(f.CountIn, 0);
    EXPECT_FALSE(f.PlaybackActive);
    // Once the count-in is cleared, further ticks must neither click nor start the queue.
    for (int tick = 0; tick < 12; ++tick) {
        Timer1_Timer(f, host);
    }
    EXPECT_EQ(host.Count("StartOutputQueue"), 0);
    EXPECT_TRUE(host.notesOn.empty());
}

TEST(PlaybackControl, MetronomeClicksOnceABeatOnExactHalfBeats) {
    Form1 f;
    FakeHost host;
    f.MetronomeOn = true;
    // At 97 and 41, 30000 / tempo is not a whole number of milliseconds; at 97 it is 309.28 ms.
    for (int tempo : {120, 97, 41}) {
        VScroll1_Change(f, tempo);
        host.notesOn.clear();
        std::int64_t elapsed = f.Timer1.interval;
        std::vector<int> frames;
        for (int tick = 1; tick <= 1000; ++tick) {
            Timer1_Timer(f, host);
            if (tick <= 4) {
                frames.push_back(ImageNumber(f.imgMetronome.picture));
            }
            // After every tick, the elapsed time equals the exact half-beat time rounded, so
            // rounding never piles up. At 97 the intervals therefore vary between 309 and 310 ms.
            // The count starts from the interval set before the first tick.
            ASSERT_EQ(elapsed, nearest(tick * 30000.0 / tempo)) << tempo << " tick " << tick;
            elapsed += f.Timer1.interval;
        }
        // 1000 half-beat ticks give 500 clicks, one per beat, at every tempo.
        EXPECT_EQ(host.notesOn.size(), 500u) << tempo;
        EXPECT_EQ(frames.size(), 4u);
        // Over the first four ticks the metronome picture shows only these three frames.
        EXPECT_EQ(std::set<int>(frames.begin(), frames.end()), (std::set<int>{11, 12, 13}));
    }
}

TEST(PlaybackControl, CountInLength) {
    // Each case gives a first measure number, that measure's length in ticks, and the count-in
    // length CountInTicks must return. Measure 0 is an upbeat; 192 ticks is four quarters of 48.
    struct Case {
        const char* what;
        std::int16_t firstMeasure;
        std::int32_t firstMeasureLength;
        std::int32_t ticks;
    };
    // A 96-tick upbeat is two whole quarter beats, and the count-in stays at 10. A 72-tick upbeat
    // is one and a half beats, three half-beat ticks of 24, and the count-in drops to 9.
    const Case cases[] = {
        {"no upbeat", 1, 192, 10},
        {"upbeat of whole beats", 0, 96, 10},
        {"upbeat of a beat and a half", 0, 72, 9},
    };
    for (const Case& c : cases) {
        Form1 f;
        LoadTestScore(f, {{0, 60, c.firstMeasure}, {48, 62, c.firstMeasure}});
        for (NoteRecord& r : f.score.Notes) {
            r.TypeName = "quarter";
        }
        f.score.FirstMeasureLength = c.firstMeasureLength;
        EXPECT_EQ(CountInTicks(f), c.ticks) << c.what;
    }
}

} // namespace
} // namespace scorvia
