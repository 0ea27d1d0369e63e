/*
 * Drives MIDI output in two ways. MidiOutput owns one connection guarded by m_connectionMutex and
 * shares it between immediate sends and the scheduler thread. The scheduler's send callback takes
 * that mutex while the scheduler holds its own, so the lock order is scheduler first, then
 * connection. DirectMidiOut holds a separate connection for single packed messages. Both open
 * through the driver, count their openings and tag a lost-device report with that count.
 */
#include "midi/midi_output.h"

namespace scorvia {

MidiOutput::MidiOutput(std::shared_ptr<MidiDriver> driver, std::shared_ptr<MidiClock> clock,
                       std::shared_ptr<MidiEventSink> events)
    : m_driver(std::move(driver)), m_events(events),
      m_scheduler(std::move(clock), std::move(events), [this](const MidiMessage& message) {
          // Queue entries with status 0xFF pass through the scheduler for their flag but never
          // reach the device.
          if (message.status != kSystemReset) {
              std::lock_guard<std::mutex> guard(m_connectionMutex);
              SendLocked(message);
          }
      }) {}

MidiOutput::~MidiOutput() {
    Close();
}

int MidiOutput::DeviceCount() const {
    return m_driver ? m_driver->OutputCount() : 0;
}

std::optional<std::string> MidiOutput::DeviceName() const {
    return m_driver ? m_driver->OutputName(m_device) : std::nullopt;
}

int MidiOutput::Open() {
    std::lock_guard<std::mutex> guard(m_connectionMutex);
    if (m_connection) {
        return kMidiAllocated;
    }
    if (!m_driver) {
        return kMidiNoDriver;
    }
    auto opened = m_driver->OpenOutput(m_device);
    if (!opened.connection) {
        // A driver that returns no connection but reports success is turned into kMidiError, so
        // kMidiOk here always means a connection is held.
        return opened.result == kMidiOk ? kMidiError : opened.result;
    }
    m_connection = std::move(opened.connection);
    const std::uint64_t opening = ++m_opening;
    // The handler holds only a weak pointer to the sink, so it does not keep the sink alive, and
    // it posts the opening number it was made for.
    m_connection->SetLostHandler([events = std::weak_ptr<MidiEventSink>(m_events), opening] {
        if (auto sink = events.lock()) {
            sink->Post({MidiEventKind::OutputLost, kLostOutputControl, opening});
        }
    });
    return kMidiOk;
}

void MidiOutput::Close() {
    m_scheduler.Stop();
    Disconnect();
}

void MidiOutput::Disconnect() {
    // The connection is taken out under the lock but destroyed after the lock is released, so the
    // port closes without holding up senders, which then find no connection and return false.
    std::unique_ptr<MidiOutConnection> connection;
    {
        std::lock_guard<std::mutex> guard(m_connectionMutex);
        connection = std::move(m_connection);
    }
    if (connection) {
        connection->SetLostHandler(nullptr);
    }
}

void MidiOutput::Reset() {
    m_scheduler.Stop();
    std::lock_guard<std::mutex> guard(m_connectionMutex);
    // Sends controller 123 (all notes off) with data2 0 on each of the 16 channels; for example,
    // channel 9 gives status 0xB9.
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        MidiMessage allNotesOff;
        allNotesOff.status = static_cast<std::uint8_t>(0xB0 | channel);
        allNotesOff.data1 = 123;
        SendLocked(allNotesOff);
    }
}

int MidiOutput::State() const {
    std::lock_guard<std::mutex> guard(m_connectionMutex);
    return m_connection ? 1 : 0;
}

bool MidiOutput::SendNow(const MidiMessage& message) {
    std::lock_guard<std::mutex> guard(m_connectionMutex);
    return SendLocked(message);
}

bool MidiOutput::SendLocked(const MidiMessage& message) {
    if (!m_connection) {
        return false;
    }
    if (message.status == kSysexStart) {
        // Only a whole, well-formed system exclusive goes out; anything else could leave the
        // receiver waiting for an end byte.
        const std::string& sysex = message.sysex;
        if (sysex.size() < 2 || static_cast<std::uint8_t>(sysex.front()) != kSysexStart ||
            static_cast<std::uint8_t>(sysex.back()) != kSysexEnd) {
            return false;
        }
        return m_connection->Send(reinterpret_cast<const std::uint8_t*>(sysex.data()), sysex.size());
    }
    std::uint8_t bytes[3];
    const std::size_t count = MidiMessageBytes(message, bytes);
    if (count == 0) {
        return false;
    }
    return m_connection->Send(bytes, count);
}

int DirectMidiOut::Open(int device) {
    // Whatever was open is released first, so a failed open leaves this output closed while Device
    // still reports the number that was tried.
    m_connection.reset();
    m_device = device;
    if (!m_driver) {
        return kMidiNoDriver;
    }
    auto opened = m_driver->OpenOutput(device);
    if (!opened.connection) {
        return opened.result == kMidiOk ? kMidiError : opened.result;
    }
    m_connection = std::move(opened.connection);
    const std::uint64_t opening = ++m_opening;
    m_connection->SetLostHandler([events = std::weak_ptr<MidiEventSink>(m_events), opening] {
        if (auto sink = events.lock()) {
            sink->Post({MidiEventKind::OutputLost, kLostDirectOutput, opening});
        }
    });
    return kMidiOk;
}

void DirectMidiOut::ShortMsg(std::uint32_t packed) {
    if (!m_connection) {
        return;
    }
    std::uint8_t bytes[3];
    // Unpacking ignores the top byte and masks data to 7 bits: 0x7F3C90 becomes note-on 0x90,
    // 0x3C, 0x7F, sent as three bytes. A system-exclusive status gives length 0 and sends nothing.
    const std::size_t count = MidiMessageBytes(UnpackShortMessage(packed), bytes);
    if (count > 0) {
        m_connection->Send(bytes, count);
    }
}

} // namespace scorvia
