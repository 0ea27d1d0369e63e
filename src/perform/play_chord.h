#pragma once

#include "model/score_tables.h"
#include "state/engraving.h"
#include "state/run_state.h"

namespace scorvia {

/// Sets up the chord at the play position (run.CurrentPosition) as the expected keys, from the
/// keys the engraving's notes show, and moves the position on past it; back to the position the
/// view starts at when the engraving shifted the view. Returns whether a run (runActive) stands
/// at the end of the music. Reads the score, writes only run.
bool CollectPlayChord(RunTables& run, const ScoreTables& score, const EngraveResult& engraved,
                      bool runActive);

} // namespace scorvia
