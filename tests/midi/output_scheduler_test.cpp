/*
 * Tests the timed queue of MidiOutput. Messages enqueued with a time in ms go out through the
 * loopback driver once a manual clock reaches that time after Start. Flagged messages and the
 * queue's end reach the window through OutputEvent10 and OutputEvent12 when DrainMidiEvents runs.
 * Stop, Close and an unplugged device each change what is sent or reported. QueueWindow's
 * AdvanceTo sets the clock, settles the scheduler and drains window events, so each check sees a
 * settled state; one test instead runs on the real clock.
 */
#include "midi_test_support.h"

#include "midi/midi_devices.h"
#include "midi/midi_event_sink.h"

#include <gtest/gtest.h>
#include <thread>

namespace scorvia {
namespace {

using test::MidiWindow;

// Builds a queued message: note-ons (status 90 to 9F) get data2 80 and every other status 0, so
// Timed(10, 0x95, 60) is sent as "95 3C 50".
QueuedMidiMessage Timed(std::int32_t timeMs, std::uint8_t status, std::uint8_t data1, std::int32_t flag = 0) {
    QueuedMidiMessage queued;
    queued.timeMs = timeMs;
    queued.eventFlag = flag;
    queued.message.status = status;
    queued.message.data1 = data1;
    queued.message.data2 = status >= 0x90 && status < 0xA0 ? 80 : 0;
    return queued;
}

// A window whose output control is open on the mapper, with the events recorded as text.
struct QueueWindow : MidiWindow {
    // OutputEvent10 is stored as "flag N" and OutputEvent12 as "end", in drain order.
    std::vector<std::string> events;
    // Clearing the sent log after OpenDevices leaves only what the queue itself sends in Sent.
    QueueWindow() {
        OpenDevices();
        form.midi.OutputEvent10 = [this](std::int32_t flag) {
            events.push_back("flag " + std::to_string(flag));
        };
        form.midi.OutputEvent12 = [this] { events.push_back("end"); };
        driver->ClearSent();
    }
    MidiOutput& Output() { return *form.midi.MIDIOutput1; }
    // Times count from the instant Start read the clock; with the window's clock at 1,000,000 us,
    // AdvanceTo(25) sets 1,025,000 us. Settle sends everything due before the drain delivers the
    // events.
    void AdvanceTo(std::int64_t msFromStart) {
        clock->SetUs(startUs + msFromStart * 1000);
        Output().Scheduler().Settle();
        DrainMidiEvents(form);
    }
    // Reading the start time before starting keeps AdvanceTo on the same zero; settling and
    // draining at once sends messages due at 0 and lets an empty queue report its end.
    void Start() {
        startUs = clock->NowUs();
        Output().Start();
        Output().Scheduler().Settle();
        DrainMidiEvents(form);
    }
    std::int64_t startUs = 0;
};

// Equal times keep enqueue order: both messages at 10 go out, 60 then 62, before the one at 20 and
// the one at 30.
TEST(OutputQueue, SendsInTimeOrderAtTheirTimesKeepingTheOrderOfEqualTimes) {
    QueueWindow window;
    window.Output().Enqueue(Timed(30, 0x95, 64));
    window.Output().Enqueue(Timed(10, 0x95, 60));
    window.Output().Enqueue(Timed(20, 0x85, 60));
    window.Output().Enqueue(Timed(10, 0x95, 62));
    window.Start();
    EXPECT_TRUE(window.Sent().empty());
    window.AdvanceTo(9);
    EXPECT_TRUE(window.Sent().empty()) << "nothing before its time";
    window.AdvanceTo(10);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"95 3C 50", "95 3E 50"}));
    window.AdvanceTo(35);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"95 3C 50", "95 3E 50", "85 3C 00", "95 40 50"}));
}

// Only messages with flag 1 raise OutputEvent10: by 60 ms only the one at 50 has, and after 150
// the end follows once.
TEST(OutputQueue, ReportsFlaggedMessagesAndTheEndOnTheWindowThread) {
    QueueWindow window;
    window.Output().Enqueue(Timed(0, 0x95, 60, 0));
    window.Output().Enqueue(Timed(0, 0x85, 60, 0));
    window.Output().Enqueue(Timed(50, 0x95, 62, 1));
    window.Output().Enqueue(Timed(100, 0x95, 64, 1));
    window.Output().Enqueue(Timed(150, 0x85, 64, 0));
    window.Start();
    EXPECT_TRUE(window.events.empty());
    window.AdvanceTo(60);
    EXPECT_EQ(window.events, (std::vector<std::string>{"flag 1"}));
    window.AdvanceTo(200);
    EXPECT_EQ(window.events, (std::vector<std::string>{"flag 1", "flag 1", "end"}));
    window.AdvanceTo(400);
    EXPECT_EQ(window.events.size(), 3u) << "the end is reported once";
}

TEST(OutputQueue, StartingAnEmptyQueueEndsItAtOnce) {
    QueueWindow window;
    window.Start();
    EXPECT_EQ(window.events, (std::vector<std::string>{"end"}));
}

// Status FF entries take their place in the queue but produce no bytes; only the program change
// "C0 00" goes out.
TEST(OutputQueue, MarkerStatusIsQueuedButNeverSent) {
    QueueWindow window;
    window.Output().Enqueue(Timed(0, 0xFF, 9));
    window.Output().Enqueue(Timed(0, 0xFF, 3));
    window.Output().Enqueue(Timed(0, 0xC0, 0));
    window.Start();
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"C0 00"}));
}

