// Playback of the largest corpus score: building the whole queue (repeats played) and rendering it
// off-line through the built-in synthesizer.

#include "app/engrave_score.h"
#include "app/playback_control.h"
#include "app/score_loader.h"
#include "midi/synth/offline_render.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "state/form1.h"
#include "ui/qt_canvas.h"

#include "corpus_files.h"
#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace scorvia {
namespace {

struct Loaded {
    Form1 form;
    QtCanvas canvas{1200, 800};
};

std::unique_ptr<Loaded> LoadLargest(benchmark::State& state) {
    auto s = std::make_unique<Loaded>();
    LocalDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, bench::kLargestScore, true);
    if (!loaded) {
        state.SkipWithError("cannot load the largest corpus score");
        return nullptr;
    }
    s->form.score.Document = loaded.document;
    s->form.ScoreLoaded = true;
    ReadLoadedScore(s->form, source, nullptr);
    s->form.view.Picture1 = &s->canvas;
    s->form.Picture1.width = 1200 * 15;
    s->form.Picture1.height = 800 * 15;
    EngraveScore(s->form, true);
    s->form.options.PlayRepeats = true;
    return s;
}

/// The queue of the whole score with its repeats, as the play button builds it.
void BM_BuildQueue(benchmark::State& state) {
    std::unique_ptr<Loaded> s = LoadLargest(state);
    if (!s) {
        return;
    }
    std::size_t messages = 0;
    std::int32_t endMs = 0;
    for (auto _ : state) {
        PlaybackQueue q = BuildQueueForForm(s->form, 120);
        messages = q.messages.size();
        endMs = q.endMs;
        benchmark::DoNotOptimize(q);
    }
    state.counters["notes"] = s->form.score.NoteCount;
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["seconds"] = endMs / 1000.0;
}
BENCHMARK(BM_BuildQueue)->Unit(benchmark::kMillisecond);

/// The first minute of the score rendered to 44.1 kHz stereo; `realtime` is how many times faster
/// than the music itself.
void BM_RenderOffline(benchmark::State& state) {
    std::unique_ptr<Loaded> s = LoadLargest(state);
    if (!s) {
        return;
    }
    const PlaybackQueue q = BuildQueueForForm(s->form, 120);
    std::vector<QueuedMidiMessage> minute;
    for (const QueuedMidiMessage& m : ToQueuedMessages(q.messages)) {
        if (m.timeMs < 60000) {
            minute.push_back(m);
        }
    }
    double audioSeconds = 0;
    for (auto _ : state) {
        std::string error;
        const std::vector<float> samples = RenderQueue(minute, error, {}, 0);
        if (samples.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        audioSeconds += static_cast<double>(samples.size()) / 2 / kRenderRate;
    }
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderOffline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace scorvia

int main(int argc, char** argv) {
    return scorvia::RunPaintingBenchmarks(argc, argv);
}
