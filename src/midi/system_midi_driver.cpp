/*
 * Puts one MIDI driver in front of the ALSA and JACK back ends and the built-in synthesizer. Each
 * device count chooses the back end again, ALSA before JACK unless the options pin one. Names and
 * opening then go to the back end last chosen, so device indices refer to the latest listing.
 * Output −1 is the mapper: the synthesizer when it can be made, otherwise the first system output.
 */
#include "midi/system_midi_driver.h"

#include "midi/synth/fluid_synth_device.h"

namespace scorvia {

namespace {

// Adapts the synthesizer to an output connection. It holds its own share of the device and reports
// every send as done.
class SynthConnection final : public MidiOutConnection {
public:
    explicit SynthConnection(std::shared_ptr<FluidSynthDevice> synth) : m_synth(std::move(synth)) {}
    bool Send(const std::uint8_t* bytes, std::size_t count) override {
        m_synth->Send(bytes, count);
        return true;
    }

private:
    std::shared_ptr<FluidSynthDevice> m_synth;
};

} // namespace

SystemMidiDriver::SystemMidiDriver(const Options& options)
    : m_options(options), m_alsa(options.clientName), m_jack(options.clientName) {}

SystemMidiDriver::~SystemMidiDriver() = default;

std::shared_ptr<FluidSynthDevice> SystemMidiDriver::Synth() {
    std::lock_guard<std::mutex> guard(m_synthMutex);
    // Creation is attempted only once, and a failure stays remembered as null. The mutex keeps two
    // threads from building two synthesizers.
    if (!m_synthTried) {
        m_synthTried = true;
        FluidSynthDevice::Options synthOptions;
        synthOptions.startAudio = m_options.startAudio;
        m_synth = FluidSynthDevice::Create(synthOptions);
    }
    return m_synth;
}

std::string SystemMidiDriver::ActiveApi() const {
    if (m_active == &m_alsa) {
        return "alsa";
    }
    return m_active == &m_jack ? "jack" : "";
}

MidiDriver* SystemMidiDriver::Choose() {
    m_active = nullptr;
    if (m_options.api != Api::Jack && m_alsa.Available()) {
        m_active = &m_alsa;
    } else if (m_options.api != Api::Alsa && JackMidiDriver::ServerRunning()) {
        m_active = &m_jack;
    }
    return m_active;
}

MidiDriver* SystemMidiDriver::Active() {
    // Opening a device before any count chooses a back end now.
    return m_active ? m_active : Choose();
}

int SystemMidiDriver::InputCount() {
    MidiDriver* system = Choose();
    return system ? system->InputCount() : 0;
}

std::optional<std::string> SystemMidiDriver::InputName(int device) {
    // Before any count no back end is chosen, so there is no name.
    return m_active ? m_active->InputName(device) : std::nullopt;
}

MidiOpened<MidiInConnection> SystemMidiDriver::OpenInput(int device, MidiBytesReceiver receiver) {
    MidiDriver* system = Active();
    if (!system) {
        return {nullptr, kMidiNoDriver};
    }
    return system->OpenInput(device, std::move(receiver));
}

int SystemMidiDriver::OutputCount() {
    MidiDriver* system = Choose();
    return system ? system->OutputCount() : 0;
}

std::optional<std::string> SystemMidiDriver::OutputName(int device) {
    if (device == -1) {
        return std::string("MIDI Mapper");
    }
    return m_active ? m_active->OutputName(device) : std::nullopt;
}

MidiOpened<MidiOutConnection> SystemMidiDriver::OpenOutput(int device) {
    if (device == -1) {
        if (std::shared_ptr<FluidSynthDevice> synth = Synth()) {
            return {std::make_unique<SynthConnection>(std::move(synth)), kMidiOk};
        }
        // The synthesizer could not be made, so device 0 of the chosen back end takes the mapper's
        // place.
        device = 0; // no synthesizer: the mapper takes the first system output
    }
    MidiDriver* system = Active();
    if (!system) {
        return {nullptr, kMidiNoDriver};
    }
    return system->OpenOutput(device);
}

} // namespace scorvia
