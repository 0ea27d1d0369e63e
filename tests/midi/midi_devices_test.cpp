/*
 * Tests for the MIDI device dialog, for opening and closing outputs and inputs, and for handling
 * input messages, all driven through a test::MidiWindow and its driver. Each test sets device
 * numbers or driver faults, then calls the form's functions such as frmMidi_Load, device_Click,
 * OpenDevices and DrainMidiEvents. Afterwards it checks the driver's record of openings and sent
 * bytes, the window's judged notes and the prompts shown. Input tests open the devices first and
 * call ClearSent so that bytes sent while opening do not count. Played messages are handled only
 * once DrainMidiEvents runs.
 */
#include "midi_test_support.h"

#include "midi/midi_event_sink.h"
#include "midi/sounding_notes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace scorvia {
namespace {

using test::MidiWindow;

// The output list puts the mapper at index 0, so MidiOutDevice 2 selects list index 2, "Loopback
// Out 2". The input list has no mapper, so MidiInDevice 1 selects "Loopback In 2".
TEST(MidiDialog, ListsTheMapperFirstThenTheOutputsAndSelectsTheCurrentDevices) {
    MidiWindow window;
    window.form.midi.MidiOutDevice = 2;
    window.form.midi.MidiInDevice = 1;
    frmMidi_Load(window.form);
    const MidiDialogState& dialog = window.form.midi.frmMidi;
    EXPECT_EQ(dialog.Caption, "Midi Mapper");
    EXPECT_EQ(dialog.lblMidiIn.text, "Midi In");
    EXPECT_EQ(dialog.lblMidiOut.text, "Midi Out");
    EXPECT_EQ(dialog.lblOK.text, "OK");
    EXPECT_EQ(dialog.lstMidiOut.items,
              (std::vector<std::string>{"MIDI Mapper", "Loopback Out 1", "Loopback Out 2"}));
    EXPECT_EQ(dialog.lstMidiIn.items, (std::vector<std::string>{"Loopback In 1", "Loopback In 2"}));
    EXPECT_EQ(dialog.lstMidiOut.ListIndex, 2);
    EXPECT_EQ(dialog.lstMidiIn.ListIndex, 1);
    EXPECT_TRUE(window.form.midi.MidiInPresent);
    EXPECT_TRUE(window.form.midi.MidiOutPresent);
    EXPECT_TRUE(dialog.Visible);
    lblOK_Click(window.form);
    EXPECT_FALSE(dialog.Visible);
}

// MidiInDevice still names a device after the unplug, yet no input opens and ListIndex -1 leaves
// the input list with nothing selected.
TEST(MidiDialog, ASystemWithoutDevicesListsOnlyTheMapperAndLeavesTheInputClosed) {
    MidiWindow window;
    window.driver->Unplug();
    window.form.midi.MidiInDevice = 1; // chosen before the keyboard was unplugged
    window.OpenDevices();
    EXPECT_EQ(window.form.midi.frmMidi.lstMidiOut.items, (std::vector<std::string>{"MIDI Mapper"}));
    EXPECT_TRUE(window.form.midi.frmMidi.lstMidiIn.items.empty());
    EXPECT_EQ(window.form.midi.frmMidi.lstMidiIn.ListIndex, -1);
    EXPECT_FALSE(window.form.midi.MidiInPresent);
    EXPECT_EQ(window.form.midi.MIDIInput1->State(), 0);
    EXPECT_EQ(window.form.midi.MIDIOutput1->State(), 1) << "the mapper is always there";
}

// Output list entries map to driver indices one lower, so the mapper at entry 0 opens as "out:-1".
// Tracing the openings: device_Click(0) gives "out:-1", then OpenDevices opens input "1" and
// output entry 0, "out:-1" again. Setting MidiOutDevice to 2 then opens "out:1".
TEST(MidiDevices, ChoosingTheFirstOutputEntryOpensTheMapperOnBothOutputPaths) {
    MidiWindow window;
    device_Click(window.form, window.prompter, 0);
    window.OpenDevices(1, 0);
    EXPECT_EQ(window.driver->Openings(), (std::vector<std::string>{"out:-1", "1", "out:-1"}));
    window.form.midi.MidiOutDevice = 2;
    device_Click(window.form, window.prompter, 0);
    OpenMidiOUTDeviceEX(window.form);
    EXPECT_EQ(window.driver->Openings().back(), "out:1");
    EXPECT_TRUE(window.prompter.shown.empty());
}

// The failure is on the mapper (-1). The prompt shows the failure code's number. Nothing is sent
// after it, neither the buzzer voice nor a note.
TEST(MidiDevices, DirectOutputFailureIsReportedWithItsCodeAndSendsNothing) {
    MidiWindow window;
    window.driver->FailOpen(true, -1, kMidiAllocated);
    device_Click(window.form, window.prompter, 0);
    ASSERT_EQ(window.prompter.shown.size(), 1u);
    EXPECT_EQ(window.prompter.shown[0].text, "Couldn't open midi out, rc = 4");
    EXPECT_EQ(window.prompter.shown[0].icon, PromptIcon::Critical);
    SendBuzzerVoice(window.form);
    StartMIDINote(window.form, 60, 1);
    EXPECT_TRUE(window.Sent().empty());
}

// Output entry 2 is driver index 1, which is set to fail. MidiOutDevice falls back to 0 and the
// output stays closed without a prompt.
TEST(MidiDevices, OutputControlThatFailsToOpenFallsBackToTheMapperChoice) {
    MidiWindow window;
    window.driver->FailOpen(true, 1, kMidiError);
    window.OpenDevices(0, 2);
    EXPECT_EQ(window.form.midi.MidiOutDevice, 0);
    EXPECT_EQ(window.form.midi.MIDIOutput1->State(), 0);
    EXPECT_TRUE(window.prompter.shown.empty()) << "the output control's failure is silent";
}

TEST(MidiDevices, UnpluggedInputThatFailsToOpenLeavesTheInputClosed) {
    MidiWindow window;
    window.driver->FailOpen(false, 0, kMidiBadDevice);
    window.OpenDevices();
    EXPECT_EQ(window.form.midi.MIDIInput1->State(), 0);
    // Play returning false shows that no open input receives the message.
    EXPECT_FALSE(window.driver->Play(0, {0x90, 60, 1}));
}

TEST(MidiDevices, BuzzerVoiceIsProgram29OnChannelIndex1) {
    MidiWindow window;
    device_Click(window.form, window.prompter, 0);
    SendBuzzerVoice(window.form);
    // Sent() renders bytes as hex: C1 is a program change on channel index 1, and 1D is 29.
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"C1 1D"}));
}

