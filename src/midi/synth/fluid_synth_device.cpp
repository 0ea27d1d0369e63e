/*
 * Sets up the built-in FluidSynth synthesizer and feeds it raw MIDI messages. Create builds, in
 * order, the SoundFont path, settings, synth and optional audio driver, and gives nothing at the
 * first step that fails. The destructor frees whatever was made, so a half-built device is still
 * released. Send decodes one message into the matching FluidSynth call. Render pulls samples
 * straight from the synth when no audio driver is doing so.
 */
#include "midi/synth/fluid_synth_device.h"

#include "midi/midi_log.h"
#include "midi/system_env.h"

#include <filesystem>
#include <fluidsynth.h>

namespace scorvia {

// Each candidate is resolved through its links; a broken link or missing file sets the error and
// the loop tries the next.
std::optional<std::string> FindGeneralMidiSoundFont() {
    namespace fs = std::filesystem;
    // The package's own file first; the distribution's default link only as a way to it.
    for (const char* candidate :
         {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        std::error_code error;
        const fs::path real = fs::canonical(candidate, error);
        if (!error && fs::is_regular_file(real, error)) {
            return real.string();
        }
    }
    return std::nullopt;
}

std::shared_ptr<FluidSynthDevice> FluidSynthDevice::Create(const Options& options) {
    // Called first, so FluidSynth's own messages from the steps below already reach the MIDI log.
    PrepareSoundSystems();
    const std::string soundFont =
        options.soundFont.empty() ? FindGeneralMidiSoundFont().value_or("") : options.soundFont;
    if (soundFont.empty()) {
        MidiLog(MidiLogLevel::Error, "synthesizer: no General MIDI SoundFont installed");
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used. On any early return below, this
    // pointer drops the device and its destructor frees the parts already made.
    std::shared_ptr<FluidSynthDevice> device(new FluidSynthDevice());
    device->m_settings = new_fluid_settings();
    if (!device->m_settings) {
        return nullptr;
    }
    fluid_settings_setnum(device->m_settings, "synth.sample-rate", options.sampleRate);
    fluid_settings_setint(device->m_settings, "audio.jack.autoconnect", 1);
    device->m_synth = new_fluid_synth(device->m_settings);
    if (!device->m_synth) {
        return nullptr;
    }
    // The 1 asks FluidSynth to reset the presets, so the channels take this font's instruments.
    if (fluid_synth_sfload(device->m_synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        MidiLog(MidiLogLevel::Error, "synthesizer: cannot load " + soundFont);
        return nullptr;
    }
    if (options.startAudio) {
        // Tried in order. setstr refuses a driver name this FluidSynth lacks, and a built-in
        // driver that cannot open leaves m_audio null, so the loop moves on either way.
        for (const char* driver : {"pulseaudio", "alsa", "jack"}) {
            if (fluid_settings_setstr(device->m_settings, "audio.driver", driver) != FLUID_OK) {
                continue; // not built into this FluidSynth
            }
            device->m_audio = new_fluid_audio_driver(device->m_settings, device->m_synth);
            if (device->m_audio) {
                device->m_audioDriverName = driver;
                break;
            }
        }
        MidiLog(device->m_audio ? MidiLogLevel::Info : MidiLogLevel::Warning,
                device->m_audio ? "synthesizer: playing through " + device->m_audioDriverName
                                : std::string("synthesizer: no audio driver works; playing silently"));
    }
    return device;
}

// The audio driver pulls sound from the synth, so it goes before the synth; settings go last,
// since both were made from them.
FluidSynthDevice::~FluidSynthDevice() {
    if (m_audio) {
        delete_fluid_audio_driver(m_audio);
    }
    if (m_synth) {
        delete_fluid_synth(m_synth);
    }
    if (m_settings) {
        delete_fluid_settings(m_settings);
    }
}

void FluidSynthDevice::Send(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    const std::uint8_t status = bytes[0];
    const int channel = status & 0x0F;
    // Data bytes are masked to seven bits, and a short message reads its missing bytes as 0.
    const int data1 = count > 1 ? bytes[1] & 0x7F : 0;
    const int data2 = count > 2 ? bytes[2] & 0x7F : 0;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(m_synth, channel, data1);
        return;
    case 0x90:
        // Velocity 0 is a note-off to FluidSynth as to any synthesizer.
        fluid_synth_noteon(m_synth, channel, data1, data2);
        return;
    case 0xA0:
        fluid_synth_key_pressure(m_synth, channel, data1, data2);
        return;
    case 0xB0:
        fluid_synth_cc(m_synth, channel, data1, data2);
        return;
    case 0xC0:
        fluid_synth_program_change(m_synth, channel, data1);
        return;
    case 0xD0:
        fluid_synth_channel_pressure(m_synth, channel, data1);
        return;
    case 0xE0:
        // Pitch bend is 14 bits with the low seven in data1: bytes 0x00 0x40 give 0x2000, the
        // centre.
        fluid_synth_pitch_bend(m_synth, channel, data1 | (data2 << 7));
        return;
    default:
        break;
    }
    // Only a complete system exclusive message, from 0xF0 to 0xF7, is passed on, without those two
    // framing bytes.
    if (status == 0xF0 && count >= 2 && bytes[count - 1] == 0xF7) {
        fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(bytes + 1), static_cast<int>(count - 2),
                          nullptr, nullptr, nullptr, 0);
    } else if (status == 0xFF) {
        // A lone 0xFF returns the synth to its starting state.
        fluid_synth_system_reset(m_synth);
    }
}

// Non-interleaved: the left and right buffers each receive `frames` samples from offset 0 with
// stride 1.
void FluidSynthDevice::Render(float* left, float* right, int frames) {
    fluid_synth_write_float(m_synth, frames, left, 0, 1, right, 0, 1);
}

} // namespace scorvia
