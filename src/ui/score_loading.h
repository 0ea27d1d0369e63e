#pragma once

#include "app/score_open.h"

namespace scorvia {

class AppHost;

/// The score loader as the window uses it: reads the file or address at Form1::FilePath (through
/// the host's document source) into the note tables and engraves it through the host.
ScoreLoadFunction LoadScoreForWindow(AppHost& host);

} // namespace scorvia
