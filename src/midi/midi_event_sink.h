#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace scorvia {

enum class MidiEventKind {
    InputWaiting, ///< the input control has queued messages (its event 10)
    OutputFlag,   ///< a flagged queued message has been sent (the output control's event 10)
    QueueEnded,   ///< the output queue has been played to its end (event 12)
    InputLost,    ///< the open input device has gone away
    OutputLost,   ///< an open output device has gone away (flag: which output, kLostOutput...)
};

/// OutputLost's flag: which of the two outputs lost its device.
inline constexpr std::int32_t kLostOutputControl = 0;
inline constexpr std::int32_t kLostDirectOutput = 1;

struct MidiEvent {
    MidiEventKind kind = MidiEventKind::InputWaiting;
    std::int32_t flag = 0; ///< OutputFlag: the message's event flag
    /// OutputFlag, QueueEnded: the queue run that sent them; InputLost, OutputLost: the opening
    std::uint64_t generation = 0;
};

/// Where the device and queue threads leave their events for the window thread. Any thread may
/// post; only the window thread takes. The wake function, when set, is called after each post on
/// the posting thread (the Qt layer uses it to schedule a drain on the GUI thread); once SetWake
/// returns, the previous wake function is not running and never runs again.
class MidiEventSink {
public:
    void Post(const MidiEvent& event);
    std::optional<MidiEvent> Take();
    std::size_t Size() const;
    void SetWake(std::function<void()> wake);

private:
    mutable std::mutex m_mutex;
    std::deque<MidiEvent> m_events;
    std::mutex m_wakeMutex; ///< held while the wake function runs
    std::function<void()> m_wake;
};

} // namespace scorvia
