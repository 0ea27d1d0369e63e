/*
 * Sends the diagnostic output of JACK, ALSA and FluidSynth to the MIDI log, each prefixed with its
 * library's name, and gets the process ready for those libraries once. Each callback adapts one
 * library's handler signature to MidiLog and maps that library's levels onto the log's.
 */
#include "midi/system_env.h"

#include "midi/midi_log.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fluidsynth.h>
#include <jack/jack.h>
#include <mutex>
#include <string>

namespace scorvia {

namespace {

void JackError(const char* text) {
    MidiLog(MidiLogLevel::Warning, std::string("jack: ") + text);
}
void JackInfo(const char* text) {
    MidiLog(MidiLogLevel::Debug, std::string("jack: ") + text);
}

// ALSA passes a printf format. It is formatted into 512 bytes, with longer text cut off, and only
// the function name of the location is kept.
void AlsaError(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    (void)file;
    (void)line;
    (void)err;
    MidiLog(MidiLogLevel::Debug, std::string("alsa: ") + (function ? function : "") + ": " + text);
}

void FluidLog(int level, const char* message, void*) {
    MidiLogLevel ours = MidiLogLevel::Debug;
    switch (level) {
    case FLUID_PANIC:
    case FLUID_ERR:
        ours = MidiLogLevel::Error;
        break;
    case FLUID_WARN:
        ours = MidiLogLevel::Warning;
        break;
    case FLUID_INFO:
        ours = MidiLogLevel::Info;
        break;
    default:
        break;
    }
    MidiLog(ours, std::string("fluidsynth: ") + (message ? message : ""));
}

} // namespace

void PrepareSoundSystems() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Set before any JACK client is made, so none of them launches a server.
        setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function(JackError);
        jack_set_info_function(JackInfo);
        snd_lib_error_set_handler(AlsaError);
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, FluidLog, nullptr);
        }
    });
}

} // namespace scorvia
