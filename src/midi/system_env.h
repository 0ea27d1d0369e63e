#pragma once

namespace scorvia {

/// Gets the process ready for the sound libraries, once: JACK clients never start a server of their
/// own (JACK_NO_START_SERVER), and the messages of JACK, ALSA and FluidSynth go to the MIDI log
/// instead of stderr. Call it early, before other threads run (it sets an environment variable).
void PrepareSoundSystems();

} // namespace scorvia
