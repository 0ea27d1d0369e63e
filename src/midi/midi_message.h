#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace scorvia {

/// One complete MIDI message as the controls pass it around: a channel, system common or real-time
/// message in up to three bytes, or a whole system-exclusive message in `sysex`.
struct MidiMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::int32_t timeMs = 0; ///< input: milliseconds since the input was started
    std::string sysex;       ///< status 0xF0 only: every byte from 0xF0 to 0xF7 inclusive
};

/// A message waiting in the output queue.
struct QueuedMidiMessage {
    MidiMessage message;
    std::int32_t timeMs = 0;    ///< milliseconds after the queue was started
    std::int32_t eventFlag = 0; ///< non-zero: report the message when it has been sent
};

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kActiveSensing = 0xFE;
constexpr std::uint8_t kSystemReset = 0xFF;

/// Bytes a message with this status byte takes, the status included; 0 for bytes that do not start
/// a message of fixed length (data bytes, system exclusive, its end and the undefined statuses).
int MidiMessageLength(std::uint8_t status);

/// True for note-off and note-on on any channel (0x80..0x9F).
inline bool IsNoteMessage(std::uint8_t status) {
    return status >= 0x80 && status <= 0x9F;
}

/// Writes the message's bytes into `out` (at least 3 bytes) and returns how many; system exclusive
/// is not written here (its bytes are `sysex`), nor a status that starts no message.
std::size_t MidiMessageBytes(const MidiMessage& message, std::uint8_t* out);

/// A short message packed the way the direct output takes it: status in the low byte, then data 1
/// and data 2.
constexpr std::uint32_t PackShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return static_cast<std::uint32_t>(status) | (static_cast<std::uint32_t>(data1) << 8) |
           (static_cast<std::uint32_t>(data2) << 16);
}

MidiMessage UnpackShortMessage(std::uint32_t packed);

} // namespace scorvia
