#include "midi/midi_devices.h"

#include "midi/midi_input.h"
#include "midi/midi_log.h"
#include "midi/midi_output.h"
#include "midi/sounding_notes.h"
#include "state/form1.h"
#include "state/prompter.h"

#include <algorithm>
#include <string>

namespace scorvia {

namespace {

// Entry for a device that vanished between counting and naming: the entry keeps its place so
// that list positions still map to device numbers.
std::string UnavailableName(int device) {
    return "(device " + std::to_string(device) + " unavailable)";
}

void SelectListIndex(ListBoxState& list, std::int32_t index) {
    list.ListIndex = (index >= 0 && index < static_cast<std::int32_t>(list.items.size())) ? index : -1;
}

void HandleInputMessage(Form1& form, const MidiMessage& message) {
    MidiSession& midi = form.midi;
    MidiOutput* output = midi.MIDIOutput1.get();
    const bool outputOpen = output && output->State() == 1;
    if (message.status >= 0xF0) {
        // System messages are never judged; system exclusive is kept and passed on.
        if (!message.sysex.empty()) {
            midi.SysexText = message.sysex;
            if (outputOpen) {
                output->SendNow(message);
            }
        }
        return;
    }
    if (outputOpen) {
        output->SendNow(message);
    }
    if (IsNoteMessage(message.status) && midi.ProcessNotes) {
        // A note-off carries a release velocity that is no strike: the judges see every release
        // as velocity 0, whichever of the two ways the keyboard sends it.
        const bool noteOff = (message.status & 0xF0) == 0x80;
        midi.ProcessNotes(message.data1, noteOff ? 0 : message.data2, message.timeMs);
    }
}

/// The open input's device went away: it is closed here, on the window thread, and whoever listens
/// is told. A report about an opening closed since is stale.
void InputLost(Form1& form, std::uint64_t opening) {
    const std::shared_ptr<MidiInput> input = form.midi.MIDIInput1;
    if (!input || input->State() == 0 || input->Opening() != opening) {
        return;
    }
    MidiLog(MidiLogLevel::Warning, "MIDI input " + std::to_string(form.midi.MidiInDevice) + " has gone away");
    // What it sent before it went is still handled.
    MIDIInput1_Event10(form);
    CloseMidiINDeviceEX(form);
    if (const std::function<void()> listener = input->LostListener()) {
        listener();
    }
}

/// An open output's device went away: every output open on that device is released here, on the
/// window thread, and whoever listens is told once. A queue that is playing plays on unheard, so a
/// playback or a guided run moves and ends as it would have. A report about an opening closed
/// since is stale.
void OutputLost(Form1& form, const MidiEvent& event) {
    const std::shared_ptr<MidiOutput> output = form.midi.MIDIOutput1;
    const std::shared_ptr<DirectMidiOut> direct = form.midi.MidiOutHandle;
    const bool controlOpen = output && output->State() != 0;
    const bool directOpen = direct && direct->IsOpen();
    int device = 0;
    if (event.flag == kLostOutputControl && controlOpen && output->Opening() == event.generation) {
        device = output->Device();
    } else if (event.flag == kLostDirectOutput && directOpen && direct->Opening() == event.generation) {
        device = direct->Device();
    } else {
        return;
    }
    MidiLog(MidiLogLevel::Warning, "MIDI output " + std::to_string(device) + " has gone away");
    if (controlOpen && output->Device() == device) {
        output->Disconnect();
    }
    if (directOpen && direct->Device() == device) {
        direct->Close();
    }
    if (output) {
        if (const std::function<void()> listener = output->LostListener()) {
            listener();
        }
    }
}

} // namespace

void AttachMidiSystem(Form1& form, std::shared_ptr<MidiDriver> driver, std::shared_ptr<MidiClock> clock) {
    if (!clock) {
        clock = std::make_shared<SteadyMidiClock>();
    }
    MidiSession& midi = form.midi;
    midi.Events = std::make_shared<MidiEventSink>();
    midi.MIDIInput1 = std::make_shared<MidiInput>(driver, clock, midi.Events);
    midi.MIDIOutput1 = std::make_shared<MidiOutput>(driver, clock, midi.Events);
    midi.MidiOutHandle = std::make_shared<DirectMidiOut>(driver, midi.Events);
}

void frmMidi_Load(Form1& form) {
    MidiSession& midi = form.midi;
    MidiDialogState& dialog = midi.frmMidi;
    dialog.lstMidiIn.items.clear();
    dialog.lstMidiOut.items.clear();
    midi.MidiInPresent = false;
    midi.MidiOutPresent = false;

    if (MidiOutput* output = midi.MIDIOutput1.get()) {
        const int count = output->DeviceCount();
        for (int device = -1; device < count; ++device) {
            output->SetDevice(device);
            dialog.lstMidiOut.items.push_back(output->DeviceName().value_or(UnavailableName(device)));
            midi.MidiOutPresent = true;
        }
    }
    SelectListIndex(dialog.lstMidiOut, midi.MidiOutDevice);

    if (MidiInput* input = midi.MIDIInput1.get()) {
        const int count = input->DeviceCount();
        for (int device = 0; device < count; ++device) {
            input->SetDevice(device);
            dialog.lstMidiIn.items.push_back(input->DeviceName().value_or(UnavailableName(device)));
            midi.MidiInPresent = true;
        }
    }
    SelectListIndex(dialog.lstMidiIn, midi.MidiInDevice);
    dialog.Visible = true;
}

void lstMidiIn_Click(Form1& form, std::int32_t listIndex) {
    ListBoxState& list = form.midi.frmMidi.lstMidiIn;
    SelectListIndex(list, listIndex);
    if (list.ListIndex >= 0) {
        form.midi.MidiInDevice = static_cast<std::int16_t>(list.ListIndex);
    }
}

void lstMidiOut_Click(Form1& form, std::int32_t listIndex) {
    ListBoxState& list = form.midi.frmMidi.lstMidiOut;
    SelectListIndex(list, listIndex);
    if (list.ListIndex >= 0) {
        form.midi.MidiOutDevice = static_cast<std::int16_t>(list.ListIndex);
    }
}

void lblOK_Click(Form1& form) {
    form.midi.frmMidi.Visible = false;
}

void Image6_Click(Form1& form, const std::function<void()>& showDialog) {
    frmMidi_Load(form);
    if (showDialog) {
        showDialog();
    }
    form.midi.frmMidi.Visible = false;
    OpenMidiINDeviceEX(form);
    OpenMidiOUTDeviceEX(form);
}

void OpenMidiINDeviceEX(Form1& form) {
    MidiInput* input = form.midi.MIDIInput1.get();
    if (!input) {
        return;
    }
    if (input->State() != 0) {
        input->Stop();
        input->Reset();
        input->Close();
    }
    if (!form.midi.MidiInPresent) {
        return;
    }
    if (input->State() > 0) {
        input->Close();
    }
    input->SetDevice(form.midi.MidiInDevice);
    // The filter goes on before the device opens, so no active sensing slips in between.
    input->SetFilter(kActiveSensing, true);
    const int result = input->Open();
    if (result != kMidiOk) {
        MidiLog(MidiLogLevel::Warning, "MIDI input " + std::to_string(form.midi.MidiInDevice) +
                                           " did not open, rc = " + std::to_string(result));
        return;
    }
    input->Start();
}

void CloseMidiINDeviceEX(Form1& form) {
    MidiInput* input = form.midi.MIDIInput1.get();
    if (!input || input->State() == 0) {
        return;
    }
    input->Stop();
    input->CleanUp();
    input->Close();
}

void OpenMidiOUTDeviceEX(Form1& form) {
    MidiOutput* output = form.midi.MIDIOutput1.get();
    if (!output) {
        return;
    }
    if (output->State() != 0) {
        output->Stop();
        output->Reset();
        output->Close();
    }
    if (!form.midi.MidiOutPresent) {
        return;
    }
    if (output->State() > 0) {
        output->Close();
    }
    output->SetDevice(form.midi.MidiOutDevice - 1);
    const int result = output->Open();
    if (result != kMidiOk) {
        MidiLog(MidiLogLevel::Warning, "MIDI output " + std::to_string(form.midi.MidiOutDevice - 1) +
                                           " did not open, rc = " + std::to_string(result));
        form.midi.MidiOutDevice = 0;
    }
}

void CloseMidiOutDeviceEX(Form1& form) {
    MidiOutput* output = form.midi.MIDIOutput1.get();
    if (!output || output->State() == 0) {
        return;
    }
    output->Stop();
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 0; note < 128; ++note) {
            MidiMessage noteOff;
            noteOff.status = static_cast<std::uint8_t>(0x90 + channel);
            noteOff.data1 = static_cast<std::uint8_t>(note);
            output->SendNow(noteOff);
        }
    }
    output->Reset();
    output->Close();
}

