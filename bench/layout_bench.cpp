// The layout pass on the largest corpus score with its layout stripped (everything computed),
// and on the same score as it is (full layout: the pass only looks).

#include "layout/layout_pass.h"
#include "layout/strip_layout.h"

#include "corpus_files.h"

#include <benchmark/benchmark.h>

namespace scorvia {
namespace {

void Load(pugi::xml_document& doc, bool strip) {
    const std::string bytes = bench::ReadFile(bench::kLargestScore);
    doc.load_buffer(bytes.data(), bytes.size());
    if (strip) {
        StripLayout(doc);
    }
}

void BM_LayoutStrippedLargest(benchmark::State& state) {
    pugi::xml_document source;
    Load(source, true);
    if (!source.document_element()) {
        state.SkipWithError("the shared corpus is not here");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        pugi::xml_document doc;
        doc.reset(source);
        state.ResumeTiming();
        LayoutSummary s = LayOutScore(doc);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_LayoutStrippedLargest)->Unit(benchmark::kMillisecond);

void BM_LayoutFullLargest(benchmark::State& state) {
    pugi::xml_document doc;
    Load(doc, false);
    if (!doc.document_element()) {
        state.SkipWithError("the shared corpus is not here");
        return;
    }
    for (auto _ : state) {
        LayoutSummary s = LayOutScore(doc);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_LayoutFullLargest)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace scorvia

BENCHMARK_MAIN();