TEST(MidiOutClose, ClosingAnUnopenedOutputSendsNothing) {
    MidiWindow window;
    CloseMidiOutDeviceEX(window.form);
    EXPECT_TRUE(window.Sent().empty());
}

// 2048 is 16 channels times 128 notes. Message i is a note-on with velocity 0, status 0x90 + i/128
// and note i%128; for example i = 130 gives status 0x91 and note 2. Only control-change messages
// may follow.
TEST(MidiOutClose, SweepsEveryNoteOfEveryChannelThenResetsAndCloses) {
    MidiWindow window;
    window.OpenDevices();
    window.driver->ClearSent();
    CloseMidiOutDeviceEX(window.form);
    const auto sent = window.driver->SentMessages();
    ASSERT_GE(sent.size(), 2048u);
    for (int i = 0; i < 2048; ++i) {
        const auto& bytes = sent[static_cast<std::size_t>(i)].bytes;
        ASSERT_EQ(bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x90 + i / 128),
                                                    static_cast<std::uint8_t>(i % 128), 0}))
            << "message " << i;
    }
    for (std::size_t i = 2048; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].bytes[0] & 0xF0, 0xB0) << "only the reset's all-notes-off follow";
    }
    EXPECT_EQ(window.form.midi.MIDIOutput1->State(), 0);
    // The first close left State at 0, so a second close sends nothing.
    window.driver->ClearSent();
    CloseMidiOutDeviceEX(window.form);
    EXPECT_TRUE(window.Sent().empty());
}

