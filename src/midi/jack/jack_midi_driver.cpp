/*
 * MIDI over JACK. Each opened input or output owns a JackPortClient that opens a client, registers
 * one MIDI port, hooks the process, shutdown and port-connect callbacks, activates, then connects
 * to the chosen port. Input bytes go to the receiver straight from JACK's process callback. Output
 * bytes pass through a JACK ring buffer as a 16-bit length followed by the data: Send writes them
 * and Process drains them into the port each period. The Count methods refresh the cached port
 * lists, which the Name and Open methods then index.
 */
#include "midi/jack/jack_midi_driver.h"

#include "midi/midi_log.h"
#include "midi/system_env.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <mutex>

namespace scorvia {

namespace {

constexpr std::size_t kOutputBufferBytes = 64 * 1024;
// Largest message Send takes; its length must fit the 16-bit prefix written before the bytes.
constexpr std::size_t kMaxEventBytes = 64 * 1024 - 2;

// Clients whose server has died. Closing one crashes libjack once it has tidied up after the
// server (any later jack_client_open does that), so they are kept, reachable, until the process ends.
void AbandonClient(jack_client_t* client) {
    // Function-local statics keep the abandoned clients listed until exit; the mutex serialises
    // closes coming from more than one thread.
    static std::mutex mutex;
    static std::vector<jack_client_t*> abandoned;
    std::lock_guard<std::mutex> guard(mutex);
    abandoned.push_back(client);
}

jack_client_t* OpenClient(const std::string& name) {
    jack_status_t status{};
    // JackNoStartServer makes the open fail instead of launching a server; the status detail is
    // not used.
    return jack_client_open(name.c_str(), JackNoStartServer, &status);
}

// One JACK client with one MIDI port, connected to another client's port.
class JackPortClient {
public:
    ~JackPortClient() { Close(); }

    /// Called on a JACK thread when the device has gone: the server shut down, or, once Connect
    /// succeeded, the other client's port (and with it the connection) went away.
    void OnGone(std::function<void()> gone) { m_gone = std::move(gone); }

    // On a failure partway through, m_client stays set, and the later Close (at the latest from
    // the destructor) releases it. m_active is set only after activation, so Close never
    // deactivates a client that was not activated.
    bool Open(const std::string& clientName, const char* portName, bool input, JackProcessCallback process,
              void* self) {
        m_client = OpenClient(clientName);
        if (!m_client) {
            return false;
        }
        m_port = jack_port_register(m_client, portName, JACK_DEFAULT_MIDI_TYPE,
                                    input ? JackPortIsInput : JackPortIsOutput, 0);
        if (!m_port) {
            return false;
        }
        jack_set_process_callback(m_client, process, self);
        jack_on_shutdown(m_client, &JackPortClient::Shutdown, this);
        jack_set_port_connect_callback(m_client, &JackPortClient::Connected, this); // only before activating
        if (jack_activate(m_client) != 0) {
            return false;
        }
        m_active = true;
        return true;
    }

    // For an input the other port is the source, so it goes first in jack_connect. m_connected
    // lets Connected report a lost device only once a connection has existed.
    bool Connect(const std::string& other, bool input) {
        const char* ours = jack_port_name(m_port);
        const bool connected = input ? jack_connect(m_client, other.c_str(), ours) == 0
                                     : jack_connect(m_client, ours, other.c_str()) == 0;
        m_connected.store(connected);
        return connected;
    }

    void Close() {
        m_connected.store(false); // closing disconnects too: that is no lost device
        if (!m_client) {
            return;
        }
        // A client whose server died is handed to AbandonClient instead of closed.
        if (m_dead.load()) {
            AbandonClient(m_client);
        } else {
            if (m_active) {
                jack_deactivate(m_client);
            }
            jack_client_close(m_client);
        }
        // Cleared so that a second Close, such as the destructor's after an explicit one, returns
        // early.
        m_client = nullptr;
        m_port = nullptr;
    }

    jack_port_t* Port() const { return m_port; }
    jack_client_t* Client() const { return m_client; }
    bool Dead() const { return m_dead.load(); }

private:
    // Runs on a JACK thread. m_dead makes Send refuse further messages and makes Close abandon the
    // client rather than close it.
    static void Shutdown(void* self) {
        auto* client = static_cast<JackPortClient*>(self);
        client->m_dead.store(true);
        MidiLog(MidiLogLevel::Warning, "jack: the server has shut down");
        if (client->m_gone) {
            client->m_gone();
        }
    }

