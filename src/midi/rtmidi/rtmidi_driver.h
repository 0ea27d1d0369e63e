#pragma once

#include "midi/midi_driver.h"

#include <string>
#include <vector>

namespace scorvia {

/// The system's MIDI devices through RtMidi. On Linux it uses ALSA when the sequencer exists and
/// falls back to JACK when creating the ALSA client fails; with neither it lists no devices. It
/// never starts a JACK server. Its own ports are left out of the lists (opening one would feed
/// the output back into the input). Devices are opened by the name the last listing gave, so a
/// port list that changed in between cannot open some other device.
class RtMidiDriver final : public MidiDriver {
public:
    enum class Api { Automatic, Alsa, Jack };

    explicit RtMidiDriver(Api api = Api::Automatic, std::string clientName = "Scorvia");
    ~RtMidiDriver() override;

    /// "alsa", "jack", or empty when no MIDI system is reachable.
    std::string ActiveApi() const;

    int InputCount() override;
    std::optional<std::string> InputName(int device) override;
    MidiOpened<MidiInConnection> OpenInput(int device, MidiBytesReceiver receiver) override;
    int OutputCount() override;
    std::optional<std::string> OutputName(int device) override;
    MidiOpened<MidiOutConnection> OpenOutput(int device) override;

private:
    bool Probe();          // chooses the API when none works yet
    void RefreshInputs();  // fresh names of the other clients' sources
    void RefreshOutputs(); // fresh names of the other clients' destinations
    bool IsOwnPort(const std::string& name) const;

    Api m_wanted;
    int m_api = 0; ///< RtMidi::Api in use, 0 when none
    std::string m_clientName;
    std::vector<std::string> m_inputNames;
    std::vector<std::string> m_outputNames;
};

} // namespace scorvia
