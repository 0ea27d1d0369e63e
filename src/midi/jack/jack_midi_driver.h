#pragma once

#include "midi/midi_driver.h"

#include <string>
#include <vector>

namespace scorvia {

/// MIDI through a running JACK server, with libjack directly: every opened device is a client of
/// its own with one port connected to the chosen port of another client. Nothing here blocks: an
/// output whose buffer is full, or whose server has gone, drops the message and says so. It never
/// starts a server. Our own clients' ports are left out of the lists.
class JackMidiDriver final : public MidiDriver {
public:
    explicit JackMidiDriver(std::string clientName = "Scorvia");

    /// True when a JACK server answers (without starting one).
    static bool ServerRunning();

    int InputCount() override;
    std::optional<std::string> InputName(int device) override;
    MidiOpened<MidiInConnection> OpenInput(int device, MidiBytesReceiver receiver) override;
    int OutputCount() override;
    std::optional<std::string> OutputName(int device) override;
    MidiOpened<MidiOutConnection> OpenOutput(int device) override;

private:
    std::vector<std::string> ListPorts(bool sources) const;

    std::string m_clientName;
    std::vector<std::string> m_inputNames;  ///< ports that send MIDI, as last listed
    std::vector<std::string> m_outputNames; ///< ports that receive MIDI, as last listed
};

} // namespace scorvia
