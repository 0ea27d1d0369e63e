/*
 * Reads a local document into memory through a chain of checks, and builds library addresses for
 * local folders and http(s) servers. Fetch refuses remote addresses, then checks existence, file
 * kind and size before reading, and each failure returns its own status and reason.
 * IsRemoteAddress decides, both in Fetch and in LibraryAddress, whether a location is a server or
 * a path, and IsSafeDocumentName is the check a name must pass before LibraryAddress joins it.
 */
#include "model/document_source.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace scorvia {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

FetchResult LocalDocumentSource::Fetch(const std::string& location) {
    FetchResult result;
    if (IsRemoteAddress(location)) {
        result.status = FetchStatus::Unsupported;
        result.reason = "no network fetcher for " + location;
        return result;
    }
    std::error_code ec;
    std::filesystem::path path(location);
    auto status = std::filesystem::status(path, ec);
    // The error-code form of status does not throw, so a path that cannot be examined is reported
    // as NotFound, like an empty location.
    if (location.empty() || ec || !std::filesystem::exists(status)) {
        result.status = FetchStatus::NotFound;
        result.reason = "file not found: " + location;
        return result;
    }
    // Only regular files: a folder, a pipe or a device would block or never end.
    if (!std::filesystem::is_regular_file(status)) {
        result.status = FetchStatus::Failed;
        result.reason = "not a regular file: " + location;
        return result;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.status = FetchStatus::Failed;
        result.reason = "cannot read " + location + ": " + ec.message();
        return result;
    }
    // Checked before opening, so nothing beyond the limit is allocated; with the 64 MiB limit the
    // reason reads "... is larger than 64 MiB".
    if (size > kMaxDocumentBytes) {
        result.status = FetchStatus::TooLarge;
        result.reason = location + " is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.status = FetchStatus::Failed;
        result.reason = "cannot open " + location;
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(size));
    in.read(result.bytes.data(), static_cast<std::streamsize>(size));
    // Shrinking to gcount keeps only the bytes actually read if the file got shorter after the
    // size check; a short read alone is not a failure, only bad() is.
    result.bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        result.status = FetchStatus::Failed;
        result.reason = "cannot read " + location;
        result.bytes.clear();
        return result;
    }
    result.status = FetchStatus::Ok;
    return result;
}

bool IsRemoteAddress(std::string_view location) {
    return StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://");
}

bool IsSafeDocumentName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '?' || c == '#' || c == '%') {
            return false;
        }
    }
    return true;
}

std::string LibraryAddress(std::string_view serverBase, std::string_view name) {
    std::string base(serverBase);
    while (!base.empty() && (base.back() == '/' || (!IsRemoteAddress(base) && base.back() == '\\'))) {
        base.pop_back();
    }
    if (IsRemoteAddress(serverBase)) {
        return base + "/xml/" + std::string(name);
    }
    // A base made only of separators ("/") is emptied by the loop above, so its first character is
    // kept as the root: "/" gives "/xml/name".
    return (std::filesystem::path(base.empty() ? std::string(serverBase.substr(0, 1)) : base) / "xml" /
            std::string(name))
        .string();
}

} // namespace scorvia