    // JACK's notification thread: the other client closing takes its port, and the connection to
    // ours, away.
    static void Connected(jack_port_id_t a, jack_port_id_t b, int connect, void* self) {
        auto* client = static_cast<JackPortClient*>(self);
        jack_port_t* ours = client->m_port;
        // Only disconnections matter, and only after a connection was made and while the client is
        // still open.
        if (connect != 0 || !client->m_connected.load() || !ours || !client->m_client) {
            return;
        }
        // Reports only when our port was one end and jack_port_connected shows no connection left;
        // if other connections remain, nothing is reported.
        if ((jack_port_by_id(client->m_client, a) == ours || jack_port_by_id(client->m_client, b) == ours) &&
            jack_port_connected(ours) == 0 && client->m_gone) {
            client->m_gone();
        }
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    bool m_active = false;
    // Atomic because it is written on JACK's thread and read from the senders' and the closer's
    // threads.
    std::atomic<bool> m_dead{false};
    std::atomic<bool> m_connected{false}; ///< set once the other port is connected
    std::function<void()> m_gone;
};

class JackInConnection final : public MidiInConnection {
public:
    explicit JackInConnection(MidiBytesReceiver receiver) : m_receiver(std::move(receiver)) {}
    ~JackInConnection() override { m_client.Close(); }

    int Open(const std::string& clientName, const std::string& source) {
        // Set before Open because the callbacks can fire as soon as the client is activated.
        m_client.OnGone([this] { ReportLost(); });
        if (!m_client.Open(clientName, "Midi In", true, &JackInConnection::Process, this)) {
            return kMidiError;
        }
        // A client that would not open gives kMidiError; a port that would not connect gives
        // kMidiBadDevice.
        return m_client.Connect(source, true) ? kMidiOk : kMidiBadDevice;
    }

private:
    // Runs on JACK's process thread each period. Event buffers are valid only during this
    // callback, so the receiver must copy what it keeps. Empty events are skipped.
    static int Process(jack_nframes_t frames, void* self) {
        auto* connection = static_cast<JackInConnection*>(self);
        void* buffer = jack_port_get_buffer(connection->m_client.Port(), frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0) {
                connection->m_receiver(event.buffer, event.size);
            }
        }
        return 0;
    }

    MidiBytesReceiver m_receiver;
    JackPortClient m_client; ///< last: closed before the receiver goes
};

class JackOutConnection final : public MidiOutConnection {
public:
    JackOutConnection() : m_ring(jack_ringbuffer_create(kOutputBufferBytes)) {}
    // The client is closed first so that Process, which reads m_ring, stops before the ring is
    // freed.
    ~JackOutConnection() override {
        m_client.Close();
        jack_ringbuffer_free(m_ring);
    }

    int Open(const std::string& clientName, const std::string& destination) {
        m_client.OnGone([this] { ReportLost(); });
        if (!m_ring || !m_client.Open(clientName, "Midi Out", false, &JackOutConnection::Process, this)) {
            return kMidiError;
        }
        return m_client.Connect(destination, false) ? kMidiOk : kMidiBadDevice;
    }

    // Each message needs its 2-byte length plus its bytes free in the ring; a 3-byte note-on needs
    // 5. The length goes in before the data, and the reader waits for the whole message, so a
    // half-written message is never taken.
    bool Send(const std::uint8_t* bytes, std::size_t count) override {
        if (count == 0 || count > kMaxEventBytes || m_client.Dead()) {
            return false;
        }
        // count is at most kMaxEventBytes here, so it fits 16 bits.
        const auto size = static_cast<std::uint16_t>(count);
        // Drop rather than wait: the process thread may never come back to empty the ring.
        if (jack_ringbuffer_write_space(m_ring) < sizeof size + count) {
            ++m_dropped;
            return false;
        }
        jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(&size), sizeof size);
        jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(bytes), count);
        return true;
    }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* connection = static_cast<JackOutConnection*>(self);
        void* buffer = jack_port_get_buffer(connection->m_client.Port(), frames);
        // An output port's buffer must be cleared every period before events are reserved in it.
        jack_midi_clear_buffer(buffer);
        std::uint16_t size = 0;
        while (jack_ringbuffer_read_space(connection->m_ring) >= sizeof size) {
            // Peeked, not read: the length is consumed only once the event has a slot, so a
            // message that does not fit stays whole in the ring for the next period.
            jack_ringbuffer_peek(connection->m_ring, reinterpret_cast<char*>(&size), sizeof size);
            if (jack_ringbuffer_read_space(connection->m_ring) < sizeof size + size) {
                break; // the writer is still busy with this one
            }
            // Every message is placed at frame 0 of the period.
            jack_midi_data_t* slot = jack_midi_event_reserve(buffer, 0, size);
            if (!slot) {
                break; // this period's buffer is full: the rest goes out in the next one
            }
            jack_ringbuffer_read_advance(connection->m_ring, sizeof size);
            jack_ringbuffer_read(connection->m_ring, reinterpret_cast<char*>(slot), size);
        }
        return 0;
    }

    jack_ringbuffer_t* m_ring;
    // Counts messages refused for lack of ring space.
    std::size_t m_dropped = 0;
    JackPortClient m_client;
};

} // namespace

