// The engraving pass on the largest corpus score and on a generated 50,000-note score, and the
// replay of a 1200 x 800 view at a dozen offsets through the score.

#include "app/engrave_score.h"
#include "engrave/display_list.h"
#include "engrave/replay.h"
#include "model/note_reader.h"
#include "model/score_document.h"
#include "state/form1.h"
#include "ui/qt_canvas.h"

#include "corpus_files.h"
#include "qt_bench_main.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace scorvia {
namespace {

using bench::kLargestScore;
using bench::ReadFile;

/// A grand-staff piano score with full layout: per measure four right-hand chords of three notes
/// (with accidentals, dots and eighth flags now and then) and eight left-hand eighths, four
/// measures a system.
std::string GeneratedScore(int notes) {
    static const char* kSteps = "CDEFGAB";
    std::string xml =
        "<?xml version=\"1.0\"?><score-partwise><defaults><scaling><millimeters>7.2319</millimeters>"
        "</scaling><page-layout><page-height>1700</page-height><page-width>1200</page-width>"
        "<page-margins><left-margin>70</left-margin><right-margin>70</right-margin></page-margins>"
        "</page-layout><system-layout><system-distance>110</system-distance><top-system-distance>"
        "170</top-system-distance></system-layout><staff-layout><staff-distance>65</staff-distance>"
        "</staff-layout></defaults><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">";
    const int measures = (notes + 19) / 20;
    for (int m = 0; m < measures; ++m) {
        xml += "<measure number=\"" + std::to_string(m + 1) + "\" width=\"250\">";
        if (m % 4 == 0) {
            xml += m == 0 ? "<print/>" : "<print new-system=\"yes\"/>";
        }
        if (m == 0) {
            xml += "<attributes><divisions>2</divisions><key><fifths>2</fifths></key><time><beats>4</beats>"
                   "<beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G</sign></clef>"
                   "<clef number=\"2\"><sign>F</sign></clef></attributes>";
        }
        for (int beat = 0; beat < 4; ++beat) {
            for (int k = 0; k < 3; ++k) {
                const int step = (m * 3 + beat * 2 + k * 2) % 7;
                xml += "<note default-x=\"" + std::to_string(20 + 55 * beat) + "\">" + (k ? "<chord/>" : "") +
                       "<pitch><step>" + kSteps[step] + "</step><octave>" + std::to_string(4 + k / 2) +
                       "</octave></pitch><duration>2</duration><voice>1</voice><type>quarter</type>" +
                       (step == 3 ? "<accidental>sharp</accidental>" : "") +
                       "<stem default-y=\"15\">up</stem><staff>1</staff></note>";
            }
        }
        xml += "<backup><duration>8</duration></backup>";
        for (int e = 0; e < 8; ++e) {
            xml +=
                "<note default-x=\"" + std::to_string(20 + 27 * e) + "\"><pitch><step>" +
                kSteps[(m + e) % 7] +
                "</step><octave>2</octave></pitch><duration>1</duration><voice>5</voice><type>eighth</type>"
                "<stem default-y=\"-60\">up</stem><staff>2</staff></note>";
        }
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>";
}

/// A window state with a read score; the engraving runs in the benchmark.
std::unique_ptr<Form1> ReadScore(const std::string& bytes) {
    auto form = std::make_unique<Form1>();
    LoadedDocument doc = ParseMusicXml(bytes, true);
    if (!doc) {
        return nullptr;
    }
    form->score.Document = doc.document;
    form->ScoreLoaded = true;
    LocalDocumentSource source;
    SortNotesEX(*doc.document, form->score, form->score.range, {}, source);
    return form;
}

void Engrave(benchmark::State& state, Form1& form, Canvas* canvas) {
    form.view.Picture1 = canvas;
    form.Picture1.width = 1200 * 15;
    form.Picture1.height = 800 * 15;
    for (auto _ : state) {
        form.run.CurrentPosition = 0;
        EngraveScore(form, true);
        benchmark::DoNotOptimize(form.view.Bands.data());
    }
    state.counters["notes"] = form.engraving.NotesCounted;
    state.counters["commands"] = static_cast<double>(CommandTotal(form.view));
    state.counters["systems"] = form.view.CurrentBand + 1;
}

void BM_EngraveLargestCorpusScore(benchmark::State& state) {
    std::unique_ptr<Form1> form = ReadScore(ReadFile(kLargestScore));
    if (!form) {
        state.SkipWithError("cannot load the largest corpus score");
        return;
    }
    Engrave(state, *form, nullptr);
}
BENCHMARK(BM_EngraveLargestCorpusScore)->Unit(benchmark::kMillisecond);

// The same with the window's picture: the pass ends with the replay of the top of the score.
void BM_EngraveLargestCorpusScoreWithPicture(benchmark::State& state) {
    std::unique_ptr<Form1> form = ReadScore(ReadFile(kLargestScore));
    QtCanvas canvas(1200, 800);
    Engrave(state, *form, &canvas);
}
BENCHMARK(BM_EngraveLargestCorpusScoreWithPicture)->Unit(benchmark::kMillisecond);

void BM_EngraveGeneratedScore(benchmark::State& state) {
    std::unique_ptr<Form1> form = ReadScore(GeneratedScore(static_cast<int>(state.range(0))));
    Engrave(state, *form, nullptr);
}
BENCHMARK(BM_EngraveGeneratedScore)->Arg(50000)->Unit(benchmark::kMillisecond);

// One forced replay of a 1200 x 800 view, at twelve offsets spread through the score in turn.
void BM_ReplayView(benchmark::State& state) {
    std::unique_ptr<Form1> form = ReadScore(ReadFile(kLargestScore));
    QtCanvas canvas(1200, 800);
    form->view.Picture1 = &canvas;
    form->Picture1.width = 1200 * 15;
    form->Picture1.height = 800 * 15;
    EngraveScore(*form, true);
    const std::int32_t bottom = form->view.Bands.back().y;
    int i = 0;
    for (auto _ : state) {
        form->view.FollowOffset = bottom * (i % 12) / 12;
        ReplayDisplayList(*form, false, true);
        ++i;
    }
}
BENCHMARK(BM_ReplayView)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace scorvia

int main(int argc, char** argv) {
    return scorvia::RunPaintingBenchmarks(argc, argv);
}
