/*
 * Reads, prints and compares three-part program versions. ParseVersion cuts the text at its first
 * two dots and hands each piece to ReadPart. ReadPart turns a piece into a bounded whole number.
 * VersionText prints the parts with dots. IsNewerVersion and IsUsableVersion compare the parts one
 * at a time.
 */
#include "online/version.h"

#include <limits>

namespace scorvia {
namespace {

// Skips spaces and tabs, then reads digits up to the first non-digit: "12a" gives 12 and "x3"
// gives 0. The 64-bit accumulator lets the check catch the first step past the 32-bit maximum
// before anything can overflow.
std::int32_t ReadPart(std::string_view part) {
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) {
        ++i;
    }
    std::int64_t value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

VersionNumber ProgramVersion() {
    return {SCORVIA_VERSION_MAJOR, SCORVIA_VERSION_MINOR, SCORVIA_VERSION_PATCH};
}

VersionNumber ParseVersion(std::string_view text) {
    VersionNumber v;
    std::size_t first = text.find('.');
    v.major = ReadPart(text.substr(0, first));
    if (first == std::string_view::npos) {
        return v;
    }
    std::size_t second = text.find('.', first + 1);
    // The minor piece runs between the two dots: in "4.10.2" first is 1 and second is 4, so the
    // length is 2 and the piece is "10".
    v.minor = ReadPart(text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                               : second - first - 1));
    if (second != std::string_view::npos) {
        v.revision = ReadPart(text.substr(second + 1));
    }
    return v;
}

std::string VersionText(const VersionNumber& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}

bool IsNewerVersion(const VersionNumber& d, const VersionNumber& a) {
    return d.major > a.major || (d.major >= a.major && d.minor > a.minor) ||
           (d.major >= a.major && d.minor >= a.minor && d.revision > a.revision);
}

bool IsUsableVersion(const VersionNumber& v, const VersionNumber& a) {
    return (a.minor >= v.minor && a.major >= v.major && a.revision >= v.revision) ||
           (v.minor < a.minor && a.major >= v.major) || v.major < a.major;
}

} // namespace scorvia
