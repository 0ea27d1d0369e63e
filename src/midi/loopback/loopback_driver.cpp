/*
 * An in-memory MIDI driver for tests. Each opened input stores its receiver in m_openInputs under
 * its device number. Every connection records itself in a pointer set, so Unplug can reach it and
 * its destructor can remove it. m_mutex guards all state. m_playMutex is held while a receiver or
 * a Lost report runs and while a connection is destroyed, so no connection dies mid-call. Wherever
 * both mutexes are held, m_playMutex is taken first.
 */
#include "midi/loopback/loopback_driver.h"

namespace scorvia {

class LoopbackMidiDriver::InConnection final : public MidiInConnection {
public:
    InConnection(LoopbackMidiDriver& driver, int device) : m_driver(driver), m_device(device) {}
    // Removing the receiver frees the device number so it can be opened again.
    ~InConnection() override {
        std::lock_guard<std::mutex> play(m_driver.m_playMutex);
        std::lock_guard<std::mutex> guard(m_driver.m_mutex);
        m_driver.m_openInputs.erase(m_device);
        m_driver.m_inConnections.erase(this);
    }
    void Lost() { ReportLost(); }

private:
    LoopbackMidiDriver& m_driver;
    int m_device;
};

class LoopbackMidiDriver::OutConnection final : public MidiOutConnection {
public:
    OutConnection(LoopbackMidiDriver& driver, int device, int id)
        : m_driver(driver), m_device(device), m_id(id) {}
    ~OutConnection() override {
        std::lock_guard<std::mutex> play(m_driver.m_playMutex);
        std::lock_guard<std::mutex> guard(m_driver.m_mutex);
        m_driver.m_outConnections.erase(this);
    }
    bool Send(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard<std::mutex> guard(m_driver.m_mutex);
        // After Unplug, m_outputs is 0, so every real device refuses while the mapper (-1) still
        // records.
        if (m_device >= m_driver.m_outputs) {
            return false; // unplugged
        }
        m_driver.m_sent.push_back({m_device, m_id, std::vector<std::uint8_t>(bytes, bytes + count)});
        return true;
    }
    int Device() const { return m_device; }
    void Lost() { ReportLost(); }

private:
    LoopbackMidiDriver& m_driver;
    int m_device;
    int m_id;
};

LoopbackMidiDriver::LoopbackMidiDriver(int inputs, int outputs) : m_inputs(inputs), m_outputs(outputs) {}

int LoopbackMidiDriver::InputCount() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_inputs;
}

std::optional<std::string> LoopbackMidiDriver::InputName(int device) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (device < 0 || device >= m_inputs) {
        return std::nullopt;
    }
    return "Loopback In " + std::to_string(device + 1);
}

MidiOpened<MidiInConnection> LoopbackMidiDriver::OpenInput(int device, MidiBytesReceiver receiver) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Injected failures are checked before the range, so FailOpen can make any device number
    // return any code.
    if (auto failure = m_failures.find({false, device}); failure != m_failures.end()) {
        return {nullptr, failure->second};
    }
    if (device < 0 || device >= m_inputs) {
        return {nullptr, kMidiBadDevice};
    }
    // An input device can be open only once; outputs have no such limit.
    if (m_openInputs.count(device)) {
        return {nullptr, kMidiAllocated};
    }
    m_openInputs[device] = std::move(receiver);
    m_openings.push_back(std::to_string(device));
    auto connection = std::make_unique<InConnection>(*this, device);
    m_inConnections.insert(connection.get());
    return {std::move(connection), kMidiOk};
}

int LoopbackMidiDriver::OutputCount() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_outputs;
}

std::optional<std::string> LoopbackMidiDriver::OutputName(int device) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // -1 names the mapper even when there are no outputs.
    if (device == -1) {
        return std::string("MIDI Mapper");
    }
    if (device < 0 || device >= m_outputs) {
        return std::nullopt;
    }
    return "Loopback Out " + std::to_string(device + 1);
}

MidiOpened<MidiOutConnection> LoopbackMidiDriver::OpenOutput(int device) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (auto failure = m_failures.find({true, device}); failure != m_failures.end()) {
        return {nullptr, failure->second};
    }
    if (device < -1 || device >= m_outputs) {
        return {nullptr, kMidiBadDevice};
    }
    m_openings.push_back("out:" + std::to_string(device));
    // Ids come from one counter across all outputs, starting at 1 and never reused.
    auto connection = std::make_unique<OutConnection>(*this, device, m_nextConnection++);
    m_outConnections.insert(connection.get());
    return {std::move(connection), kMidiOk};
}

// The receiver is copied under m_mutex but called with only the play lock held, so it may call
// driver methods that take m_mutex. The play lock keeps its connection alive meanwhile. Inputs
// that are unplugged but still open refuse through the m_inputs check.
bool LoopbackMidiDriver::Play(int device, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard<std::mutex> play(m_playMutex);
    MidiBytesReceiver receiver;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto open = m_openInputs.find(device);
        if (open == m_openInputs.end() || device >= m_inputs) {
            return false;
        }
        receiver = open->second;
    }
    receiver(bytes.data(), bytes.size());
    return true;
}

// Returns a copy, so callers read it without the lock.
std::vector<LoopbackMidiDriver::Sent> LoopbackMidiDriver::SentMessages() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_sent;
}

void LoopbackMidiDriver::ClearSent() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sent.clear();
}

std::vector<std::string> LoopbackMidiDriver::Openings() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_openings;
}

void LoopbackMidiDriver::FailOpen(bool output, int device, int result) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_failures[{output, device}] = result;
}

void LoopbackMidiDriver::Unplug() {
    // The play lock keeps open inputs from closing while they hear that they are gone.
    std::lock_guard<std::mutex> play(m_playMutex);
    std::set<InConnection*> open;
    std::set<OutConnection*> openOutputs;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_inputs = 0;
        m_outputs = 0;
        // The sets are copied so that Lost runs outside m_mutex.
        open = m_inConnections;
        openOutputs = m_outConnections;
    }
    for (InConnection* connection : open) {
        connection->Lost();
    }
    for (OutConnection* connection : openOutputs) {
        if (connection->Device() >= 0) { // the mapper stays
            connection->Lost();
        }
    }
}

} // namespace scorvia
