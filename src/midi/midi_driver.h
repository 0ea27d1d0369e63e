#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace scorvia {

/// Result codes of opening a device, shown to the user as a number ("rc = ...").
enum MidiResult : int {
    kMidiOk = 0,
    kMidiError = 1,     ///< the device refused for a reason of its own
    kMidiBadDevice = 2, ///< no device with that number (unplugged, or the list changed)
    kMidiAllocated = 4, ///< the device is in use
    kMidiNoDriver = 6,  ///< no MIDI system to open it with
};

/// Raw bytes from a device, called on the device's own thread. `count` bytes form one packet: a
/// whole message on transports that deliver messages (ALSA, JACK), any run of bytes otherwise.
using MidiBytesReceiver = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

/// An open device of either direction, and how it tells its owner that it has gone.
class MidiConnection {
public:
    virtual ~MidiConnection() = default;
    /// Called at most once, on any thread, when the device goes away while open (unplugged, its
    /// JACK client or server gone). The owner closes the connection on its own thread. A device that
    /// went before anyone listened is reported to the first handler set, at once.
    void SetLostHandler(std::function<void()> lost) {
        {
            std::lock_guard<std::mutex> guard(m_lostMutex);
            if (!lost || !m_gone || m_told) {
                m_lost = std::move(lost);
                return;
            }
            m_told = true;
        }
        lost();
    }

protected:
    /// Drivers call this when the device has gone; later calls do nothing.
    void ReportLost() {
        std::function<void()> lost;
        {
            std::lock_guard<std::mutex> guard(m_lostMutex);
            if (m_gone) {
                return;
            }
            m_gone = true;
            lost = std::exchange(m_lost, nullptr);
            m_told = lost != nullptr;
        }
        if (lost) {
            lost();
        }
    }

private:
    std::mutex m_lostMutex;
    std::function<void()> m_lost;
    bool m_gone = false; ///< the device has gone
    bool m_told = false; ///< and a handler has heard it
};

/// An open input. Destroying it closes the device; once the destructor returns the receiver is
/// never called again.
class MidiInConnection : public MidiConnection {};

/// An open output. Send may be called from any thread but not from two at once (the controls
/// serialise their sends).
class MidiOutConnection : public MidiConnection {
public:
    /// Sends one whole message; false when the device refused it (gone, full).
    virtual bool Send(const std::uint8_t* bytes, std::size_t count) = 0;
};

template <class T> struct MidiOpened {
    std::unique_ptr<T> connection;
    int result = kMidiOk;
};

/// A MIDI system: lists its devices and opens them. Outputs are numbered from −1: −1 is the
/// mapper (the built-in synthesizer in the program), 0.. the other outputs. Listing and opening
/// happen on the window thread.
class MidiDriver {
public:
    virtual ~MidiDriver() = default;

    virtual int InputCount() = 0;
    /// Name of input `device`, nothing when it does not exist (any more).
    virtual std::optional<std::string> InputName(int device) = 0;
    virtual MidiOpened<MidiInConnection> OpenInput(int device, MidiBytesReceiver receiver) = 0;

    /// Outputs besides the mapper.
    virtual int OutputCount() = 0;
    virtual std::optional<std::string> OutputName(int device) = 0;
    virtual MidiOpened<MidiOutConnection> OpenOutput(int device) = 0;
};

} // namespace scorvia
