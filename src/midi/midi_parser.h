#pragma once

#include "midi/midi_message.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace scorvia {

/// Turns the raw bytes a device delivers into whole messages: it follows running status, lets
/// real-time bytes interrupt other messages, collects system exclusive up to a size limit, and drops
/// what cannot be a message (stray data bytes, undefined statuses, truncated messages). One parser
/// serves one device and is used on that device's thread only.
class MidiParser {
public:
    using Emit = std::function<void(MidiMessage&&)>;

    /// System-exclusive messages longer than this are dropped whole rather than cut.
    static constexpr std::size_t kMaxSysexBytes = 4096;

    /// Parses `count` bytes, calling `emit` for each complete message.
    void Feed(const std::uint8_t* bytes, std::size_t count, const Emit& emit);

    /// Ends one packet of a transport that delivers whole messages: a channel or system common
    /// message still missing data bytes is dropped, since no later packet may complete it. Running
    /// status and an open system exclusive carry over.
    void EndPacket();

    /// Forgets everything, as when the device is opened again.
    void Reset();

    /// Messages dropped as malformed since the last Reset.
    std::size_t Dropped() const { return m_dropped; }

private:
    void DataByte(std::uint8_t byte, const Emit& emit);
    void StatusByte(std::uint8_t byte, const Emit& emit);
    void AbortSysex();

    std::uint8_t m_runningStatus = 0;
    std::uint8_t m_pending[3] = {0, 0, 0};
    int m_pendingCount = 0;
    int m_pendingLength = 0;
    bool m_inSysex = false;
    bool m_sysexTooLong = false;
    std::string m_sysex;
    std::size_t m_dropped = 0;
};

} // namespace scorvia
