#pragma once

#include "midi/midi_message.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace scorvia {

/// The queue between an input device's thread and the window thread: one producer, one consumer,
/// no locks, fixed room. When it is full new messages are dropped and counted, so a flood costs a
/// bounded amount of memory and never blocks the device thread.
class MidiInputQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 4096;
    /// System-exclusive bytes the queue holds at most; more are dropped like a full queue.
    static constexpr std::size_t kSysexBudget = 256 * 1024;

    explicit MidiInputQueue(std::size_t capacity = kDefaultCapacity);

    /// Producer side. False when the message was dropped.
    bool Push(MidiMessage&& message);

    /// Consumer side: the oldest message, or nothing when empty.
    const MidiMessage* Peek();
    /// Consumer side: removes and returns the oldest message.
    std::optional<MidiMessage> Pop();
    /// Consumer side: empties the queue.
    void Clear();

    std::size_t Size() const;
    std::uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    std::vector<MidiMessage> m_slots;
    std::atomic<std::size_t> m_head{0}; ///< next slot to read; written by the consumer
    std::atomic<std::size_t> m_tail{0}; ///< next slot to write; written by the producer
    std::atomic<std::size_t> m_sysexBytes{0};
    std::atomic<std::uint64_t> m_dropped{0};
};

} // namespace scorvia
