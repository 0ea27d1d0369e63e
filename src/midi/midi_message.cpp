/*
 * Sizes and encodes short MIDI messages. MidiMessageLength gives each status byte's fixed length,
 * and MidiMessageBytes uses it to decide how many written bytes count. UnpackShortMessage reverses
 * the packed form that the direct output takes.
 */
#include "midi/midi_message.h"

namespace scorvia {

int MidiMessageLength(std::uint8_t status) {
    if (status < 0x80) {
        return 0;
    }
    if (status < 0xF0) {
        const std::uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte. For example, 0xC5 gives kind
        // 0xC0 and length 2, while note-on 0x93 gives 3.
        return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 2;
    case 0xF2: // song position
        return 3;
    case 0xF6: // tune request
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        return 1;
    default: // 0xF0, 0xF7 and the undefined 0xF4, 0xF5, 0xF9, 0xFD
        return 0;
    }
}

std::size_t MidiMessageBytes(const MidiMessage& message, std::uint8_t* out) {
    const int length = MidiMessageLength(message.status);
    if (length == 0) {
        return 0;
    }
    out[0] = message.status;
    // Three bytes are written whatever the length, and the masking keeps data from reading as a
    // status byte.
    out[1] = message.data1 & 0x7F;
    out[2] = message.data2 & 0x7F;
    return static_cast<std::size_t>(length);
}

MidiMessage UnpackShortMessage(std::uint32_t packed) {
    MidiMessage message;
    message.status = static_cast<std::uint8_t>(packed & 0xFF);
    message.data1 = static_cast<std::uint8_t>((packed >> 8) & 0x7F);
    message.data2 = static_cast<std::uint8_t>((packed >> 16) & 0x7F);
    return message;
}

} // namespace scorvia
