#pragma once

#include "midi/midi_message.h"

#include <cstdint>
#include <span>
#include <vector>

namespace scorvia {

/// Ticks per quarter note of the files written here: fine enough that every millisecond time comes
/// back within half a millisecond at any tempo up to 500 quarters a minute.
constexpr std::int32_t kSmfDivision = 960;

/// A standard MIDI file (format 0, one track) holding the queued channel messages at their times,
/// with a tempo event of `quartersPerMinute` at the start so players and notation programs keep the
/// score's beat. Markers (status 0xFF) and system messages are left out; equal times keep their
/// order.
std::vector<std::uint8_t> WriteStandardMidiFile(std::span<const QueuedMidiMessage> messages,
                                                double quartersPerMinute);

} // namespace scorvia
