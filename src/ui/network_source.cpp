/*
 * Fetches documents for the DocumentSource interface. Addresses that IsRemoteAddress does not
 * accept go to the local source, and the rest go to FetchRemote. FetchRemote checks the URL,
 * creates one QNetworkAccessManager on first use, and calls Get for each hop. Get runs a single
 * GET in a local event loop under size and time limits and returns an Exchange. Redirects are
 * followed by hand, within maxRedirects and a total budget of six timeouts. The last Exchange is
 * mapped to a FetchStatus in this order: oversize, no HTTP status, status code, then an error
 * after a partial answer.
 */
#include "ui/network_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace scorvia {
namespace {

bool IsWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

/// Errors that mean no server sent anything back.
bool IsNoAnswer(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// httpStatus stays 0 for every outcome that has no HTTP status to report.
FetchResult Result(FetchStatus status, std::string reason, int httpStatus = 0) {
    FetchResult r;
    r.status = status;
    r.reason = std::move(reason);
    r.httpStatus = httpStatus;
    return r;
}

/// What one request brought back.
struct Exchange {
    bool answered = false; ///< an HTTP status line arrived
    int status = 0;
    QUrl location; ///< the Location of a redirect
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    std::string errorText;
    bool tooLarge = false;
    bool timedOut = false;
    QByteArray body;
};

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// One GET without following redirects, within the time left and the byte limit.
Exchange Get(QNetworkAccessManager& manager, const QUrl& url, const NetworkLimits& limits,
             qint64 timeLeftMs) {
    QNetworkRequest request(url);
    // Manual redirects let FetchRemote count every hop and check its scheme; Qt would otherwise
    // follow them unseen.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The transfer timeout only fires after a stretch with no data; the deadline timer below caps
    // the whole request.
    request.setTransferTimeout(limits.timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Scorvia"));

    Exchange x;
    const auto limit = static_cast<qint64>(limits.maxBytes);
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced Content-Length over the limit aborts the request before any body arrives;
        // with no header, the readyRead check catches the overflow instead.
        if (length.isValid() && length.toLongLong() > limit) {
            x.tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Reads at most one byte past the limit, so an overflow is detected without buffering the
        // rest. With a limit of 100 and 90 bytes held, up to 11 bytes are read, and 101 > 100
        // marks it too large.
        x.body += reply->read(limit + 1 - x.body.size());
        if (x.body.size() > limit) {
            x.tooLarge = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reply is the context object, so this handler is dropped together with the reply.
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        x.timedOut = true;
        reply->abort();
    });
    // A spent or negative budget is clamped to 1 ms, so the request is aborted on the loop's first
    // pass.
    deadline.start(static_cast<int>(std::max<qint64>(timeLeftMs, 1)));
    // The reply may already have finished, and finished would not be emitted again, so the loop is
    // skipped.
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    deadline.stop();
    // Data that arrived after the last readyRead is still collected and checked against the limit.
    if (!x.tooLarge && reply->bytesAvailable() > 0) {
        x.body += reply->read(limit + 1 - x.body.size());
        x.tooLarge = x.body.size() > limit;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status attribute is set once headers arrive, even when the body is later aborted.
    x.answered = status.isValid();
    x.status = status.toInt();
    x.location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    x.error = reply->error();
    x.errorText = reply->errorString().toStdString();
    // Qt's own transfer timeout counts as timed out too.
    x.timedOut = x.timedOut || x.error == QNetworkReply::TimeoutError;
    // The handlers above hold references to this frame: none may run once it is gone.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    // Deleted on a later event loop turn rather than at once, because the reply belongs to the
    // manager.
    reply->deleteLater();
    return x;
}

} // namespace

NetworkDocumentSource::NetworkDocumentSource(NetworkLimits limits) : m_limits(limits) {}

NetworkDocumentSource::~NetworkDocumentSource() = default;

FetchResult NetworkDocumentSource::Fetch(const std::string& location) {
    if (!IsRemoteAddress(location)) {
        return m_local.Fetch(location);
    }
    return FetchRemote(location);
}

FetchResult NetworkDocumentSource::FetchRemote(const std::string& location) {
    QUrl url(QString::fromStdString(location), QUrl::TolerantMode);
    if (!url.isValid() || !IsWebScheme(url) || url.host().isEmpty()) {
        return Result(FetchStatus::Unsupported, "not a usable address: " + location);
    }
    // QNetworkAccessManager and the local event loop in Get need an application object.
    if (QCoreApplication::instance() == nullptr) {
        return Result(FetchStatus::Unsupported, "no network without an application object: " + location);
    }
    // Made on the first remote fetch: reading local files needs nothing of Qt.
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
    }
    QElapsedTimer clock;
    clock.start();
    // With the default 10000 ms this gives 60000 ms across all hops together.
    const qint64 totalMs = static_cast<qint64>(m_limits.timeoutMs) * 6;
    Exchange x;
    for (int redirects = 0;; ++redirects) {
        x = Get(*m_manager, url, m_limits, totalMs - clock.elapsed());
        // Stops at anything that is not a followable redirect; an oversize redirect body is
        // reported as too large.
        if (!x.answered || !IsRedirect(x.status) || x.tooLarge) {
            break;
        }
        // redirects counts hops already followed, so with maxRedirects 5 the sixth redirect answer
        // fails.
        if (redirects == m_limits.maxRedirects) {
            return Result(FetchStatus::Failed, location + " redirects more than " +
                                                   std::to_string(m_limits.maxRedirects) + " times");
        }
        // Only to http(s), and never from https down to http.
        const QUrl target = url.resolved(x.location);
        const bool downgrade = url.scheme().toLower() == QLatin1String("https") &&
                               target.scheme().toLower() != QLatin1String("https");
        // An empty Location would resolve to the same URL and loop, so it is refused explicitly.
        if (x.location.isEmpty() || !IsWebScheme(target) || target.host().isEmpty() || downgrade) {
            return Result(FetchStatus::Failed, location + " redirects to an address that is not allowed");
        }
        url = target;
    }

    if (x.tooLarge) {
        return Result(FetchStatus::TooLarge,
                      location + " is larger than " + std::to_string(m_limits.maxBytes >> 20) + " MiB");
    }
    if (!x.answered) {
        if (x.timedOut || IsNoAnswer(x.error)) {
            return Result(FetchStatus::NoAnswer,
                          "no answer from " + url.host().toStdString() + ": " + x.errorText);
        }
        return Result(FetchStatus::Failed, location + ": " + x.errorText);
    }
    const std::string http = ": HTTP " + std::to_string(x.status);
    // 404 and 410 both mean the document is absent.
    if (x.status == 404 || x.status == 410) {
        return Result(FetchStatus::NotFound, location + http, x.status);
    }
    if (x.status == 401 || x.status == 403) {
        return Result(FetchStatus::AccessDenied, location + http, x.status);
    }
    // Catches 3xx answers that were not followed and every 4xx and 5xx not handled above.
    if (x.status >= 300) {
        return Result(FetchStatus::Failed, location + http, x.status);
    }
    // Reached only with a status below 300.
    if (x.error != QNetworkReply::NoError || x.timedOut) {
        // The answer began but did not end well (cut off or stalled).
        return Result(FetchStatus::Failed,
                      location + ": " + (x.timedOut ? std::string("timed out") : x.errorText));
    }
    FetchResult ok = Result(FetchStatus::Ok, {});
    ok.bytes = x.body.toStdString();
    return ok;
}

} // namespace scorvia
