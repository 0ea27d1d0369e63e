#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace scorvia {

/// The time line the MIDI controls run on: input time stamps and the output queue's schedule. The
/// program uses the steady clock; tests drive a manual one.
class MidiClock {
public:
    virtual ~MidiClock() = default;

    /// Microseconds on a line that never goes back.
    virtual std::int64_t NowUs() const = 0;

    /// Blocks the calling thread, which holds `lock`, until NowUs() reaches `deadlineUs` or `wake`
    /// is notified. Returns early spuriously; callers check again. `deadlineUs` < 0: no deadline.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           std::int64_t deadlineUs) = 0;

    /// Registers a function called whenever the time jumps (manual clocks only; the steady clock
    /// never calls it). Returns an id for Unsubscribe.
    virtual int Subscribe(std::function<void()> onJump) = 0;
    virtual void Unsubscribe(int id) = 0;
};

/// The real clock: std::chrono::steady_clock.
class SteadyMidiClock final : public MidiClock {
public:
    std::int64_t NowUs() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::int64_t deadlineUs) override;
    int Subscribe(std::function<void()>) override { return 0; }
    void Unsubscribe(int) override {}
};

/// A clock that moves only when told to, for tests. Waiters sleep until Advance or Set moves the
/// time; subscribers hear of every jump.
class ManualMidiClock final : public MidiClock {
public:
    explicit ManualMidiClock(std::int64_t startUs = 0) : m_nowUs(startUs) {}

    std::int64_t NowUs() const override { return m_nowUs.load(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::int64_t deadlineUs) override;
    int Subscribe(std::function<void()> onJump) override;
    void Unsubscribe(int id) override;

    void AdvanceMs(std::int64_t ms) { SetUs(m_nowUs.load() + ms * 1000); }
    void SetUs(std::int64_t nowUs);

private:
    std::atomic<std::int64_t> m_nowUs;
    std::mutex m_mutex;
    std::map<int, std::function<void()>> m_subscribers;
    int m_nextId = 1;
};

} // namespace scorvia
