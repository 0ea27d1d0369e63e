#pragma once

#include "midi/midi_driver.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace scorvia {

/// An in-memory MIDI system for tests: inputs are played by the test (the calling thread stands in
/// for the device thread), outputs record what they were sent. Devices can be unplugged or made to
/// refuse opening.
class LoopbackMidiDriver final : public MidiDriver {
public:
    /// One message as an output received it.
    struct Sent {
        int device = 0;     ///< −1 the mapper
        int connection = 0; ///< which opening of the device sent it, counted from 1 across devices
        std::vector<std::uint8_t> bytes;
    };

    LoopbackMidiDriver(int inputs, int outputs);

    int InputCount() override;
    std::optional<std::string> InputName(int device) override;
    MidiOpened<MidiInConnection> OpenInput(int device, MidiBytesReceiver receiver) override;
    int OutputCount() override;
    std::optional<std::string> OutputName(int device) override;
    MidiOpened<MidiOutConnection> OpenOutput(int device) override;

    /// Delivers one packet from input `device`; false when nobody has it open.
    bool Play(int device, const std::vector<std::uint8_t>& bytes);
    /// Everything sent so far, in order, on every output.
    std::vector<Sent> SentMessages() const;
    void ClearSent();
    /// The devices opened so far, in order: inputs as their number, outputs as "out:" number.
    std::vector<std::string> Openings() const;

    /// Makes opening `device` fail with `result` (outputs −1.. when `output`).
    void FailOpen(bool output, int device, int result);
    /// Takes the devices away, as when the cable is pulled: lists shrink, and open inputs and
    /// outputs (the mapper stays) fall silent and report themselves lost.
    void Unplug();

private:
    class InConnection;
    class OutConnection;

    mutable std::mutex m_mutex;
    int m_inputs;
    int m_outputs;
    int m_nextConnection = 1;
    std::map<int, MidiBytesReceiver> m_openInputs;
    std::set<InConnection*> m_inConnections;
    std::set<OutConnection*> m_outConnections;
    std::map<std::pair<bool, int>, int> m_failures;
    std::vector<Sent> m_sent;
    std::vector<std::string> m_openings;
    std::mutex m_playMutex; ///< held while a receiver runs, so closing waits for it
};

} // namespace scorvia