TEST(MidiInputEvent, NoteOnVelocityZeroAndNoteOffAreEchoedUnchangedAndJudgedAsReleases) {
    MidiWindow window;
    window.OpenDevices();
    window.driver->ClearSent();
    // Moving the clock to 40 ms before playing is what makes the first note's time 40.
    window.clock->AdvanceMs(40);
    window.driver->Play(0, {0x90, 60, 100});
    window.driver->Play(0, {0x90, 60, 0});
    // Both a velocity-0 note-on and a note-off are judged with onOff 0. Each is echoed with its
    // own bytes, so the release velocity 0x40 stays on the echo.
    window.driver->Play(0, {0x83, 62, 64}); // a note-off with release velocity, on channel 4
    DrainMidiEvents(window.form);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"90 3C 64", "90 3C 00", "83 3E 40"}));
    ASSERT_EQ(window.notes.size(), 3u);
    EXPECT_EQ(window.notes[0].onOff, 100);
    EXPECT_EQ(window.notes[0].time, 40);
    EXPECT_EQ(window.notes[1].onOff, 0);
    EXPECT_EQ(window.notes[2].note, 62);
    EXPECT_EQ(window.notes[2].onOff, 0);
}

TEST(MidiInputEvent, OtherChannelMessagesAreEchoedButNotJudged) {
    MidiWindow window;
    window.OpenDevices();
    window.driver->ClearSent();
    window.driver->Play(0, {0xB0, 64, 127}); // sustain pedal
    window.driver->Play(0, {0xE0, 0, 64});
    // A program change is two bytes long and echoes as "C0 03". None of these three messages
    // reaches ProcessNotes.
    window.driver->Play(0, {0xC0, 3});
    DrainMidiEvents(window.form);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"B0 40 7F", "E0 00 40", "C0 03"}));
    EXPECT_TRUE(window.notes.empty());
}

TEST(MidiInputEvent, SystemMessagesAreNeverJudgedAndActiveSensingNeverQueued) {
    MidiWindow window;
    window.OpenDevices();
    window.driver->ClearSent();
    window.driver->Play(0, {0xFE});
    // Active sensing is checked before any drain: it never enters the input queue or the event
    // list.
    EXPECT_EQ(window.form.midi.MIDIInput1->QueueCount(), 0u);
    EXPECT_EQ(window.form.midi.Events->Size(), 0u);
    window.driver->Play(0, {0xF8});
    // Clock, song position and reset are drained, yet none of them is echoed or judged.
    window.driver->Play(0, {0xF2, 1, 2});
    window.driver->Play(0, {0xFF});
    DrainMidiEvents(window.form);
    EXPECT_TRUE(window.notes.empty());
    EXPECT_TRUE(window.Sent().empty());
}

TEST(MidiInputEvent, SysexIsKeptAndForwardedOnlyWhileTheOutputIsOpen) {
    MidiWindow window;
    window.OpenDevices();
    window.driver->ClearSent();
    const std::vector<std::uint8_t> identity{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    window.driver->Play(0, identity);
    DrainMidiEvents(window.form);
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"F0 7E 7F 06 01 F7"}));
    // SysexText keeps the sysex bytes as a string, byte for byte.
    EXPECT_EQ(window.form.midi.SysexText, std::string(identity.begin(), identity.end()));

    CloseMidiOutDeviceEX(window.form);
    window.driver->ClearSent();
    window.driver->Play(0, {0xF0, 0x43, 0x10, 0xF7});
    DrainMidiEvents(window.form);
    EXPECT_TRUE(window.Sent().empty());
    // With the output closed, the sysex is still stored but not forwarded.
    EXPECT_EQ(window.form.midi.SysexText, "\xF0\x43\x10\xF7");
    EXPECT_TRUE(window.notes.empty());
}

