#pragma once

#include "midi/midi_driver.h"
#include "midi/rtmidi/rtmidi_driver.h"

#include <memory>
#include <mutex>

namespace scorvia {

class FluidSynthDevice;

/// The program's MIDI system: the built-in synthesizer as the mapper (output −1, first in the
/// list), the system's devices through RtMidi after it. One synthesizer serves every opening of
/// the mapper, so the output control and the direct output sound through the same instance. When
/// the synthesizer cannot start, the mapper falls back to the first system output.
class SystemMidiDriver final : public MidiDriver {
public:
    struct Options {
        RtMidiDriver::Api api = RtMidiDriver::Api::Automatic;
        std::string clientName = "Scorvia";
        bool startAudio = true; ///< false: the synthesizer renders off-line only
    };

    explicit SystemMidiDriver(const Options& options);
    ~SystemMidiDriver() override;

    /// The synthesizer, started on first use; null when it cannot start.
    std::shared_ptr<FluidSynthDevice> Synth();
    RtMidiDriver& System() { return m_system; }

    int InputCount() override { return m_system.InputCount(); }
    std::optional<std::string> InputName(int device) override { return m_system.InputName(device); }
    MidiOpened<MidiInConnection> OpenInput(int device, MidiBytesReceiver receiver) override {
        return m_system.OpenInput(device, std::move(receiver));
    }
    int OutputCount() override { return m_system.OutputCount(); }
    std::optional<std::string> OutputName(int device) override;
    MidiOpened<MidiOutConnection> OpenOutput(int device) override;

private:
    Options m_options;
    RtMidiDriver m_system;
    std::mutex m_synthMutex;
    std::shared_ptr<FluidSynthDevice> m_synth;
    bool m_synthTried = false;
};

} // namespace scorvia
