#include "midi/system_midi_driver.h"

#include "midi/synth/fluid_synth_device.h"

namespace scorvia {

namespace {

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
    : m_options(options), m_system(options.api, options.clientName) {}

SystemMidiDriver::~SystemMidiDriver() = default;

std::shared_ptr<FluidSynthDevice> SystemMidiDriver::Synth() {
    std::lock_guard<std::mutex> guard(m_synthMutex);
    if (!m_synthTried) {
        m_synthTried = true;
        FluidSynthDevice::Options synthOptions;
        synthOptions.startAudio = m_options.startAudio;
        m_synth = FluidSynthDevice::Create(synthOptions);
    }
    return m_synth;
}

std::optional<std::string> SystemMidiDriver::OutputName(int device) {
    if (device == -1) {
        return std::string("MIDI Mapper");
    }
    return m_system.OutputName(device);
}

MidiOpened<MidiOutConnection> SystemMidiDriver::OpenOutput(int device) {
    if (device != -1) {
        return m_system.OpenOutput(device);
    }
    if (std::shared_ptr<FluidSynthDevice> synth = Synth()) {
        return {std::make_unique<SynthConnection>(std::move(synth)), kMidiOk};
    }
    if (m_system.OutputCount() > 0) {
        return m_system.OpenOutput(0);
    }
    return {nullptr, kMidiNoDriver};
}

} // namespace scorvia
