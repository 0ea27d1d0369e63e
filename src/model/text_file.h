#pragma once

#include <string>
#include <string_view>

namespace scorvia {

/// Name of the diagnostic log in the application folder.
inline constexpr const char* kTraceFileName = "music.log";

/// Reads a whole text file field by field: a field ends at a comma or a line end outside double
/// quotes, and the quotes around a quoted field are removed; text = all fields joined with nothing
/// between them. Returns false and leaves text unchanged when the file cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

/// Replaces the file with text in double quotes followed by CR LF, so that ReadTextFile gives the
/// text back (line breaks included) as long as it holds no double quote. False on any error.
bool WriteTextFile(const std::string& path, const std::string& text);

/// Appends message and CR LF to music.log in appFolder when enabled; does nothing otherwise.
/// Each call reads and rewrites the whole log, which is acceptable only because tracing is
/// normally off. Failures are ignored: an unreadable log starts again empty, an unwritable one is
/// skipped.
void Trace(std::string_view message, bool enabled, const std::string& appFolder);

} // namespace scorvia
