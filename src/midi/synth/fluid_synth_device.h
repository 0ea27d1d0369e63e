#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace scorvia {

/// The General MIDI SoundFont that scripts/setup installs, by its real path (links resolved);
/// nothing when it is not installed.
std::optional<std::string> FindGeneralMidiSoundFont();

/// The built-in synthesizer: FluidSynth with a General MIDI SoundFont. It plays through the first
/// audio driver that works (PulseAudio, ALSA, JACK) and accepts every message even with none, or
/// renders off-line when asked to start no audio. Send and Render are thread-safe.
class FluidSynthDevice {
public:
    struct Options {
        std::string soundFont;  ///< empty: FindGeneralMidiSoundFont
        bool startAudio = true; ///< false: no audio driver, Render only
        double sampleRate = 44100.0;
    };

    /// Nothing when FluidSynth or the SoundFont cannot be set up (the reason goes to the log).
    static std::shared_ptr<FluidSynthDevice> Create(const Options& options);
    ~FluidSynthDevice();
    FluidSynthDevice(const FluidSynthDevice&) = delete;
    FluidSynthDevice& operator=(const FluidSynthDevice&) = delete;

    /// Plays one whole MIDI message.
    void Send(const std::uint8_t* bytes, std::size_t count);
    /// Computes `frames` stereo samples off-line (for tests; meaningless while audio plays).
    void Render(float* left, float* right, int frames);
    /// The audio driver in use, empty when none started.
    const std::string& AudioDriver() const { return m_audioDriverName; }

private:
    FluidSynthDevice() = default;

    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_audio_driver_t* m_audio = nullptr;
    std::string m_audioDriverName;
};

} // namespace scorvia
