/*
 * Runs DeviceWatch's polling. The constructor starts the thread running Run, which calls present()
 * once per interval and, after two misses in a row, calls gone() and ends. The destructor sets
 * m_quit under the mutex and notifies, so a waiting Run returns at once, then joins it.
 */
#include "midi/device_watch.h"

namespace scorvia {

DeviceWatch::DeviceWatch(std::function<bool()> present, std::function<void()> gone,
                         std::chrono::milliseconds interval)
    : m_present(std::move(present)), m_gone(std::move(gone)), m_interval(interval),
      m_thread([this] { Run(); }) {}

DeviceWatch::~DeviceWatch() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DeviceWatch::Run() {
    int misses = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, m_interval, [this] { return m_quit; })) {
        lock.unlock();
        // A hit resets the count, so the sequence missing, present, missing never reaches two.
        misses = m_present() ? 0 : misses + 1;
        if (misses == 2) {
            m_gone();
            return;
        }
        lock.lock();
    }
}

} // namespace scorvia
