#pragma once

#include "midi/midi_driver.h"

#include <string>
#include <vector>

namespace scorvia {

/// The system's MIDI devices through RtMidi: the ALSA sequencer on Linux, the platform's own MIDI
/// elsewhere. Without a sequencer (creating the client throws) it lists no devices. Its own ports
/// are left out of the lists (opening one would feed the output back into the input). Devices are
/// opened by the name the last listing gave, so a port list that changed in between cannot open
/// some other device. The system tells nobody when an open port goes away, so each open port is
/// watched (DeviceWatch) and reports itself lost once it has left the port list.
class RtMidiDriver final : public MidiDriver {
public:
    /// The platform's own MIDI system, or a JACK server through the same library.
    enum class System { Native, Jack };

    explicit RtMidiDriver(std::string clientName = "Scorvia", System system = System::Native);
    ~RtMidiDriver() override;

    /// True when the MIDI system answers (creating a client succeeds); asked afresh each time.
    bool Available();

    int InputCount() override;
    std::optional<std::string> InputName(int device) override;
    MidiOpened<MidiInConnection> OpenInput(int device, MidiBytesReceiver receiver) override;
    int OutputCount() override;
    std::optional<std::string> OutputName(int device) override;
    MidiOpened<MidiOutConnection> OpenOutput(int device) override;

private:
    void RefreshInputs();  // fresh names of the other clients' sources
    void RefreshOutputs(); // fresh names of the other clients' destinations
    bool IsOwnPort(const std::string& name) const;

    int m_api = 0; ///< RtMidi::Api to use
    bool m_available = false;
    std::string m_clientName;
    std::vector<std::string> m_inputNames;
    std::vector<std::string> m_outputNames;
};

} // namespace scorvia
