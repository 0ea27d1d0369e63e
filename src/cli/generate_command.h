#pragma once

#include <string>
#include <vector>

namespace scorvia {

/// `scorvia-cli generate --grade N [--seed S] [--measures M] [--key FIFTHS[m]] [--time B/T]
/// [--hands both|left|right] -o OUT.musicxml`: writes a new graded exercise. Without a seed one is
/// drawn and printed. Returns the process exit code (2 for usage errors).
int GenerateCommand(const std::vector<std::string>& args, const std::string& appFolder);

} // namespace scorvia
