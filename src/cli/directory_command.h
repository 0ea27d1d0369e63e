#pragma once

#include <string>
#include <vector>

namespace scorvia {

/// scorvia-cli directory [--server BASE] [--choose KEY]: the directory tree as JSON lines, the
/// update check, and optionally the choice of one title and the load of its score.
int DirectoryCommand(const std::vector<std::string>& args, const std::string& appFolder);

} // namespace scorvia
