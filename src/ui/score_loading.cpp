#include "ui/score_loading.h"

#include "app/score_loader.h"
#include "model/document_source.h"
#include "ui/app_host.h"

namespace scorvia {

ScoreLoadFunction LoadScoreForWindow(AppHost& host) {
    return [&host](Form1& form) {
        // Local files only until the network fetcher exists: remote addresses are refused by the
        // source, never fetched.
        LocalDocumentSource source;
        AssumeConnected connection;
        ScoreLoaderServices services{source, connection, host};
        const LoadError error = LoadNextLevel(form, services);
        return ScoreOpenResult{static_cast<std::int64_t>(error.code), error.reason};
    };
}

} // namespace scorvia
