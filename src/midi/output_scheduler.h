#pragma once

#include "midi/midi_clock.h"
#include "midi/midi_event_sink.h"
#include "midi/midi_message.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace scorvia {

/// Plays the output queue: a thread of its own waits on the clock for each message's time and sends
/// the messages in time order (equal times in the order they were added). Flagged messages and the
/// end of the queue become events in the sink, tagged with the run (generation) that sent them.
/// This thread is the only place in the MIDI layer that sleeps.
class OutputScheduler {
public:
    using Send = std::function<void(const MidiMessage&)>;
    /// Measurements only: the due and the actual time of every message sent from the queue.
    using SentObserver = std::function<void(std::int64_t dueUs, std::int64_t sentUs)>;

    OutputScheduler(std::shared_ptr<MidiClock> clock, std::shared_ptr<MidiEventSink> events, Send send);
    ~OutputScheduler();
    OutputScheduler(const OutputScheduler&) = delete;
    OutputScheduler& operator=(const OutputScheduler&) = delete;

    void Add(const QueuedMidiMessage& message);
    /// Plays what is queued, times counted from now. Starting an empty queue ends it at once.
    void Start();
    /// Stops playing and discards what has not been sent. When it returns, nothing more of the
    /// stopped run is sent and its later events carry a stale generation.
    void Stop();

    bool Playing() const;
    std::size_t Pending() const;
    /// The current run; it changes at every Start and Stop.
    std::uint64_t Generation() const;

    /// Blocks until the thread has sent everything due at the clock's present time (tests with a
    /// manual clock call it after moving the time).
    void Settle();

    void SetSentObserver(SentObserver observer);

private:
    void Run();
    void Nudge(); // a jump of the clock or new work: look again

    std::shared_ptr<MidiClock> m_clock;
    std::shared_ptr<MidiEventSink> m_events;
    Send m_send;
    SentObserver m_observer;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_settled;
    std::multimap<std::int32_t, QueuedMidiMessage> m_queue; ///< by time; equal keys keep their order
    bool m_playing = false;
    bool m_quit = false;
    bool m_idle = false;
    std::int64_t m_startUs = 0;
    std::uint64_t m_generation = 0;
    int m_subscription = 0;
    std::thread m_thread;
};

} // namespace scorvia
