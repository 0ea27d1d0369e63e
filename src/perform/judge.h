#pragma once

#include "perform/run_verdict.h"
#include "state/engraving.h"
#include "state/run_options.h"
#include "state/run_state.h"
#include "state/score.h"

#include <cstdint>

namespace scorvia {

/// Every note-on and release of the keyboard during a run: hands the note to the judge of the
/// current mode. nOnOff is the velocity, 0 for a release; nTime the time stamp in ms. The judges
/// mark the notes in the score's note table and move the run on; what the window should show comes
/// back as the verdict. Outside a run nothing happens.
RunVerdict ProcessNotes(RunState& run, Score& score, const RunOptions& options, const Engraving& engraving,
                        std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime);

/// The learning-mode judge: the chord stays due until played without a wrong note.
RunVerdict ProcessLearn(RunState& run, Score& score, const RunOptions& options, const Engraving& engraving,
                        std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime);

/// The play-mode judge: never waits; a note of the next chord moves the run on.
RunVerdict ProcessPlay(RunState& run, Score& score, const RunOptions& options, const Engraving& engraving,
                       std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime);

} // namespace scorvia
