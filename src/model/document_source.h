#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scorvia {

/// Largest document (score, ornament realization, or one entry of a compressed score) the program
/// reads. Real scores are a few megabytes; the limit keeps a hostile file from exhausting memory.
constexpr std::size_t kMaxDocumentBytes = std::size_t{64} << 20;

enum class FetchStatus {
    Ok,
    NotFound,
    Failed,
    TooLarge,
    Unsupported,
    AccessDenied, ///< the server refused the document (HTTP 401 or 403)
    NoAnswer,     ///< no server answered (unreachable, refused, timed out): the computer is offline
};

/// The bytes of one document, or why there are none.
struct FetchResult {
    FetchStatus status = FetchStatus::Failed;
    std::string bytes;
    std::string reason; ///< human-readable cause when status is not Ok
    int httpStatus = 0; ///< the server's status when it answered with an error, else 0
};

/// Where scores, ornament realizations and the directory come from: a local folder or, through a
/// network fetcher of the window layer, an http(s) server. Implementations never throw and never
/// return more than kMaxDocumentBytes.
class DocumentSource {
public:
    virtual ~DocumentSource() = default;
    /// Fetches a file path or an http(s) address.
    virtual FetchResult Fetch(const std::string& location) = 0;
};

/// Reads local files. Remote addresses are answered with Unsupported until a network fetcher is
/// plugged in by the window layer.
class LocalDocumentSource : public DocumentSource {
public:
    FetchResult Fetch(const std::string& location) override;
};

/// Whether the computer is online; asked before a remote score is loaded.
class ConnectionCheck {
public:
    virtual ~ConnectionCheck() = default;
    virtual bool IsConnected() = 0;
};

/// A connection check that always answers yes (tools without a network layer).
class AssumeConnected : public ConnectionCheck {
public:
    bool IsConnected() override { return true; }
};

/// True for "http://..." and "https://..." (any letter case); everything else is a local path.
bool IsRemoteAddress(std::string_view location);

/// A document name taken from a score must stay one path segment below "/xml/": not empty, not
/// "." or "..", no "/" or "\", no scheme or drive (":"), no query, fragment or escape ("?", "#",
/// "%"), no control characters.
bool IsSafeDocumentName(std::string_view name);

/// serverBase + "/xml/" + name, for a folder or an http(s) base; a trailing separator of the base
/// is not doubled. The name must have passed IsSafeDocumentName (or be "/"-separated segments
/// that each pass it).
std::string LibraryAddress(std::string_view serverBase, std::string_view name);

} // namespace scorvia
