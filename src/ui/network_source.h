#pragma once

#include "model/document_source.h"

#include <cstddef>
#include <memory>
#include <string>

class QNetworkAccessManager;

namespace scorvia {

/// How long and how much the network fetcher waits for and takes from a server.
struct NetworkLimits {
    /// A request fails when nothing arrives for this long; the whole request may take six times
    /// as long, so a server that trickles bytes cannot hold the window for ever.
    int timeoutMs = 10000;
    int maxRedirects = 5;
    std::size_t maxBytes = kMaxDocumentBytes;
};

/// Fetches http(s) addresses through Qt Network and everything else from the disk. Any HTTP answer
/// counts as the server being online; only a server that sends nothing (unreachable, refused,
/// unknown host, timed out) gives NoAnswer. Redirects go only to http(s) and never from https to
/// http. Needs a QCoreApplication and must be used on its thread; a fetch blocks in a local event
/// loop that leaves user input queued.
class NetworkDocumentSource : public DocumentSource {
public:
    explicit NetworkDocumentSource(NetworkLimits limits = {});
    ~NetworkDocumentSource() override;
    NetworkDocumentSource(const NetworkDocumentSource&) = delete;
    NetworkDocumentSource& operator=(const NetworkDocumentSource&) = delete;

    FetchResult Fetch(const std::string& location) override;

private:
    FetchResult FetchRemote(const std::string& location);

    NetworkLimits m_limits;
    LocalDocumentSource m_local;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace scorvia
