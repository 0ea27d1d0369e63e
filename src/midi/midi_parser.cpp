/*
 * Assembles incoming bytes into messages as a small state machine. Feed splits bytes by their high
 * bit. StatusByte ends or begins a message, sets running status and handles system exclusive.
 * DataByte fills either the pending message or the sysex buffer, emitting once the length from
 * MidiMessageLength is reached. Malformed fragments are counted in m_dropped instead of being
 * emitted.
 */
#include "midi/midi_parser.h"

namespace scorvia {

namespace {

MidiMessage MakeMessage(const std::uint8_t* bytes, int count) {
    MidiMessage message;
    message.status = bytes[0];
    message.data1 = count > 1 ? bytes[1] : 0;
    message.data2 = count > 2 ? bytes[2] : 0;
    return message;
}

} // namespace

void MidiParser::Feed(const std::uint8_t* bytes, std::size_t count, const Emit& emit) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] & 0x80) {
            StatusByte(bytes[i], emit);
        } else {
            DataByte(bytes[i], emit);
        }
    }
}

void MidiParser::StatusByte(std::uint8_t byte, const Emit& emit) {
    // Real-time bytes may arrive in the middle of any message and leave it intact.
    if (byte >= 0xF8) {
        // 0xF9 and 0xFD have length 0 and count as dropped; pending data and running status are
        // left untouched either way.
        if (MidiMessageLength(byte) == 1) {
            emit(MakeMessage(&byte, 1));
        } else {
            ++m_dropped;
        }
        return;
    }
    if (m_pendingCount > 0) {
        ++m_dropped; // a message cut short by the next status
        m_pendingCount = 0;
    }
    if (byte == kSysexEnd) {
        if (!m_inSysex) {
            ++m_dropped;
            return;
        }
        m_inSysex = false;
        if (m_sysexTooLong) {
            ++m_dropped;
        } else {
            m_sysex.push_back(static_cast<char>(byte));
            MidiMessage message;
            message.status = kSysexStart;
            // Moving the buffer out leaves it in an unspecified state, and the clear below
            // restores it to empty.
            message.sysex = std::move(m_sysex);
            emit(std::move(message));
        }
        m_sysex.clear();
        return;
    }
    if (m_inSysex) {
        AbortSysex(); // any other status ends an unterminated system exclusive
    }
    if (byte == kSysexStart) {
        m_runningStatus = 0;
        m_inSysex = true;
        m_sysexTooLong = false;
        m_sysex.assign(1, static_cast<char>(byte));
        return;
    }
    const int length = MidiMessageLength(byte);
    // Only channel messages set running status; system common messages cancel it.
    m_runningStatus = byte < 0xF0 ? byte : 0;
    if (length == 0) {
        ++m_dropped;
        return;
    }
    if (length == 1) {
        emit(MakeMessage(&byte, 1));
        return;
    }
    m_pending[0] = byte;
    m_pendingCount = 1;
    m_pendingLength = length;
}

void MidiParser::DataByte(std::uint8_t byte, const Emit& emit) {
    if (m_inSysex) {
        // The +1 reserves room for the closing 0xF7. The buffer grows to at most 4095 bytes here,
        // so an emitted message holds at most 4096. Past that, data is discarded and the whole
        // message is dropped at its end.
        if (m_sysex.size() + 1 >= kMaxSysexBytes) {
            m_sysexTooLong = true;
        } else {
            m_sysex.push_back(static_cast<char>(byte));
        }
        return;
    }
    if (m_pendingCount == 0) {
        if (m_runningStatus == 0) {
            ++m_dropped; // data with no status to belong to
            return;
        }
        // Running status only ever holds a channel status, whose length is 2 or 3, so m_pending
        // cannot overflow. For example, 0x90 0x3C 0x40 0x3E 0x40 emits two note-ons, the second
        // built from running status.
        m_pending[0] = m_runningStatus;
        m_pendingCount = 1;
        m_pendingLength = MidiMessageLength(m_runningStatus);
    }
    m_pending[m_pendingCount++] = byte;
    if (m_pendingCount == m_pendingLength) {
        emit(MakeMessage(m_pending, m_pendingCount));
        m_pendingCount = 0;
    }
}

void MidiParser::EndPacket() {
    if (m_pendingCount > 0) {
        ++m_dropped;
        m_pendingCount = 0;
    }
}

void MidiParser::AbortSysex() {
    m_inSysex = false;
    m_sysexTooLong = false;
    m_sysex.clear();
    ++m_dropped;
}

void MidiParser::Reset() {
    m_runningStatus = 0;
    m_pendingCount = 0;
    m_inSysex = false;
    m_sysexTooLong = false;
    m_sysex.clear();
    m_dropped = 0;
}

} // namespace scorvia