TEST(MidiInputEvent, WithoutAnOpenOutputNotesAreStillJudged) {
    MidiWindow window;
    window.OpenDevices();
    CloseMidiOutDeviceEX(window.form);
    window.driver->ClearSent();
    window.driver->Play(0, {0x90, 64, 90});
    DrainMidiEvents(window.form);
    EXPECT_TRUE(window.Sent().empty());
    // Judging does not depend on the echo: the note is judged with nothing sent.
    ASSERT_EQ(window.notes.size(), 1u);
}

TEST(MidiInputEvent, AMessageArrivingWhileOneIsJudgedIsHandledOnceAfterIt) {
    // The handler lets no window event run: a message that arrives while a note is being judged
    // waits for the next input event instead of entering the handler again.
    MidiWindow window;
    window.OpenDevices();
    int depth = 0;
    int deepest = 0;
    std::vector<int> judged;
    window.form.midi.ProcessNotes = [&](std::int32_t note, std::int32_t, std::int32_t) {
        deepest = std::max(deepest, ++depth);
        judged.push_back(note);
        if (note == 60) {
            // Note 70 arrives while 60 is being judged. It is queued behind 61 to 63 rather than
            // entering the handler again, which is why deepest stays 1.
            window.driver->Play(0, {0x90, 70, 1});
        }
        --depth;
    };
    for (std::uint8_t note = 60; note < 64; ++note) {
        window.driver->Play(0, {0x90, note, 1});
    }
    DrainMidiEvents(window.form);
    EXPECT_EQ(judged, (std::vector<int>{60, 61, 62, 63, 70}));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(window.form.midi.MIDIInput1->QueueCount(), 0u);
}

TEST(MidiInputEvent, MalformedInputIsDroppedWithoutHandlingAnythingTwice) {
    MidiWindow window;
    window.OpenDevices();
    window.driver->ClearSent();
    window.driver->Play(0, {0x90, 60});              // truncated
    // One packet carrying running status yields two notes: 62 with velocity 90 (0x5A), echoed as a
    // full three-byte message with its status restored.
    window.driver->Play(0, {0x90, 60, 100, 62, 90}); // running status
    window.driver->Play(0, {0xF4, 0xF5, 0xFD});      // undefined
    window.driver->Play(0, {61, 1});                 // data without status
    // Truncated, undefined, status-less and empty packets are dropped before judging or echo.
    window.driver->Play(0, {});
    DrainMidiEvents(window.form);
    std::vector<int> judged;
    for (const auto& n : window.notes) {
        judged.push_back(n.note);
    }
    EXPECT_EQ(judged, (std::vector<int>{60, 62}));
    EXPECT_EQ(window.Sent(), (std::vector<std::string>{"90 3C 64", "90 3E 5A"}));
}

TEST(MidiEvents, StaleOrMissingHandlersAreHarmless) {
    MidiWindow window;
    window.form.midi.ProcessNotes = nullptr;
    window.OpenDevices();
    window.driver->Play(0, {0x90, 60, 1});
    // The scheduler is settled before draining so that the end event of the empty queue is already
    // posted when DrainMidiEvents runs.
    window.form.midi.MIDIOutput1->Start(); // an empty queue ends at once, nobody listens
    window.form.midi.MIDIOutput1->Scheduler().Settle();
    DrainMidiEvents(window.form);
    // An event list left empty after the drain shows that the end event met no listener and that
    // the note found no ProcessNotes handler, without failing.
    EXPECT_EQ(window.form.midi.Events->Size(), 0u);

    // A form with no MIDI system attached takes every open, close, click and drain call without
    // showing a prompt.
    Form1 bare; // no MIDI system attached at all
    OpenMidiINDeviceEX(bare);
    OpenMidiOUTDeviceEX(bare);
    device_Click(bare, window.prompter, 0);
    CloseMidiOutDeviceEX(bare);
    DrainMidiEvents(bare);
    EXPECT_TRUE(window.prompter.shown.empty());
}

} // namespace
} // namespace scorvia