// Stop empties the queue, and a flag event already posted for the stopped run is not passed to
// OutputEvent10 when later drained.
TEST(OutputQueue, StopDiscardsTheRestAndItsEventsAreStale) {
    QueueWindow window;
    window.Output().Enqueue(Timed(10, 0x95, 60, 1));
    window.Output().Enqueue(Timed(20, 0x95, 62, 1));
    window.Start();
    // The flag of the first message is posted, but the window stops the queue before draining.
    window.clock->SetUs(window.startUs + 10'000);
    window.Output().Scheduler().Settle();
    window.Output().Stop();
    DrainMidiEvents(window.form);
    window.AdvanceTo(100);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"95 3C 50"}));
    EXPECT_TRUE(window.events.empty()) << "events of a stopped queue must not move the display";
    EXPECT_EQ(window.Output().QueueCount(), 0u);
}

// By 25 ms the messages at 0, 10 and 20 are sent; after Close none of the remaining seven goes
// out, even at 500 ms.
TEST(OutputQueue, ClosingTheOutputStopsTheQueueWithoutSendingMore) {
    QueueWindow window;
    for (int i = 0; i < 10; ++i) {
        window.Output().Enqueue(Timed(i * 10, 0x95, static_cast<std::uint8_t>(60 + i)));
    }
    window.Start();
    window.AdvanceTo(25);
    window.Output().Close();
    const auto sentAtClose = window.Sent().size();
    window.AdvanceTo(500);
    EXPECT_EQ(sentAtClose, 3u);
    EXPECT_EQ(window.Sent().size(), sentAtClose);
}

TEST(OutputQueue, ClosedOutputStillPlaysTheQueueToItsEnd) {
    // Playback goes on (silently) when no output could be opened: the display still advances.
    QueueWindow window;
    // Closed before Start: the queue still runs, raising its flag and end with no bytes sent.
    window.Output().Close();
    window.Output().Enqueue(Timed(10, 0x95, 60, 1));
    window.Start();
    window.AdvanceTo(20);
    EXPECT_TRUE(window.Sent().empty());
    EXPECT_EQ(window.events, (std::vector<std::string>{"flag 1", "end"}));
}

TEST(OutputQueue, RunsOnTheSteadyClock) {
    // The real clock, with no timing asserted: everything queued arrives, in order.
    Form1 form;
    // AttachMidiSystem gets no manual clock here, and the loopback has no ports besides the
    // mapper, which Open uses.
    auto driver = std::make_shared<LoopbackMidiDriver>(0, 0);
    AttachMidiSystem(form, driver);
    bool ended = false;
    form.midi.OutputEvent12 = [&] { ended = true; };
    MidiOutput& output = *form.midi.MIDIOutput1;
    ASSERT_EQ(output.Open(), kMidiOk);
    for (int i = 0; i < 5; ++i) {
        output.Enqueue(Timed(i * 2, 0x95, static_cast<std::uint8_t>(60 + i)));
    }
    output.Start();
    // Drains on this thread until OutputEvent12 reports the end; the five messages, due at 0 to 8
    // ms, must all have been sent in order by then.
    while (!ended) {
        DrainMidiEvents(form);
        std::this_thread::yield();
    }
    const auto sent = driver->SentMessages();
    ASSERT_EQ(sent.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sent[static_cast<std::size_t>(i)].bytes[1], 60 + i);
    }
}

// The queue and the direct output both sit on Loopback Out 1, so one unplug takes both: the lost
// listener must run once, both must close, and no message box may appear. The playback then still
// raises its three flags and its end with nothing sent.
TEST(OutputQueue, OutputUnpluggedMidPlaybackIsReleasedAndToldOnceWhileThePlaybackPlaysOnToItsEnd) {
    QueueWindow window;
    window.form.midi.MidiOutDevice = 1; // Loopback Out 1, for the queue and the direct output
    OpenMidiOUTDeviceEX(window.form);
    device_Click(window.form, window.prompter, 0);
    int lost = 0;
    window.Output().SetLostListener([&] { ++lost; });
    window.Output().Enqueue(Timed(0, 0x95, 60, 1));
    window.Output().Enqueue(Timed(50, 0x95, 62, 1));
    window.Output().Enqueue(Timed(100, 0x95, 64, 1));
    window.driver->ClearSent();
    window.Start();
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"95 3C 50"}));

    // The checks follow a drain, so any handling passed to the window thread has run before them.
    window.driver->Unplug();
    DrainMidiEvents(window.form);
    EXPECT_EQ(lost, 1) << "both outputs on the device went: one report";
    EXPECT_EQ(window.Output().State(), 0);
    EXPECT_FALSE(window.form.midi.MidiOutHandle->IsOpen());
    EXPECT_TRUE(window.prompter.shown.empty());

    window.driver->ClearSent();
    window.AdvanceTo(200);
    EXPECT_EQ(window.events, (std::vector<std::string>{"flag 1", "flag 1", "flag 1", "end"}))
        << "the playback moves and ends as it would have";
    EXPECT_TRUE(window.Sent().empty());
    EXPECT_EQ(lost, 1);
}

} // namespace
} // namespace scorvia
