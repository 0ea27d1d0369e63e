#pragma once

#include <string>
#include <string_view>

class QImage;

namespace scorvia::cli {

// The files the commands write replace a file already there only once they are complete: they are
// written beside it and renamed over it, so a write that fails half-way (a full disk, a size limit)
// leaves the old file as it was and no partial one.

/// Writes `bytes` to `path`; on failure says why in `error`.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);
/// Writes `image` to `path` as PNG; on failure says why in `error`.
bool WriteOutputPng(const std::string& path, const QImage& image, std::string& error);

} // namespace scorvia::cli
