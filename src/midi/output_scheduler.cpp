/*
 * Runs the output queue on a thread of its own. Callers add, start and stop under m_mutex and wake
 * the thread through m_wake. On each pass the thread sends every message that is due and posts
 * flag and end events tagged with the current generation. It then marks itself idle for Settle and
 * sleeps on the clock until the next due time or a wake. Messages are sent with m_mutex held.
 */
#include "midi/output_scheduler.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace scorvia {

OutputScheduler::OutputScheduler(std::shared_ptr<MidiClock> clock, std::shared_ptr<MidiEventSink> events,
                                 Send send)
    : m_clock(std::move(clock)), m_events(std::move(events)), m_send(std::move(send)) {
    // Clock jumps wake the thread so it recomputes its deadline. The thread is started last, after
    // every member it reads has been initialised.
    m_subscription = m_clock->Subscribe([this] { Nudge(); });
    m_thread = std::thread([this] { Run(); });
}

OutputScheduler::~OutputScheduler() {
    // Unsubscribing first stops clock callbacks from nudging a scheduler that is being torn down.
    m_clock->Unsubscribe(m_subscription);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void OutputScheduler::Nudge() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_idle = false;
    }
    m_wake.notify_all();
}

void OutputScheduler::Add(const QueuedMidiMessage& message) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Adding does not start playback. A multimap inserts equal keys after the existing ones,
        // which keeps entries with the same time in the order they were added.
        m_queue.emplace(message.timeMs, message);
        m_idle = false;
    }
    m_wake.notify_all();
}

void OutputScheduler::Start() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Queue times are milliseconds after this instant. With a start of 5,000,000 us, an entry
        // at 250 ms is due at 5,250,000 us.
        m_startUs = m_clock->NowUs();
        m_playing = true;
        ++m_generation;
        m_idle = false;
    }
    m_wake.notify_all();
}

void OutputScheduler::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_queue.clear();
        m_playing = false;
        ++m_generation;
        m_idle = false;
    }
    m_wake.notify_all();
}

bool OutputScheduler::Playing() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_playing;
}

std::size_t OutputScheduler::Pending() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_queue.size();
}

std::uint64_t OutputScheduler::Generation() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_generation;
}

void OutputScheduler::Settle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_settled.wait(lock, [this] { return m_idle || m_quit; });
}

void OutputScheduler::SetSentObserver(SentObserver observer) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_observer = std::move(observer);
}

void OutputScheduler::Run() {
#if defined(__linux__)
    // Linux may wake a sleeper up to 50 us late by default to save power; the queue wants its times.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        std::int64_t deadlineUs = -1;
        if (m_playing) {
            // The time is read once per pass, so everything due by then goes out before the next
            // wait.
            const std::int64_t nowUs = m_clock->NowUs();
            // Sending under the lock means Stop cannot return while a message of its run is
            // still on its way out.
            while (!m_queue.empty()) {
                const auto first = m_queue.begin();
                const std::int64_t dueUs = m_startUs + static_cast<std::int64_t>(first->first) * 1000;
                if (dueUs > nowUs) {
                    deadlineUs = dueUs;
                    break;
                }
                const QueuedMidiMessage item = std::move(first->second);
                m_queue.erase(first);
                m_send(item.message);
                if (m_observer) {
                    m_observer(dueUs, m_clock->NowUs());
                }
                if (item.eventFlag != 0) {
                    m_events->Post({MidiEventKind::OutputFlag, item.eventFlag, m_generation});
                }
            }
            // Also reached when Start is called on an empty queue, which ends that run at once.
            if (m_queue.empty()) {
                m_playing = false;
                m_events->Post({MidiEventKind::QueueEnded, 0, m_generation});
                deadlineUs = -1;
            }
        }
        // Settle's waiters are released only after a full pass has found nothing more due.
        m_idle = true;
        m_settled.notify_all();
        m_clock->WaitUntil(lock, m_wake, deadlineUs);
    }
    m_settled.notify_all();
}

} // namespace scorvia
