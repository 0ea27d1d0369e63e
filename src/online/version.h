#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scorvia {

/// A program version: major, minor and revision.
struct VersionNumber {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t revision = 0;
    friend bool operator==(const VersionNumber&, const VersionNumber&) = default;
};

/// This program's own version (4.0.0 in this release).
VersionNumber ProgramVersion();

/// "D1.D2.D3" split at the first two dots. Each part is read as a whole number from its start;
/// a part that is missing or does not start with a digit is 0, one too large for 32 bits is the
/// largest 32-bit number.
VersionNumber ParseVersion(std::string_view text);

/// "major.minor.revision".
std::string VersionText(const VersionNumber& version);

/// Whether the directory names a program version newer than this one.
bool IsNewerVersion(const VersionNumber& directory, const VersionNumber& program);

/// Whether a score that needs at least `score` can be used by `program`. The rule compares the
/// parts one at a time and is not a plain ordering: 3.9.9 is usable by 4.0.0, 4.0.1 is not.
bool IsUsableVersion(const VersionNumber& score, const VersionNumber& program);

} // namespace scorvia
