// The figures of the time accuracy window for a long run, and drawing its views: the note roll's
// strip at the window's size (also at twice the pixel density) and the whole drawing as one picture.

#include "qt_bench_main.h"

#include "state/device_mapping.h"
#include "stats/time_views.h"
#include "stats/timing_analysis.h"
#include "ui/qt_canvas.h"
#include "ui/time_pictures.h"

#include <random>
#include <vector>

namespace scorvia {
namespace {

constexpr int kViewWidth = 881, kViewHeight = 369;

/// A run of n notes in chords of one to three over three octaves, each chord timed near a pulse
/// of 10 ms per tick and every note held near its value; one note in eight is staccato.
struct LongRun {
    ScoreTables score;
    std::vector<std::int32_t> intervals, positions;

    explicit LongRun(int n) {
        std::mt19937 random(11);
        score.Notes.assign(n, NoteRecord{});
        score.NoteCount = n;
        score.UnitsPerDivision = 12; // divisions 4: a quarter is 40 pixels on the roll
        score.PositionNote.resize(n);
        std::int32_t time = 0;
        int chord = 0;
        for (int i = 0; i < n;) {
            const int size = 1 + static_cast<int>(random() % 3);
            const std::int32_t duration = 12 * (1 + static_cast<std::int32_t>(random() % 4));
            for (int j = 0; j < size && i < n; ++j, ++i) {
                NoteRecord& r = score.Notes[i];
                r.StartTime = time;
                r.Duration = duration;
                r.KeyIndex = static_cast<std::int16_t>(27 + random() % 36);
                r.MeasureNumber = static_cast<std::int16_t>(1 + time / 192);
                r.SignKind = random() % 8 == 0 ? 1 : 0;
                r.HeldRatioPass1 = r.SignKind == 1 ? 4 : static_cast<std::int32_t>(7 + random() % 6);
                score.PositionNote[i] = i;
                if (j == 0) {
                    intervals.push_back(chord == 0 ? 0 : static_cast<std::int32_t>(8 + random() % 5));
                    positions.push_back(i);
                    chord++;
                }
            }
            time += duration;
        }
    }
    RunTiming Timing() const { return RunTiming{intervals, positions}; }
};

const LongRun& Run7000() {
    static const LongRun run(7000);
    return run;
}

void BM_TimingFigures(benchmark::State& state) {
    const LongRun& run = Run7000();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ComputeTimingFigures(run.Timing(), run.score, 48, 120, {6500, 500, 7100, false}));
    }
}
BENCHMARK(BM_TimingFigures)->Unit(benchmark::kMillisecond);

/// The view's strip in the middle of the note roll, at a pixel ratio of arg / 10.
void BM_NoteRollStrip(benchmark::State& state) {
    const LongRun& run = Run7000();
    const double dpr = state.range(0) / 10.0;
    const TimeViewData data{run.Timing(), &run.score, GetMedian(run.Timing())};
    const std::int32_t middle = TimeViewWidth(data, TimeViewKind::NoteRoll, kViewWidth) / 2;
    QtCanvas canvas(static_cast<int>(kViewWidth * dpr), static_cast<int>(kViewHeight * dpr));
    DeviceMapping mapping;
    mapping.mode = DeviceMapping::Mode::Isotropic;
    mapping.windowExtX = kViewWidth;
    mapping.windowExtY = kViewHeight;
    mapping.viewportExtX = static_cast<int>(kViewWidth * dpr);
    mapping.viewportExtY = static_cast<int>(kViewHeight * dpr);
    canvas.SetMapping(mapping);
    for (auto _ : state) {
        PaintTimeView(canvas, data, TimeViewKind::NoteRoll, middle, kViewWidth + 5, kViewHeight);
        benchmark::DoNotOptimize(canvas.Picture1().constBits());
    }
}
BENCHMARK(BM_NoteRollStrip)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

/// What opening the window costs: every figure, then the first view drawn, then the note roll.
void BM_FiguresAndNoteRoll(benchmark::State& state) {
    const LongRun& run = Run7000();
    QtCanvas canvas(kViewWidth, kViewHeight);
    for (auto _ : state) {
        const TimingFigures f =
            ComputeTimingFigures(run.Timing(), run.score, 48, 120, {6500, 500, 7100, false});
        const TimeViewData data{run.Timing(), &run.score, f.pulse};
        PaintTimeView(canvas, data, TimeViewKind::RhythmGraph, 0, kViewWidth + 5, kViewHeight);
        PaintTimeView(canvas, data, TimeViewKind::NoteRoll, 0, kViewWidth + 5, kViewHeight);
        benchmark::DoNotOptimize(canvas.Picture1().constBits());
    }
}
BENCHMARK(BM_FiguresAndNoteRoll)->Unit(benchmark::kMillisecond);

/// Both views at full width in one picture, as the command-line tool writes it (cut at 32000 pixels).
void BM_WholeViewsPicture(benchmark::State& state) {
    const LongRun& run = Run7000();
    const TimeViewData data{run.Timing(), &run.score, GetMedian(run.Timing())};
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimeViewsImage(data, kViewWidth, kViewHeight, 32000).constBits());
    }
}
BENCHMARK(BM_WholeViewsPicture)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace scorvia

int main(int argc, char** argv) {
    return scorvia::RunPaintingBenchmarks(argc, argv);
}
