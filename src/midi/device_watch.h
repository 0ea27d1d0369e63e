#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace scorvia {

/// Looks now and then whether an open device is still there, for MIDI systems that give no notice
/// when a device goes away (the ALSA sequencer drops a vanished port's subscription without a
/// word). The looks run on a thread of their own, off the device's and the window's threads. A
/// device missing from two looks in a row is gone: one look may catch the port list mid-change.
/// `gone` is called once, on the watch's thread, and the watch then stops.
class DeviceWatch {
public:
    static constexpr std::chrono::milliseconds kInterval{500};

    DeviceWatch(std::function<bool()> present, std::function<void()> gone,
                std::chrono::milliseconds interval = kInterval);
    /// Stops the watch; once it returns, neither function runs again.
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

private:
    void Run();

    std::function<bool()> m_present;
    std::function<void()> m_gone;
    std::chrono::milliseconds m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread; ///< last: starts once the rest is set up
};

} // namespace scorvia
