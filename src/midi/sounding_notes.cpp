#include "midi/sounding_notes.h"
#include "state/colours.h"

#include "midi/midi_devices.h"
#include "midi/midi_output.h"
#include "state/form1.h"

#include <algorithm>

namespace scorvia {

using namespace colours;

namespace {

constexpr std::int32_t kFirstKeyNote = 21;
constexpr std::int32_t kClickVelocity = 69;
constexpr std::int32_t kKeyCount = 88;
// The 52 white keys sit centred in the window's 16635-twip piano frame.
constexpr std::int32_t kPianoMargin = (16635 - (51 * kWhiteKeyPitch + kWhiteKeyWidth)) / 2;

bool ValidKey(std::int32_t index) {
    return index >= 0 && index < kKeyCount;
}

void SendOnOutputControl(Form1& form, std::uint8_t status, std::int32_t note, std::uint8_t velocity) {
    MidiOutput* output = form.midi.MIDIOutput1.get();
    if (!output || output->State() != 1 || note < 0 || note > 127) {
        return;
    }
    MidiMessage message;
    message.status = status;
    message.data1 = static_cast<std::uint8_t>(note);
    message.data2 = velocity;
    output->SendNow(message);
}

void SendDirect(Form1& form, std::int32_t Index, std::int32_t numChannel, std::uint32_t status,
                std::uint32_t velocity) {
    DirectMidiOut* direct = form.midi.MidiOutHandle.get();
    // Values outside a byte's MIDI range would spill into the neighbouring bytes of the packed
    // message and send some other message.
    if (!direct || Index < 0 || Index > 127 || numChannel < 0 || numChannel > 15) {
        return;
    }
    direct->ShortMsg(static_cast<std::uint32_t>(Index) * 256 + status + velocity * 65536 +
                     static_cast<std::uint32_t>(numChannel));
}

} // namespace

bool IsBlackKeyNote(std::int32_t note) {
    switch (((note % 12) + 12) % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

void InitPianoKeys(Form1& form) {
    PianoState& piano = form.piano;
    std::int32_t whiteLeft = kPianoMargin;
    for (std::int32_t k = 0; k < kKeyCount; ++k) {
        PianoKey& key = piano.key[static_cast<std::size_t>(k)];
        key.IsBlack = IsBlackKeyNote(k + kFirstKeyNote);
        key.top = 0;
        if (key.IsBlack) {
            // Centred on the border between the white keys on either side.
            key.width = kBlackKeyWidth;
            key.height = kBlackKeyHeight;
            key.left = whiteLeft - (kBlackKeyWidth - 15) / 2;
            key.backColour = kBlackKeyColour;
            key.text = "\r\n\u2022";
        } else {
            key.width = kWhiteKeyWidth;
            key.height = kWhiteKeyHeight;
            key.left = whiteLeft;
            whiteLeft += kWhiteKeyPitch;
            key.backColour = kWhiteKeyColour;
            key.text = "\r\n\r\n\u2022";
        }
        key.FontName = "Times New Roman";
        key.FontSize = 24;
        key.foreColour = key.backColour;
        key.enabled = true;
        key.visible = true;
        key.Value = 0;
    }
}

void StartNoteEX(Form1& form, std::int16_t nIndex) {
    SendOnOutputControl(form, 0x90, nIndex + kFirstKeyNote, 69);
}

void StopNoteEX(Form1& form, std::int16_t nIndex) {
    SendOnOutputControl(form, 0x80, nIndex + kFirstKeyNote, 0);
}

void StartMIDINote(Form1& form, std::int32_t Index, std::int32_t numChannel) {
    const auto velocity = static_cast<std::uint32_t>(std::clamp<std::int32_t>(form.BuzzVelocity, 0, 127));
    SendDirect(form, Index, numChannel, 0x90, velocity);
}

void StopMIDINote(Form1& form, std::int32_t Index, std::int32_t numChannel) {
    SendDirect(form, Index, numChannel, 0x80, 0);
}

void key_MouseDown(Form1& form, std::int16_t Index) {
    if (!ValidKey(Index) || !form.piano.key[static_cast<std::size_t>(Index)].enabled) {
        return;
    }
    form.piano.key[static_cast<std::size_t>(Index)].Value = 1;
    // A click is a key of the keyboard: during a run the judges hear it.
    PlayWindowNote(form, Index + kFirstKeyNote, kClickVelocity);
}

void key_MouseUp(Form1& form, std::int16_t Index) {
    // No check of `enabled`: a key disabled while held must still let its note go.
    if (!ValidKey(Index)) {
        return;
    }
    PlayWindowNote(form, Index + kFirstKeyNote, 0);
    form.piano.key[static_cast<std::size_t>(Index)].Value = 0;
}

} // namespace scorvia
