// One key event of a practice run on the largest corpus score: the note reaches ProcessNotes, the
// judge marks it, a completed chord advances the run and the marked notes are repainted on the
// window's picture (a 1200 x 800 QtCanvas), as the window does for each key the player presses.

#include "app/engrave_score.h"
#include "app/headless_host.h"
#include "app/run_control.h"
#include "app/run_view.h"
#include "app/score_loader.h"
#include "engrave/replay.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "perform/chord_advance.h"
#include "state/form1.h"
#include "ui/qt_canvas.h"

#include "corpus_files.h"
#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace scorvia {
namespace {

using bench::kLargestScore;

/// The command-line host with the window's painting: replays and marked notes reach the canvas.
class PaintingHost : public HeadlessHost {
public:
    explicit PaintingHost(Form1& form) : HeadlessHost(form) {}
    void ReplayDisplayList(bool skipMarked, bool force) override {
        scorvia::ReplayDisplayList(m_form, skipMarked, force);
    }
    void RedrawMarkedNote(std::int32_t note, std::uint32_t colour) override {
        scorvia::RedrawMarkedNote(m_form, note, static_cast<std::int32_t>(colour));
    }
};

struct Session {
    Form1 form;
    QtCanvas canvas{1200, 800};
    PaintingHost host{form};
    std::int32_t clock = 0;

    bool Load(Mode mode) {
        LocalDocumentSource source;
        LoadedDocument loaded = LoadMusicXml(source, kLargestScore, true);
        if (!loaded) {
            return false;
        }
        form.score.Document = loaded.document;
        form.ScoreLoaded = true;
        ReadLoadedScore(form, source, nullptr);
        form.view.Picture1 = &canvas;
        form.Picture1.width = 1200 * 15;
        form.Picture1.height = 800 * 15;
        EngraveScore(form, true);
        form.run.Stopped = true;
        form.options.Mode = mode;
        form.OpenDevicesOnStart = false;
        return true;
    }
    void Start() {
        clock = 0;
        imgStart_Click(form, host);
    }
    /// The keys of the chord the run waits for.
    std::vector<int> Expected() const {
        std::vector<int> keys;
        for (const auto& slot : form.run.ExpectedNotes) {
            if (slot[0] >= 0) {
                keys.push_back(slot[0] + 21);
            }
        }
        return keys;
    }
};

/// A run started in the mode of the benchmark's argument, or null with the benchmark skipped.
std::unique_ptr<Session> StartSession(benchmark::State& state) {
    auto s = std::make_unique<Session>();
    if (!s->Load(static_cast<Mode>(state.range(0)))) {
        state.SkipWithError("cannot load the largest corpus score");
        return nullptr;
    }
    s->Start();
    return s;
}

/// Each iteration is one key event; the player presses the chord the run waits for, then lets go.
/// The note-on that completes a chord pays for the advance and the repaint.
void BM_KeyEvent(benchmark::State& state) {
    std::unique_ptr<Session> s = StartSession(state);
    if (!s) {
        return;
    }
    std::vector<std::pair<int, int>> pending; // (note, velocity) still to send
    std::int64_t chords = 0;
    for (auto _ : state) {
        if (pending.empty()) {
            state.PauseTiming();
            if (!s->form.run.RunActive) {
                s->Start();
            }
            const std::vector<int> keys = s->Expected();
            for (int k : keys) {
                pending.emplace_back(k, 80);
            }
            for (int k : keys) {
                pending.emplace_back(k, 0);
            }
            if (pending.empty()) {
                pending.emplace_back(60, 80); // nothing expected: a wrong note keeps the run busy
                pending.emplace_back(60, 0);
            }
            ++chords;
            state.ResumeTiming();
        }
        const auto [note, velocity] = pending.front();
        pending.erase(pending.begin());
        s->clock += 40;
        ProcessNotes(s->form, s->host, note, velocity, s->clock);
    }
    state.counters["chords"] = static_cast<double>(chords);
    state.counters["notes"] = s->form.score.NoteCount;
}
BENCHMARK(BM_KeyEvent)
    ->Arg(static_cast<int>(Mode::Learn))
    ->Arg(static_cast<int>(Mode::Play))
    ->ArgNames({"mode"})
    ->Unit(benchmark::kMicrosecond);

/// Only the note-on that completes a chord is timed: the worst event of a run.
void BM_ChordCompletingNoteOn(benchmark::State& state) {
    std::unique_ptr<Session> s = StartSession(state);
    if (!s) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!s->form.run.RunActive) {
            s->Start();
        }
        std::vector<int> keys = s->Expected();
        if (keys.empty()) {
            keys.push_back(60);
        }
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            ProcessNotes(s->form, s->host, keys[i], 80, s->clock += 40);
        }
        state.ResumeTiming();
        ProcessNotes(s->form, s->host, keys.back(), 80, s->clock += 40);
        state.PauseTiming();
        for (int k : keys) {
            ProcessNotes(s->form, s->host, k, 0, s->clock += 40);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChordCompletingNoteOn)
    ->Arg(static_cast<int>(Mode::Learn))
    ->Arg(static_cast<int>(Mode::Play))
    ->ArgNames({"mode"})
    ->Unit(benchmark::kMicrosecond);

/// The play mode after a slip. Each iteration first plays the chord the run waits for (not
/// timed), then the timed events: with argument 0 one wrong key that fits no chord ahead (the
/// search runs and finds nothing), with argument 1 the player having skipped ahead three chords:
/// a note of the chord before the one played and a note of it, the second moving the run there.
void BM_PlayModeSearch(benchmark::State& state) {
    auto s = std::make_unique<Session>();
    if (!s->Load(Mode::Play)) {
        state.SkipWithError("cannot load the largest corpus score");
        return;
    }
    s->Start();
    const bool skip = state.range(0) == 1;
    std::int64_t events = 0;
    std::int64_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!s->form.run.RunActive) {
            s->Start();
        }
        for (int k : s->Expected()) {
            ProcessNotes(s->form, s->host, k, 80, s->clock += 60);
        }
        const std::vector<PlaceChord> ahead =
            ChordsAhead(s->form.run, s->form.score, s->form.options, s->form.engraving, 2);
        std::vector<int> keys;
        if (!skip || ahead.size() < 4) {
            keys.push_back(22); // A#0: in no chord of the piece
        } else {
            // A key of each chord that the chords around it do not have, so the notes say clearly
            // where the player is.
            for (int c : {2, 3}) {
                for (std::int32_t k : ahead[c].keys) {
                    if (k >= 0) {
                        keys.push_back(k + 21);
                        break;
                    }
                }
            }
        }
        const std::int32_t before = s->form.run.CurrentPosition;
        state.ResumeTiming();
        for (int k : keys) {
            ProcessNotes(s->form, s->host, k, 80, s->clock += 120);
        }
        state.PauseTiming();
        events += static_cast<std::int64_t>(keys.size());
        moved += s->form.run.CurrentPosition > before + 1;
        for (int k : keys) {
            ProcessNotes(s->form, s->host, k, 0, s->clock += 10);
        }
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["per_event_us"] = benchmark::Counter(
        static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["moved"] = static_cast<double>(moved);
}
BENCHMARK(BM_PlayModeSearch)->Arg(0)->Arg(1)->ArgNames({"skip"})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace scorvia

int main(int argc, char** argv) {
    return scorvia::RunPaintingBenchmarks(argc, argv);
}
