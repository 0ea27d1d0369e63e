#pragma once

#include "midi/midi_clock.h"
#include "midi/midi_driver.h"
#include "midi/midi_event_sink.h"
#include "midi/output_scheduler.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace scorvia {

/// The MIDI output control: one chosen output (−1 the mapper), messages sent at once, and a queue
/// of timed messages played on the scheduler's thread. Its events (a flagged message sent, the
/// queue played to its end) reach the window thread through the event sink.
class MidiOutput {
public:
    MidiOutput(std::shared_ptr<MidiDriver> driver, std::shared_ptr<MidiClock> clock,
               std::shared_ptr<MidiEventSink> events);
    ~MidiOutput();
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    /// Outputs besides the mapper.
    int DeviceCount() const;
    void SetDevice(int device) { m_device = device; }
    int Device() const { return m_device; }
    std::optional<std::string> DeviceName() const;

    /// Opens the selected device; a MidiResult code.
    int Open();
    /// Stops the queue and releases the device.
    void Close();
    /// Releases the device but lets the queue play on, unheard, with its events: what is left when
    /// the device goes away mid-playback, so the playback still moves and ends as it would.
    void Disconnect();
    /// Stops the queue and sends all-notes-off on every channel.
    void Reset();
    /// Plays the queue, times counted from now.
    void Start() { m_scheduler.Start(); }
    /// Stops the queue and discards what is left of it.
    void Stop() { m_scheduler.Stop(); }
    /// 0 closed, 1 open.
    int State() const;

    /// Sends one message at once; false when the output is closed or the device refused it.
    bool SendNow(const MidiMessage& message);
    /// Adds a message to the queue. Status 0xFF entries are markers: they keep their place and
    /// flag but are never sent, since on the wire 0xFF would reset the receiving device.
    void Enqueue(const QueuedMidiMessage& message) { m_scheduler.Add(message); }
    std::size_t QueueCount() const { return m_scheduler.Pending(); }
    bool Playing() const { return m_scheduler.Playing(); }
    /// Events of other runs than this one are stale and dropped by the window thread.
    std::uint64_t Generation() const { return m_scheduler.Generation(); }

    OutputScheduler& Scheduler() { return m_scheduler; }

    /// Window thread: told after the output has been released because its device went away.
    void SetLostListener(std::function<void()> listener) { m_lostListener = std::move(listener); }
    const std::function<void()>& LostListener() const { return m_lostListener; }
    /// Which opening of a device this is (counted from 1); a report of a lost device names it.
    std::uint64_t Opening() const { return m_opening; }

private:
    bool SendLocked(const MidiMessage& message);

    std::shared_ptr<MidiDriver> m_driver;
    std::shared_ptr<MidiEventSink> m_events;
    int m_device = -1;
    std::uint64_t m_opening = 0;
    std::function<void()> m_lostListener;
    mutable std::mutex m_connectionMutex;
    std::unique_ptr<MidiOutConnection> m_connection;
    OutputScheduler m_scheduler; ///< last: its thread stops before the connection goes
};

/// The directly opened output for single short messages (buzzer, count-in, metronome): opened on a
/// device number like the output control, used on the window thread only. A device that goes away
/// posts OutputLost (kLostDirectOutput) to `events`.
class DirectMidiOut {
public:
    explicit DirectMidiOut(std::shared_ptr<MidiDriver> driver,
                           std::shared_ptr<MidiEventSink> events = nullptr)
        : m_driver(std::move(driver)), m_events(std::move(events)) {}

    /// Closes what is open and opens `device` (−1 the mapper); a MidiResult code.
    int Open(int device);
    void Close() { m_connection.reset(); }
    bool IsOpen() const { return m_connection != nullptr; }
    /// The device last opened.
    int Device() const { return m_device; }
    std::uint64_t Opening() const { return m_opening; }
    /// Sends a packed short message (status in the low byte); nothing when closed.
    void ShortMsg(std::uint32_t packed);

private:
    std::shared_ptr<MidiDriver> m_driver;
    std::shared_ptr<MidiEventSink> m_events;
    int m_device = -1;
    std::uint64_t m_opening = 0;
    std::unique_ptr<MidiOutConnection> m_connection;
};

} // namespace scorvia
