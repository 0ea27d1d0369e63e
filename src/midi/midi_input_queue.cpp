/*
 * A fixed ring with one spare slot, so head equal to tail means empty and tail just behind head
 * means full; each side writes before publishing its index with release.
 */
#include "midi/midi_input_queue.h"

namespace scorvia {

MidiInputQueue::MidiInputQueue(std::size_t capacity) : m_slots(capacity + 1) {}

bool MidiInputQueue::Push(MidiMessage&& message) {
    const std::size_t tail = m_tail.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % m_slots.size();
    if (next == m_head.load(std::memory_order_acquire)) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const std::size_t sysexSize = message.sysex.size();
    if (sysexSize > 0) {
        // The message is dropped even when slots are free if it would take held sysex bytes over
        // the budget: 200 KiB held plus a 100 KiB dump exceeds 256 KiB.
        if (m_sysexBytes.load(std::memory_order_relaxed) + sysexSize > kSysexBudget) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        m_sysexBytes.fetch_add(sysexSize, std::memory_order_relaxed);
    }
    m_slots[tail] = std::move(message);
    m_tail.store(next, std::memory_order_release);
    return true;
}

const MidiMessage* MidiInputQueue::Peek() {
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return &m_slots[head];
}

std::optional<MidiMessage> MidiInputQueue::Pop() {
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    MidiMessage message = std::move(m_slots[head]);
    // Leaves an empty message in the slot, so its storage is freed now rather than when the slot
    // is next written.
    m_slots[head] = MidiMessage{};
    m_sysexBytes.fetch_sub(message.sysex.size(), std::memory_order_relaxed);
    m_head.store((head + 1) % m_slots.size(), std::memory_order_release);
    return message;
}

void MidiInputQueue::Clear() {
    while (Pop()) {
    }
}

std::size_t MidiInputQueue::Size() const {
    const std::size_t head = m_head.load(std::memory_order_acquire);
    const std::size_t tail = m_tail.load(std::memory_order_acquire);
    // Adding the slot count keeps the difference positive after tail wraps: with 5 slots, head 3
    // and tail 1 give 3.
    return (tail + m_slots.size() - head) % m_slots.size();
}

} // namespace scorvia
