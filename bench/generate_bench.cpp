// One grade-8 exercise: composing and writing it, and the whole way to the screen: composing,
// writing, parsing, the reader (with the layout pass the loader runs) and the engraving.

#include "app/engrave_score.h"
#include "app/score_loader.h"
#include "generate/generate.h"
#include "model/score_document.h"
#include "state/form1.h"

#include <benchmark/benchmark.h>

namespace scorvia {
namespace {

generate::GeneratedExercise Grade8(std::uint64_t seed) {
    generate::GenerateOptions o;
    o.grade = 8;
    o.seed = seed;
    generate::GeneratedExercise ex;
    std::string error;
    generate::GenerateExercise(generate::BuiltInGrades(), o, ex, error);
    return ex;
}

void BM_GenerateGrade8(benchmark::State& state) {
    std::uint64_t seed = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Grade8(seed++ % 50 + 1).xml.size());
    }
}
BENCHMARK(BM_GenerateGrade8)->Unit(benchmark::kMillisecond);

void BM_GenerateLayOutAndEngraveGrade8(benchmark::State& state) {
    std::uint64_t seed = 1;
    std::int64_t notes = 0;
    for (auto _ : state) {
        const generate::GeneratedExercise ex = Grade8(seed++ % 50 + 1);
        Form1 form;
        LoadedDocument loaded = ParseMusicXml(ex.xml, true);
        form.score.Document = loaded.document;
        form.ScoreLoaded = true;
        LocalDocumentSource source;
        ReadLoadedScore(form, source, nullptr);
        EngraveScore(form, true);
        notes += form.score.NoteCount;
        benchmark::DoNotOptimize(form.score.NoteCount);
    }
    state.counters["notes"] =
        benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GenerateLayOutAndEngraveGrade8)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace scorvia

BENCHMARK_MAIN();
