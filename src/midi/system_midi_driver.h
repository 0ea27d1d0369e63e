#pragma once

#include "midi/jack/jack_midi_driver.h"
#include "midi/midi_driver.h"
#include "midi/rtmidi/rtmidi_driver.h"

#include <memory>
#include <mutex>

namespace scorvia {

class FluidSynthDevice;

/// The program's MIDI system: the built-in synthesizer as the mapper (output −1, first in the
/// list), then the system's devices: the ALSA sequencer through RtMidi, or, when creating the ALSA
/// client fails, a running JACK server; with neither, no devices. The choice is made afresh at
/// every listing. One synthesizer serves every opening of the mapper, so the output control and
/// the direct output sound through the same instance; when it cannot start, the mapper falls back
/// to the first system output.
class SystemMidiDriver final : public MidiDriver {
public:
    enum class Api { Automatic, Alsa, Jack };

    struct Options {
        Api api = Api::Automatic;
        std::string clientName = "Scorvia";
        bool startAudio = true; ///< false: the synthesizer renders off-line only
    };

    explicit SystemMidiDriver(const Options& options);
    ~SystemMidiDriver() override;

    /// The synthesizer, started on first use; null when it cannot start.
    std::shared_ptr<FluidSynthDevice> Synth();
    /// "alsa", "jack" or empty: the system the last listing found.
    std::string ActiveApi() const;

    int InputCount() override;
    std::optional<std::string> InputName(int device) override;
    MidiOpened<MidiInConnection> OpenInput(int device, MidiBytesReceiver receiver) override;
    int OutputCount() override;
    std::optional<std::string> OutputName(int device) override;
    MidiOpened<MidiOutConnection> OpenOutput(int device) override;

private:
    MidiDriver* Choose();
    MidiDriver* Active(); // the last choice, or a fresh one when there is none

    Options m_options;
    RtMidiDriver m_alsa;
    JackMidiDriver m_jack;
    MidiDriver* m_active = nullptr;
    std::mutex m_synthMutex;
    std::shared_ptr<FluidSynthDevice> m_synth;
    bool m_synthTried = false;
};

} // namespace scorvia
