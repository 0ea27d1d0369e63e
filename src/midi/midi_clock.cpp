/*
 * Provides two clocks. SteadyMidiClock reads and waits on std::chrono::steady_clock in
 * microseconds. ManualMidiClock holds the time in an atomic that only SetUs changes; its waiters
 * depend on subscribers notifying their condition variable after each jump.
 */
#include "midi/midi_clock.h"

#include <chrono>
#include <vector>

namespace scorvia {

std::int64_t SteadyMidiClock::NowUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyMidiClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                std::int64_t deadlineUs) {
    using namespace std::chrono;
    // A negative deadline waits for a notification only.
    if (deadlineUs < 0) {
        wake.wait(lock);
        return;
    }
    // The time point is built on steady_clock's epoch, as NowUs is, so deadlines taken from NowUs
    // line up.
    wake.wait_until(lock, steady_clock::time_point(microseconds(deadlineUs)));
}

void ManualMidiClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                std::int64_t deadlineUs) {
    // The time moves only through SetUs, whose subscribers notify `wake`, so a plain wait suffices.
    if (deadlineUs >= 0 && m_nowUs.load() >= deadlineUs) {
        return;
    }
    wake.wait(lock);
}

int ManualMidiClock::Subscribe(std::function<void()> onJump) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const int id = m_nextId++;
    m_subscribers.emplace(id, std::move(onJump));
    return id;
}

void ManualMidiClock::Unsubscribe(int id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_subscribers.erase(id);
}

void ManualMidiClock::SetUs(std::int64_t nowUs) {
    // Stored before notifying, so woken waiters read the new time. Subscribers are copied and
    // called outside m_mutex, so one may Subscribe or Unsubscribe without deadlock.
    m_nowUs.store(nowUs);
    std::vector<std::function<void()>> subscribers;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto& [id, fn] : m_subscribers) {
            subscribers.push_back(fn);
        }
    }
    for (auto& fn : subscribers) {
        fn();
    }
}

} // namespace scorvia
