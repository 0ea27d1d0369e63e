/*
 * Runs the input control. The receiver given to the driver parses each packet on the device
 * thread, time-stamps its messages and queues them once started, and the window thread drains the
 * queue. Each opening gets a number that its lost-device report carries, so a report from a closed
 * opening can be told apart.
 */
#include "midi/midi_input.h"

namespace scorvia {

MidiInput::MidiInput(std::shared_ptr<MidiDriver> driver, std::shared_ptr<MidiClock> clock,
                     std::shared_ptr<MidiEventSink> events)
    : m_driver(std::move(driver)), m_clock(std::move(clock)), m_events(std::move(events)) {}

MidiInput::~MidiInput() {
    Close();
}

int MidiInput::DeviceCount() const {
    return m_driver ? m_driver->InputCount() : 0;
}

std::optional<std::string> MidiInput::DeviceName() const {
    return m_driver ? m_driver->InputName(m_device) : std::nullopt;
}

int MidiInput::Open() {
    if (m_connection) {
        return kMidiAllocated;
    }
    if (!m_driver) {
        return kMidiNoDriver;
    }
    // No device thread runs now, so the parser may be touched here.
    m_parser.Reset();
    m_started.store(false);
    auto opened = m_driver->OpenInput(
        m_device, [this](const std::uint8_t* bytes, std::size_t count) { Receive(bytes, count); });
    if (!opened.connection) {
        // A driver that returns no connection yet reports kMidiOk still counts as a failure, as
        // kMidiError.
        return opened.result == kMidiOk ? kMidiError : opened.result;
    }
    m_connection = std::move(opened.connection);
    // The number is taken only after a successful open: the second open gives 2, so an InputLost
    // carrying 1 belongs to the earlier connection.
    const std::uint64_t opening = ++m_opening;
    // Held weakly, so the handler does not keep the sink alive and posts nothing once it is gone.
    std::weak_ptr<MidiEventSink> events = m_events;
    m_connection->SetLostHandler([events, opening] {
        if (auto sink = events.lock()) {
            sink->Post({MidiEventKind::InputLost, 0, opening});
        }
    });
    return kMidiOk;
}

void MidiInput::Close() {
    m_started.store(false);
    if (m_connection) {
        // Cleared first, so a loss this connection reports while closing posts nothing.
        m_connection->SetLostHandler(nullptr);
    }
    // Destroying the connection waits for the device thread to leave Receive.
    m_connection.reset();
}

void MidiInput::Reset() {
    m_started.store(false);
    m_queue.Clear();
}

void MidiInput::Start() {
    if (!m_connection) {
        return;
    }
    // The start time is stored before the flag, so a device thread that sees the control started
    // also sees this start time.
    m_startUs.store(m_clock->NowUs());
    m_started.store(true);
}

void MidiInput::Stop() {
    m_started.store(false);
}

void MidiInput::CleanUp() {
    m_queue.Clear();
}

int MidiInput::State() const {
    if (!m_connection) {
        return 0;
    }
    return m_started.load() ? 2 : 1;
}

void MidiInput::SetEventsEnabled(bool enabled) {
    m_eventsEnabled.store(enabled);
    // Messages that came while delivery was off would otherwise wait for the next arrival.
    AnnounceIfWaiting();
}

void MidiInput::AnnounceIfWaiting() {
    if (m_eventsEnabled.load() && m_queue.Size() > 0 && !m_announced.exchange(true)) {
        m_events->Post({MidiEventKind::InputWaiting, 0, 0});
    }
}

void MidiInput::Receive(const std::uint8_t* bytes, std::size_t count) {
    if (!m_started.load(std::memory_order_acquire)) {
        return;
    }
    // Started at 5,000,000 µs and now 5,002,500 µs gives 2 ms; the division truncates.
    const auto timeMs = static_cast<std::int32_t>((m_clock->NowUs() - m_startUs.load()) / 1000);
    bool queued = false;
    const std::size_t droppedBefore = m_parser.Dropped();
    m_parser.Feed(bytes, count, [&](MidiMessage&& message) {
        if (m_filter[message.status].load(std::memory_order_relaxed)) {
            return;
        }
        message.timeMs = timeMs;
        // Push comes before the ||, so it runs for every message; queued stays true once any
        // message of the packet got in.
        queued = m_queue.Push(std::move(message)) || queued;
    });
    m_parser.EndPacket();
    // Counts only what this packet's parse dropped.
    m_malformed.fetch_add(m_parser.Dropped() - droppedBefore, std::memory_order_relaxed);
    // Announce once per drain; the window thread re-arms as it starts reading.
    if (queued && m_eventsEnabled.load() && !m_announced.exchange(true)) {
        m_events->Post({MidiEventKind::InputWaiting, 0, 0});
    }
}

} // namespace scorvia
