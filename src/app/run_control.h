#pragma once

#include "state/form1.h"
#include "state/window_host.h"

namespace scorvia {

/// `imgStart` Click: prepares and starts a practice run (or, in the guide mode, playback).
void imgStart_Click(Form1& f, WindowHost& host);

/// `Timer2` Timer: the run timer tick (buzzer, end of run, view glide, panel slides, replay).
void Timer2_Timer(Form1& f, WindowHost& host);

/// Ends a run and returns the window to its idle state.
void StopGame(Form1& f, WindowHost& host);

/// `imgStop` Click: the stop button.
void imgStop_Click(Form1& f, WindowHost& host);

} // namespace scorvia
