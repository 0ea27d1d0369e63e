#include "ui/score_loading.h"

#include "ui/app_host.h"

namespace scorvia {

ScoreLoadFunction LoadScoreForWindow(AppHost&) {
    return [](Form1&) { return ScoreOpenResult{-1, "This build cannot read scores yet."}; };
}

} // namespace scorvia
