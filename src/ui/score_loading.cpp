#include "ui/score_loading.h"

#include "app/score_loader.h"
#include "model/document_source.h"
#include "ui/app_host.h"

namespace scorvia {

ScoreLoadFunction LoadScoreForWindow(AppHost& host) {
    return [&host](Form1& form) {
        // The connection counts as there; whether a server answers is what decides (the loader
        // reports a server that sends nothing as a missing connection).
        AssumeConnected connection;
        ScoreLoaderServices services{host.Source(), connection, host};
        const LoadError error = LoadNextLevel(form, services);
        return ScoreOpenResult{static_cast<std::int64_t>(error.code), error.reason};
    };
}

} // namespace scorvia
