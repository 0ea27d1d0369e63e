#pragma once

#include "state/control.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scorvia {

class MidiInput;
class MidiOutput;
class DirectMidiOut;
class MidiEventSink;
class MidiClock;
class MidiDriver;

/// A control that starts with a caption.
inline Control CaptionedControl(std::string text) {
    Control control;
    control.text = std::move(text);
    return control;
}

/// A list box of a dialog: its entries and the selected position (−1 none).
struct ListBoxState {
    Control control;
    std::vector<std::string> items;
    std::int32_t ListIndex = -1;
};

/// The device dialog `frmMidi` without widgets: the Qt dialog paints it and forwards clicks.
struct MidiDialogState {
    std::string Caption = "Midi Mapper";
    bool Visible = false;
    Control lblMidiIn = CaptionedControl("Midi In");
    Control lblMidiOut = CaptionedControl("Midi Out");
    Control lblOK = CaptionedControl("OK");
    ListBoxState lstMidiIn;
    ListBoxState lstMidiOut;
};

/// The window's MIDI state: device choice, what the lists found, the controls, and the hooks
/// through which other areas hear of incoming notes and of the output queue. Booleans keep the
/// window's convention in meaning (True/False) but are plain bool.
struct MidiSession {
    std::int16_t MidiInDevice = 0;  ///< position in the input list = input device number
    std::int16_t MidiOutDevice = 0; ///< position in the output list; 0 is the mapper (device −1)
    bool MidiInPresent = false;
    bool MidiOutPresent = false;
    std::string SysexText; ///< the last system exclusive received, bytes 0xF0..0xF7

    MidiDialogState frmMidi;

    /// The controls, shared with the MIDI system that made them (AttachMidiSystem); null until
    /// then, which behaves like a system with no devices.
    std::shared_ptr<MidiInput> MIDIInput1;
    std::shared_ptr<MidiOutput> MIDIOutput1;
    std::shared_ptr<DirectMidiOut> MidiOutHandle;
    std::shared_ptr<MidiEventSink> Events;

    /// Every incoming note-on and note-off, after the thru echo: note, velocity (0 = release),
    /// input time stamp in milliseconds.
    std::function<void(std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime)> ProcessNotes;
    /// The output control's events: a flagged queued message has been sent / the queue has ended.
    std::function<void(std::int32_t nFlag)> OutputEvent10;
    std::function<void()> OutputEvent12;
};

/// One key of the on-screen piano (a graphical check box): the control's colours and caption, and
/// its value (1 while drawn pressed).
struct PianoKey : Control {
    std::int16_t Value = 0;
    std::string FontName;
    std::int16_t FontSize = 0;
    bool IsBlack = false; ///< by its place on the keyboard, whatever colour it shows
};

/// The on-screen piano: 88 keys, key index k = MIDI note k + 21, inside the frame `fraPiano` of the
/// window (positions are relative to that frame).
struct PianoState {
    std::array<PianoKey, 88> key{};
};

} // namespace scorvia
