/*
 * Implements the MIDI driver on the RtMidi library. Device numbers index lists of port names that
 * are cached from a short-lived listing client, with the program's own clients filtered out.
 * Opening looks the chosen name up again on a fresh client. Each open connection gets a
 * DeviceWatch backed by a separate lister client, which reports the device lost when its name
 * leaves the port list. Library errors are logged through MidiLog and turned into MidiResult
 * codes.
 */
#include "midi/rtmidi/rtmidi_driver.h"

#if defined(__linux__)
#include <unistd.h>
#endif

#include "midi/device_watch.h"
#include "midi/midi_log.h"
#include "midi/system_env.h"

#include <rtmidi/RtMidi.h>

namespace scorvia {

namespace {

void LogRtMidiError(RtMidiError::Type type, const std::string& text, void*) {
    // Debug warnings are logged as warnings, and every other type as an error.
    const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
    MidiLog(warning ? MidiLogLevel::Warning : MidiLogLevel::Error, "rtmidi: " + text);
}

template <class Port> std::vector<std::string> PortNames(Port& port) {
    std::vector<std::string> names;
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        names.push_back(port.getPortName(i));
    }
    return names;
}

// The index of `name` among the port's current ports, or -1.
template <class Port> int FindPort(Port& port, const std::string& name) {
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (port.getPortName(i) == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Watches for `name` among the ports `lister` (a client of its own, used only by the watch) sees.
template <class Port>
std::unique_ptr<DeviceWatch> WatchPort(std::unique_ptr<Port> lister, std::string name,
                                       std::function<void()> gone) {
    if (!lister) {
        return nullptr;
    }
    // The lister becomes shared so that the lambda can own it while staying copyable.
    std::shared_ptr<Port> shared = std::move(lister);
    return std::make_unique<DeviceWatch>(
        [shared, name = std::move(name)] {
            try {
                return FindPort(*shared, name) >= 0;
            } catch (const RtMidiError&) {
                return false; // the MIDI system itself has gone
            }
        },
        std::move(gone));
}

class RtInConnection final : public MidiInConnection {
public:
    RtInConnection(std::unique_ptr<RtMidiIn> port, MidiBytesReceiver receiver)
        : m_port(std::move(port)), m_receiver(std::move(receiver)) {}
    ~RtInConnection() override {
        m_watch.reset(); // no look at the port list while it closes
        // Closing the port stops the device thread before the receiver goes away.
        try {
            m_port->cancelCallback();
            m_port->closePort();
        } catch (const RtMidiError& error) {
            MidiLog(MidiLogLevel::Warning, "rtmidi: " + error.getMessage());
        }
        // Members are destroyed in reverse order, receiver before port, so resetting here destroys
        // the port while the receiver still exists.
        m_port.reset();
    }

    // Start is called before openPort, so the callback is already in place when the first bytes
    // arrive.
    void Start() { m_port->setCallback(&RtInConnection::Callback, this); }
    /// The system says nothing when the port goes away, so the port list is looked at instead.
    void Watch(std::unique_ptr<RtMidiIn> lister, std::string name) {
        m_watch = WatchPort(std::move(lister), std::move(name), [this] { ReportLost(); });
    }

private:
    // The timestamp is unused. Empty deliveries are skipped, and each non-empty one is passed on
    // whole.
    static void Callback(double, std::vector<unsigned char>* message, void* self) {
        if (message && !message->empty()) {
            static_cast<RtInConnection*>(self)->m_receiver(message->data(), message->size());
        }
    }

    std::unique_ptr<RtMidiIn> m_port;
    MidiBytesReceiver m_receiver;
    std::unique_ptr<DeviceWatch> m_watch;
};

class RtOutConnection final : public MidiOutConnection {
public:
    explicit RtOutConnection(std::unique_ptr<RtMidiOut> port) : m_port(std::move(port)) {}
    ~RtOutConnection() override {
        m_watch.reset();
        try {
            m_port->closePort();
        } catch (const RtMidiError& error) {
            MidiLog(MidiLogLevel::Warning, "rtmidi: " + error.getMessage());
        }
    }
    // A library error is logged and reported as false, which SendLocked in MidiOutput returns to
    // its callers.
    bool Send(const std::uint8_t* bytes, std::size_t count) override {
        try {
            m_port->sendMessage(bytes, count);
            return true;
        } catch (const RtMidiError& error) {
            MidiLog(MidiLogLevel::Warning, "rtmidi: " + error.getMessage());
            return false;
        }
    }

    void Watch(std::unique_ptr<RtMidiOut> lister, std::string name) {
        m_watch = WatchPort(std::move(lister), std::move(name), [this] { ReportLost(); });
    }

private:
    std::unique_ptr<RtMidiOut> m_port;
    std::unique_ptr<DeviceWatch> m_watch;
};

template <class Port> std::unique_ptr<Port> MakePort(int api, const std::string& clientName) {
    // The int API value is cast back to the library's enum, and the error callback then routes
    // this port's later errors to the log.
    auto port = std::make_unique<Port>(static_cast<RtMidi::Api>(api), clientName);
    port->setErrorCallback(&LogRtMidiError, nullptr);
    return port;
}

// A client of its own for the watch of an open port; without one the port goes unwatched.
template <class Port> std::unique_ptr<Port> MakeLister(int api, const std::string& clientName) {
    try {
        // The -watch suffix gives the lister a name that IsOwnPort filters out of device lists.
        return MakePort<Port>(api, clientName + "-watch");
    } catch (const RtMidiError& error) {
        MidiLog(MidiLogLevel::Warning, "rtmidi: the open port is not watched: " + error.getMessage());
        return nullptr;
    }
}

} // namespace

RtMidiDriver::RtMidiDriver(std::string clientName, System system) : m_clientName(std::move(clientName)) {
    PrepareSoundSystems();
#if defined(__linux__)
    // ALSA is used on Linux and the library chooses elsewhere; asking for Jack overrides both.
    m_api = RtMidi::LINUX_ALSA;
#else
    m_api = RtMidi::UNSPECIFIED;
#endif
    if (system == System::Jack) {
        m_api = RtMidi::UNIX_JACK;
    }
}

RtMidiDriver::~RtMidiDriver() = default;

bool RtMidiDriver::Available() {
#if defined(__linux__)
    // Without the sequencer device the probe below fails, and the MIDI library writes its error to
    // the terminal before it throws: look first, quietly.
    if (m_api == RtMidi::LINUX_ALSA && ::access("/dev/snd/seq", R_OK | W_OK) != 0) {
        MidiLog(MidiLogLevel::Info, "rtmidi: no ALSA sequencer (/dev/snd/seq)");
        m_available = false;
        return false;
    }
#endif
    try {
        // Creating the client is the test: it throws when there is no sequencer.
        RtMidiIn probe(static_cast<RtMidi::Api>(m_api), m_clientName + "-probe");
        m_available = true;
    } catch (const RtMidiError& error) {
        MidiLog(MidiLogLevel::Info, "rtmidi: no MIDI system: " + error.getMessage());
        m_available = false;
    }
    return m_available;
}

bool RtMidiDriver::IsOwnPort(const std::string& name) const {
    // Our clients are "Scorvia" and "Scorvia-..." (listing and probing clients).
    return name.rfind(m_clientName + ":", 0) == 0 || name.rfind(m_clientName + "-", 0) == 0;
}

void RtMidiDriver::RefreshInputs() {
    // Clearing first means an unavailable system or a failed listing leaves no devices, not stale
    // ones.
    m_inputNames.clear();
    if (!Available()) {
        return;
    }
    try {
        // A separate listing client is made for each refresh and released when the try block ends.
        auto port = MakePort<RtMidiIn>(m_api, m_clientName + "-list");
        for (std::string& name : PortNames(*port)) {
            if (!IsOwnPort(name)) {
                m_inputNames.push_back(std::move(name));
            }
        }
    } catch (const RtMidiError& error) {
        MidiLog(MidiLogLevel::Warning, "rtmidi: " + error.getMessage());
    }
}

void RtMidiDriver::RefreshOutputs() {
    m_outputNames.clear();
    if (!Available()) {
        return;
    }
    try {
        auto port = MakePort<RtMidiOut>(m_api, m_clientName + "-list");
        for (std::string& name : PortNames(*port)) {
            if (!IsOwnPort(name)) {
                m_outputNames.push_back(std::move(name));
            }
        }
    } catch (const RtMidiError& error) {
        MidiLog(MidiLogLevel::Warning, "rtmidi: " + error.getMessage());
    }
}

int RtMidiDriver::InputCount() {
    // Counting refreshes the list, so device numbers used afterwards refer to this listing.
    // InputName reads the cached list without refreshing it.
    RefreshInputs();
    return static_cast<int>(m_inputNames.size());
}

std::optional<std::string> RtMidiDriver::InputName(int device) {
    if (device < 0 || device >= static_cast<int>(m_inputNames.size())) {
        return std::nullopt;
    }
    return m_inputNames[static_cast<std::size_t>(device)];
}

int RtMidiDriver::OutputCount() {
    RefreshOutputs();
    return static_cast<int>(m_outputNames.size());
}

std::optional<std::string> RtMidiDriver::OutputName(int device) {
    if (device < 0 || device >= static_cast<int>(m_outputNames.size())) {
        return std::nullopt;
    }
    return m_outputNames[static_cast<std::size_t>(device)];
}

MidiOpened<MidiInConnection> RtMidiDriver::OpenInput(int device, MidiBytesReceiver receiver) {
    // Only an empty list is refreshed here, which also updates m_available. Otherwise the
    // availability found at the last refresh is used.
    if (m_inputNames.empty()) {
        RefreshInputs();
    }
    if (!m_available) {
        return {nullptr, kMidiNoDriver};
    }
    const std::optional<std::string> name = InputName(device);
    if (!name) {
        return {nullptr, kMidiBadDevice};
    }
    try {
        auto port = MakePort<RtMidiIn>(m_api, m_clientName);
        // The name is looked up on the new client, since the cached list leaves out the program's
        // own ports and its indices can differ from the ones here.
        const int index = FindPort(*port, *name);
        if (index < 0) {
            return {nullptr, kMidiBadDevice}; // unplugged since the listing
        }
        // Keep system exclusive, time and active sensing: the input control filters by itself.
        port->ignoreTypes(false, false, false);
        // The raw pointer stays usable after the port moves into the connection. The connection is
        // built first, so a failure or exception from here on destroys it, and its destructor
        // closes the port.
        RtMidiIn* raw = port.get();
        auto connection = std::make_unique<RtInConnection>(std::move(port), std::move(receiver));
        connection->Start();
        raw->openPort(static_cast<unsigned>(index), "Midi In");
        if (!raw->isPortOpen()) {
            return {nullptr, kMidiError};
        }
        // A null lister leaves the port unwatched, but the open still succeeds.
        connection->Watch(MakeLister<RtMidiIn>(m_api, m_clientName), *name);
        return {std::move(connection), kMidiOk};
    } catch (const RtMidiError& error) {
        MidiLog(MidiLogLevel::Warning, "rtmidi: " + error.getMessage());
        return {nullptr, kMidiError};
    }
}

MidiOpened<MidiOutConnection> RtMidiDriver::OpenOutput(int device) {
    if (m_outputNames.empty()) {
        RefreshOutputs();
    }
    if (!m_available) {
        return {nullptr, kMidiNoDriver};
    }
    const std::optional<std::string> name = OutputName(device);
    if (!name) {
        return {nullptr, kMidiBadDevice};
    }
    try {
        auto port = MakePort<RtMidiOut>(m_api, m_clientName);
        const int index = FindPort(*port, *name);
        if (index < 0) {
            return {nullptr, kMidiBadDevice};
        }
        // Unlike the input path, the connection is created only after the port is open; on failure
        // the local unique_ptr destroys the port.
        port->openPort(static_cast<unsigned>(index), "Midi Out");
        if (!port->isPortOpen()) {
            return {nullptr, kMidiError};
        }
        auto connection = std::make_unique<RtOutConnection>(std::move(port));
        connection->Watch(MakeLister<RtMidiOut>(m_api, m_clientName), *name);
        return {std::move(connection), kMidiOk};
    } catch (const RtMidiError& error) {
        MidiLog(MidiLogLevel::Warning, "rtmidi: " + error.getMessage());
        return {nullptr, kMidiError};
    }
}

} // namespace scorvia
