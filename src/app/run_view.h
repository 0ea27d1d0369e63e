#pragma once

#include "perform/run_verdict.h"
#include "state/form1.h"
#include "state/window_host.h"

#include <cstdint>

namespace scorvia {

/// The one place a run's verdicts reach the window: writes the counters' labels, the piano keys'
/// colours, the marked notes and the picture from what the judges and the chord advance decided.
/// The judges themselves touch no control.
void ShowRunVerdict(Form1& f, WindowHost& host, const RunVerdict& verdict);

/// Restores every piano key's colour; captions of held keys stay visible when keepHeld is set.
void RestoreKeyColours(Form1& f, bool keepHeld);

/// `AdvanceChord` in display mode, shown.
bool AdvanceChordShown(Form1& f, WindowHost& host);

/// `AdvanceUntilChord`, shown.
void AdvanceUntilChordShown(Form1& f, WindowHost& host);

/// The window's handler of every note-on and release during a run: the judge of the mode, then
/// its verdict shown.
void ProcessNotes(Form1& f, WindowHost& host, std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime);

} // namespace scorvia
