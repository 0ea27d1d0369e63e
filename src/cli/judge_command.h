#pragma once

#include <string>
#include <vector>

namespace scorvia {

/// `scorvia-cli judge FILE --events EVENTS | --midi PERF.mid [options]`: a whole practice run on a
/// simulated clock, printed as one JSON object. Returns the process exit code (2 for usage errors).
int JudgeCommand(const std::vector<std::string>& args, const std::string& appFolder);

} // namespace scorvia