JackMidiDriver::JackMidiDriver(std::string clientName) : m_clientName(std::move(clientName)) {
    PrepareSoundSystems();
}

// Opens a throwaway client, without starting a server, and closes it at once.
bool JackMidiDriver::ServerRunning() {
    PrepareSoundSystems();
    jack_client_t* client = OpenClient("scorvia-probe");
    if (!client) {
        return false;
    }
    jack_client_close(client);
    return true;
}

// Uses a temporary "<name>-list" client. With sources set, it lists ports flagged
// JackPortIsOutput, which are the ports that send MIDI.
std::vector<std::string> JackMidiDriver::ListPorts(bool sources) const {
    std::vector<std::string> names;
    jack_client_t* client = OpenClient(m_clientName + "-list");
    if (!client) {
        return names;
    }
    const char** ports =
        jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, sources ? JackPortIsOutput : JackPortIsInput);
    for (const char** port = ports; port && *port; ++port) {
        const std::string name = *port;
        // JACK names a second client of the same name "Scorvia-01".
        if (name.rfind(m_clientName + ":", 0) != 0 && name.rfind(m_clientName + "-", 0) != 0) {
            names.push_back(name);
        }
    }
    // jack_get_ports returns null when nothing matches; otherwise the array must go back through
    // jack_free.
    if (ports) {
        jack_free(ports);
    }
    jack_client_close(client);
    return names;
}

// Device numbers are positions in the list as last counted; InputName and OpenInput use this
// cache.
int JackMidiDriver::InputCount() {
    m_inputNames = ListPorts(true);
    return static_cast<int>(m_inputNames.size());
}

std::optional<std::string> JackMidiDriver::InputName(int device) {
    if (device < 0 || device >= static_cast<int>(m_inputNames.size())) {
        return std::nullopt;
    }
    return m_inputNames[static_cast<std::size_t>(device)];
}

int JackMidiDriver::OutputCount() {
    m_outputNames = ListPorts(false);
    return static_cast<int>(m_outputNames.size());
}

std::optional<std::string> JackMidiDriver::OutputName(int device) {
    if (device < 0 || device >= static_cast<int>(m_outputNames.size())) {
        return std::nullopt;
    }
    return m_outputNames[static_cast<std::size_t>(device)];
}

// Lists only if the cache is empty. A stale list can name a port that has since gone; the connect
// then fails with kMidiBadDevice.
MidiOpened<MidiInConnection> JackMidiDriver::OpenInput(int device, MidiBytesReceiver receiver) {
    if (m_inputNames.empty()) {
        InputCount();
    }
    const std::optional<std::string> name = InputName(device);
    if (!name) {
        return {nullptr, kMidiBadDevice};
    }
    // When Open fails, the connection is dropped here, and its destructor closes the client.
    auto connection = std::make_unique<JackInConnection>(std::move(receiver));
    const int result = connection->Open(m_clientName, *name);
    if (result != kMidiOk) {
        return {nullptr, result};
    }
    return {std::move(connection), kMidiOk};
}

MidiOpened<MidiOutConnection> JackMidiDriver::OpenOutput(int device) {
    if (m_outputNames.empty()) {
        OutputCount();
    }
    const std::optional<std::string> name = OutputName(device);
    if (!name) {
        return {nullptr, kMidiBadDevice};
    }
    auto connection = std::make_unique<JackOutConnection>();
    const int result = connection->Open(m_clientName, *name);
    if (result != kMidiOk) {
        return {nullptr, result};
    }
    return {std::move(connection), kMidiOk};
}

} // namespace scorvia
