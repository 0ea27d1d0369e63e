#pragma once

#include "midi/midi_clock.h"
#include "midi/midi_driver.h"
#include "midi/midi_event_sink.h"
#include "midi/midi_input_queue.h"
#include "midi/midi_parser.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace scorvia {

/// The MIDI input control: one chosen input device, opened, started and stopped on the window
/// thread; what the device sends is queued on the device's thread and read on the window thread,
/// oldest first. While event delivery is on, the first message that arrives in an empty (or
/// already announced and drained) queue posts an InputWaiting event.
class MidiInput {
public:
    MidiInput(std::shared_ptr<MidiDriver> driver, std::shared_ptr<MidiClock> clock,
              std::shared_ptr<MidiEventSink> events);
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    int DeviceCount() const;
    void SetDevice(int device) { m_device = device; }
    int Device() const { return m_device; }
    /// Name of the selected device; nothing when there is no such device.
    std::optional<std::string> DeviceName() const;

    /// Opens the selected device; a MidiResult code. Messages are queued only once started.
    int Open();
    void Close();
    /// Stops and empties the queue.
    void Reset();
    /// Starts queuing; time stamps count milliseconds from here.
    void Start();
    void Stop();
    /// Clean-up between stop and close: forgets what is queued.
    void CleanUp();
    /// 0 closed, 1 open, 2 started.
    int State() const;

    std::size_t QueueCount() const { return m_queue.Size(); }
    /// Reads and removes the oldest message in one step, so a nested reader never sees it again.
    std::optional<MidiMessage> TakeOldest() { return m_queue.Pop(); }
    /// The oldest message without removing it, for readers that remove on purpose (DropOldest).
    const MidiMessage* Oldest() { return m_queue.Peek(); }
    void DropOldest() { m_queue.Pop(); }

    void SetEventsEnabled(bool enabled);
    bool EventsEnabled() const { return m_eventsEnabled.load(); }
    /// Per-status filter: a filtered status is never queued.
    void SetFilter(std::uint8_t status, bool filtered) { m_filter[status].store(filtered); }
    /// Called by the window thread as it begins to drain, so that later arrivals announce
    /// themselves again.
    void RearmEvent() { m_announced.store(false); }
    /// Posts InputWaiting when messages wait, delivery is on and none is pending already.
    void AnnounceIfWaiting();

    /// Window thread: the time stamp a message arriving now would get, in milliseconds from Start
    /// (from the clock's zero when the control was never started).
    std::int32_t TimeStampMs() const {
        return static_cast<std::int32_t>((m_clock->NowUs() - m_startUs.load()) / 1000);
    }

    /// Window thread: told after the input has been closed because its device went away
    /// (unplugged, its JACK client or server gone).
    void SetLostListener(std::function<void()> listener) { m_lostListener = std::move(listener); }
    const std::function<void()>& LostListener() const { return m_lostListener; }

    /// Which opening of a device this is (counted from 1), so that a report of a lost device can
    /// be told from one of a device closed since.
    std::uint64_t Opening() const { return m_opening; }

    /// Messages lost to a full queue, plus malformed ones the parser dropped.
    std::uint64_t DroppedCount() const { return m_queue.Dropped() + m_malformed.load(); }

private:
    void Receive(const std::uint8_t* bytes, std::size_t count); // device thread

    std::shared_ptr<MidiDriver> m_driver;
    std::shared_ptr<MidiClock> m_clock;
    std::shared_ptr<MidiEventSink> m_events;
    std::unique_ptr<MidiInConnection> m_connection;
    int m_device = 0;
    std::uint64_t m_opening = 0;
    std::function<void()> m_lostListener;
    MidiInputQueue m_queue;
    MidiParser m_parser; ///< device thread only
    std::array<std::atomic<bool>, 256> m_filter{};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_eventsEnabled{false};
    std::atomic<bool> m_announced{false};
    std::atomic<std::int64_t> m_startUs{0};
    std::atomic<std::uint64_t> m_malformed{0};
};

} // namespace scorvia
