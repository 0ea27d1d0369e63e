/*
 * Keeps posted MIDI events in a locked deque, taken oldest first by the window thread, and calls
 * the wake function after each post.
 */
#include "midi/midi_event_sink.h"

namespace scorvia {

void MidiEventSink::Post(const MidiEvent& event) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(event);
    }
    // The event lock is released before waking, so a drain the wake starts finds the event, and
    // SetWake waits on this mutex.
    std::lock_guard<std::mutex> wakeGuard(m_wakeMutex);
    if (m_wake) {
        m_wake();
    }
}

std::optional<MidiEvent> MidiEventSink::Take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_events.empty()) {
        return std::nullopt;
    }
    MidiEvent event = m_events.front();
    m_events.pop_front();
    return event;
}

std::size_t MidiEventSink::Size() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_events.size();
}

void MidiEventSink::SetWake(std::function<void()> wake) {
    std::lock_guard<std::mutex> guard(m_wakeMutex);
    m_wake = std::move(wake);
}

} // namespace scorvia
