#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace scorvia::testing {

/// The MusicXML scores (.musicxml, .xml, .mxl) directly in the given folders under root, sorted so
/// that a failure names the same file on every machine. A missing folder adds nothing.
inline std::vector<std::string> ScoreFilesIn(const std::filesystem::path& root,
                                             std::initializer_list<const char*> folders) {
    std::vector<std::string> files;
    for (const char* folder : folders) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".musicxml" || ext == ".xml" || ext == ".mxl") {
                files.push_back(entry.path().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace scorvia::testing
