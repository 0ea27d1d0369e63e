#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace scorvia {

struct Form1;
class Prompter;
class MidiDriver;
class MidiClock;

/// Makes the input, output and direct-output controls on `driver` and puts them, with a fresh
/// event sink, into the window's state. Without a clock the steady clock is used.
void AttachMidiSystem(Form1& form, std::shared_ptr<MidiDriver> driver,
                      std::shared_ptr<MidiClock> clock = nullptr);

/// The device dialog: fills both lists and selects the current devices; a list click stores the
/// clicked position; the "OK" label hides the dialog.
void frmMidi_Load(Form1& form);
void lstMidiIn_Click(Form1& form, std::int32_t listIndex);
void lstMidiOut_Click(Form1& form, std::int32_t listIndex);
void lblOK_Click(Form1& form);

/// The "Midi Manager" command: loads the dialog, lets `showDialog` run it modally, then opens the
/// input and the output control on the chosen devices.
void Image6_Click(Form1& form, const std::function<void()>& showDialog);

void OpenMidiINDeviceEX(Form1& form);
void CloseMidiINDeviceEX(Form1& form);
void OpenMidiOUTDeviceEX(Form1& form);
/// Silences every note of every channel (2048 note-offs), then resets and closes the output.
void CloseMidiOutDeviceEX(Form1& form);

/// Reopens the direct output on the chosen output device; a failure is reported through
/// `prompter`. Index is not used (the hidden menu's item).
void device_Click(Form1& form, Prompter& prompter, std::int16_t Index);
/// Closes the direct output (window unload).
void CloseDirectMidiOut(Form1& form);
/// The buzzer's voice on the direct output: program 29 on channel index 1.
void SendBuzzerVoice(Form1& form);
/// Switches the input control's event delivery on or off.
void SetMidiInputEvents(Form1& form, bool enabled);

/// The input control's event: handles what waits in the input queue, each message once, even when
/// the window yields and the handler is entered again.
void MIDIInput1_Event10(Form1& form);

/// A note played on the window instead of a MIDI keyboard (the on-screen piano, the computer
/// keyboard); velocity 0 releases it. While the input control delivers events (a run listens) it
/// takes the way of a message from the keyboard, time-stamped on the input's clock: echoed to the
/// output and handed to the judges. Otherwise it only sounds on the output control.
void PlayWindowNote(Form1& form, std::int32_t note, std::int32_t velocity);

/// Window thread: takes every event the MIDI threads have posted and runs its handler.
void DrainMidiEvents(Form1& form);

} // namespace scorvia
