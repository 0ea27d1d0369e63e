/*
 * Tests the MIDI input path: a loopback driver plays bytes into a MidiInput, which stamps them
 * from a manual clock, queues them only between Start and Stop, and announces waiting messages
 * through a MidiEventSink. The flood tests use MidiWindow, whose input reaches the window's
 * ProcessNotes callback through DrainMidiEvents. They check that a full queue keeps the oldest
 * messages and counts the rest. They also check that a device thread racing the window thread
 * never reorders or repeats a message. The last test closes and reopens the input while a thread
 * keeps playing into it.
 */
#include "midi_test_support.h"

#include "midi/midi_event_sink.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace scorvia {
namespace {

using test::MidiWindow;

// Far more messages than the input queue keeps, so the flood tests always overflow it.
constexpr int kFlood = 100'000;

// Packs a sequence number into a note-on's data bytes, high 7 bits first, so a receiver rebuilds
// it as note * 128 + velocity; e.g. 300 gives data bytes 2 and 44 (2 * 128 + 44 = 300). Numbers
// repeat every 16384.
std::vector<std::uint8_t> SequencedNote(int sequence) {
    // 14 bits of the sequence number in the two data bytes.
    return {0x90, static_cast<std::uint8_t>((sequence >> 7) & 0x7F),
            static_cast<std::uint8_t>(sequence & 0x7F)};
}

// The clock starts at 5,000,000 us and Start is taken there, so a message played 250 ms later
// carries timeMs 250: times count from Start, not from clock zero.
TEST(MidiInput, StampsMessagesInMillisecondsFromStartAndQueuesOnlyWhileStarted) {
    auto driver = std::make_shared<LoopbackMidiDriver>(1, 0);
    auto clock = std::make_shared<ManualMidiClock>(5'000'000);
    auto events = std::make_shared<MidiEventSink>();
    MidiInput input(driver, clock, events);
    ASSERT_EQ(input.Open(), kMidiOk);
    EXPECT_EQ(input.State(), 1);
    driver->Play(0, {0x90, 60, 1}); // open but not started: not queued
    input.Start();
    clock->AdvanceMs(250);
    driver->Play(0, {0x90, 61, 1});
    input.Stop();
    driver->Play(0, {0x90, 62, 1});
    ASSERT_EQ(input.QueueCount(), 1u);
    // TakeOldest removes the message, which is why the count drops to zero afterwards.
    const auto message = input.TakeOldest();
    EXPECT_EQ(message->data1, 61);
    EXPECT_EQ(message->timeMs, 250);
    EXPECT_EQ(input.QueueCount(), 0u);
}

// One notification per drain: once one is posted, further messages add none until RearmEvent, and
// turning delivery on with messages already queued posts one at once.
TEST(MidiInput, AnnouncesWaitingMessagesOncePerDrainAndOnlyWithEventsOn) {
    auto driver = std::make_shared<LoopbackMidiDriver>(1, 0);
    auto events = std::make_shared<MidiEventSink>();
    MidiInput input(driver, std::make_shared<ManualMidiClock>(), events);
    input.Open();
    input.Start();
    driver->Play(0, {0x90, 60, 1});
    EXPECT_EQ(events->Size(), 0u) << "delivery is off";
    input.SetEventsEnabled(true);
    EXPECT_EQ(events->Size(), 1u) << "switching delivery on announces what already waits";
    driver->Play(0, {0x90, 61, 1});
    driver->Play(0, {0x90, 62, 1});
    EXPECT_EQ(events->Size(), 1u);
    input.RearmEvent();
    driver->Play(0, {0x90, 63, 1});
    EXPECT_EQ(events->Size(), 2u);
}

// With no reader the queue keeps the first kDefaultCapacity messages and counts every later one as
// dropped, so kept plus dropped equals kFlood.
TEST(MidiInput, FloodWithoutReaderKeepsTheOldestAndCountsTheRest) {
    MidiWindow window;
    window.OpenDevices();
    for (int i = 0; i < kFlood; ++i) {
        window.driver->Play(0, SequencedNote(i));
    }
    const std::size_t kept = window.form.midi.MIDIInput1->QueueCount();
    EXPECT_EQ(kept, MidiInputQueue::kDefaultCapacity);
    EXPECT_EQ(window.form.midi.MIDIInput1->DroppedCount(), kFlood - kept);
    DrainMidiEvents(window.form);
    ASSERT_EQ(window.notes.size(), kept);
    for (std::size_t i = 0; i < kept; ++i) {
        // ProcessNotes receives the two data bytes as note and onOff, so this rebuilds the number
        // SequencedNote packed and requires play order.
        ASSERT_EQ(window.notes[i].note * 128 + window.notes[i].onOff, static_cast<int>(i));
    }
}

TEST(MidiInput, FloodFromADeviceThreadIsHandledInOrderAndNeverTwice) {
    MidiWindow window;
    window.OpenDevices();
    window.form.midi.MIDIOutput1->Close(); // the echo would only record 100,000 copies
    std::atomic<bool> done{false};
    std::thread device([&] {
        for (int i = 0; i < kFlood; ++i) {
            window.driver->Play(0, SequencedNote(i));
        }
        done = true;
    });
    // Keeps draining until the device thread is done and both the input queue and the event sink
    // are empty, so every kept message has reached ProcessNotes before the checks.
    while (!done || window.form.midi.MIDIInput1->QueueCount() > 0 || window.form.midi.Events->Size() > 0) {
        DrainMidiEvents(window.form);
        std::this_thread::yield();
    }
    device.join();
    // Rebuild full sequence numbers from their low 14 bits: they must keep rising.
    long previous = -1;
    for (const auto& n : window.notes) {
        const long low = n.note * 128 + n.onOff;
        // The forward distance of the 14-bit value modulo 16384; e.g. previous 16383 and low 2
        // give (2 - 16383 + 16384) % 16384 = 3, so previous becomes 16386. The first message, 0,
        // gives step 1 from -1. A step of 0 means the same message came twice.
        long step = (low - previous % 16384 + 16384) % 16384;
        ASSERT_NE(step, 0) << "message handled twice after " << previous;
        previous += step;
    }
    // Rebuilt numbers stay below kFlood, and handled plus dropped account for every message
    // played.
    EXPECT_LT(previous, kFlood);
    EXPECT_EQ(window.notes.size() + window.form.midi.MIDIInput1->DroppedCount(),
              static_cast<std::size_t>(kFlood));
}

// Asserts nothing about delivery: the test passes if 50 close, reopen and drain rounds against a
// sending thread complete.
TEST(MidiInput, ClosingWhileTheDeviceSendsIsSafe) {
    MidiWindow window;
    window.OpenDevices();
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop) {
            window.driver->Play(0, {0x90, 60, 100});
        }
    });
    for (int i = 0; i < 50; ++i) {
        CloseMidiINDeviceEX(window.form);
        OpenMidiINDeviceEX(window.form);
        DrainMidiEvents(window.form);
    }
    stop = true;
    device.join();
    SUCCEED();
}

} // namespace
} // namespace scorvia
