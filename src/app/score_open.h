#pragma once

#include "state/form1.h"
#include "state/window_host.h"

#include <cstdint>
#include <functional>
#include <string>

namespace scorvia {

/// How a score load ended: code 0 is success; otherwise the reader's error code and reason.
struct ScoreOpenResult {
    std::int64_t code = 0;
    std::string reason;
};

/// Loads the score at Form1::FilePath (the score loader) and reports how it ended.
using ScoreLoadFunction = std::function<ScoreOpenResult(Form1&)>;

/// Opens a local score the way the directory opens a chosen one: the title shows while it loads,
/// then the score with the whole score as the practice range and the run buttons enabled. A score
/// that fails to load is reported in a message box (what happened, with the code and reason as
/// detail), and the score loaded before stays loaded with its range. Does nothing during a run.
void OpenScoreFile(Form1& f, WindowHost& host, const std::string& path, const ScoreLoadFunction& load);

/// The message shown for a score that could not be loaded, in the player's words...
std::string ScoreOpenMessage(const std::string& path, const ScoreOpenResult& result);
/// ...and its technical detail: the path, the reader's reason and the error code.
std::string ScoreOpenDetail(const std::string& path, const ScoreOpenResult& result);

} // namespace scorvia
