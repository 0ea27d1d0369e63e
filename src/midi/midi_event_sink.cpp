#include "midi/midi_event_sink.h"

namespace scorvia {

void MidiEventSink::Post(const MidiEvent& event) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(event);
        wake = m_wake;
    }
    if (wake) {
        wake();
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
    std::lock_guard<std::mutex> guard(m_mutex);
    m_wake = std::move(wake);
}

} // namespace scorvia