void device_Click(Form1& form, Prompter& prompter, std::int16_t /*Index*/) {
    DirectMidiOut* direct = form.midi.MidiOutHandle.get();
    if (!direct) {
        return; // no MIDI system in this build
    }
    direct->Close();
    const int result = direct->Open(form.midi.MidiOutDevice - 1);
    if (result != kMidiOk) {
        prompter.MessageBox("Couldn't open midi out, rc = " + std::to_string(result), "Scorvia",
                            PromptButtons::Ok, PromptIcon::Critical);
    }
}

void CloseDirectMidiOut(Form1& form) {
    if (DirectMidiOut* direct = form.midi.MidiOutHandle.get()) {
        direct->Close();
    }
}

void SendBuzzerVoice(Form1& form) {
    if (DirectMidiOut* direct = form.midi.MidiOutHandle.get()) {
        direct->ShortMsg(kBuzzerVoice);
    }
}

void SetMidiInputEvents(Form1& form, bool enabled) {
    if (MidiInput* input = form.midi.MIDIInput1.get()) {
        input->SetEventsEnabled(enabled);
    }
}

void MIDIInput1_Event10(Form1& form) {
    // Keep the control alive even if a yielded-to handler replaces it.
    const std::shared_ptr<MidiInput> input = form.midi.MIDIInput1;
    if (!input) {
        return;
    }
    input->RearmEvent();
    // Handle what is there now; what a flood adds meanwhile waits for the next event, so the
    // window keeps running.
    std::size_t budget = input->QueueCount();
    while (budget-- > 0) {
        // Taken off the queue as it is read: a nested run never sees it again.
        const std::optional<MidiMessage> message = input->TakeOldest();
        if (!message) {
            break; // a nested run drained the rest
        }
        HandleInputMessage(form, *message);
    }
    input->AnnounceIfWaiting();
}

