#pragma once

#include "app/score_open.h"

namespace scorvia {

class AppHost;

/// The score loader as the window uses it: reads the file at Form1::FilePath into the note tables
/// and engraves it through the host.
ScoreLoadFunction LoadScoreForWindow(AppHost& host);

} // namespace scorvia
