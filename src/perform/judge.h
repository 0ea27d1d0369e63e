#pragma once

#include "state/form1.h"
#include "state/window_host.h"

#include <cstdint>

namespace scorvia {

/// Every note-on and release of the keyboard: updates the piano and hands the note to the judge of
/// the current mode. nOnOff is the velocity, 0 for a release; nTime the time stamp in ms.
void ProcessNotes(Form1& f, WindowHost& host, std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime);

/// The learning-mode judge: the chord stays due until played without a wrong note.
void ProcessLearn(Form1& f, WindowHost& host, std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime);

/// The play-mode judge: never waits; a note of the next chord moves the run on.
void ProcessPlay(Form1& f, WindowHost& host, std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime);

} // namespace scorvia