void PlayWindowNote(Form1& form, std::int32_t note, std::int32_t velocity) {
    if (note < 0 || note > 127) {
        return;
    }
    const std::shared_ptr<MidiInput> input = form.midi.MIDIInput1;
    if (input && input->EventsEnabled()) {
        MidiMessage message;
        message.status = velocity > 0 ? 0x90 : 0x80;
        message.data1 = static_cast<std::uint8_t>(note);
        message.data2 = static_cast<std::uint8_t>(std::clamp(velocity, 0, 127));
        message.timeMs = input->TimeStampMs();
        HandleInputMessage(form, message);
        return;
    }
    constexpr std::int32_t kFirstKey = 21;
    if (velocity > 0) {
        StartNoteEX(form, static_cast<std::int16_t>(note - kFirstKey));
    } else {
        StopNoteEX(form, static_cast<std::int16_t>(note - kFirstKey));
    }
}

void DrainMidiEvents(Form1& form) {
    const std::shared_ptr<MidiEventSink> events = form.midi.Events;
    if (!events) {
        return;
    }
    while (const std::optional<MidiEvent> event = events->Take()) {
        const std::shared_ptr<MidiOutput> output = form.midi.MIDIOutput1;
        switch (event->kind) {
        case MidiEventKind::InputWaiting:
            MIDIInput1_Event10(form);
            break;
        case MidiEventKind::OutputFlag:
            // Events of a queue run that has since been stopped or restarted are stale.
            if (output && event->generation == output->Generation() && form.midi.OutputEvent10) {
                form.midi.OutputEvent10(event->flag);
            }
            break;
        case MidiEventKind::QueueEnded:
            if (output && event->generation == output->Generation() && form.midi.OutputEvent12) {
                form.midi.OutputEvent12();
            }
            break;
        case MidiEventKind::InputLost:
            InputLost(form, event->generation);
            break;
        case MidiEventKind::OutputLost:
            OutputLost(form, *event);
            break;
        }
    }
}

} // namespace scorvia
