// The note reader on the largest corpus score and on generated scores of growing size.

#include "model/note_reader.h"
#include "model/score_document.h"

#include "corpus_files.h"

#include <benchmark/benchmark.h>

#include <string>

namespace scorvia {
namespace {

using bench::kLargestScore;
using bench::ReadFile;

// Builds a pitch element from a key number: the step and a sharp come from key % 12, and the
// octave is key / 12 - 1, so 73 gives C sharp in octave 5. The key must not be negative, since key
// % 12 indexes the tables.
std::string PitchXml(int key) {
    static const char* kSteps[12] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    static const int kAlter[12] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    std::string out = "<pitch><step>" + std::string(kSteps[key % 12]) + "</step>";
    if (kAlter[key % 12]) {
        out += "<alter>1</alter>";
    }
    return out + "<octave>" + std::to_string(key / 12 - 1) + "</octave></pitch>";
}

/// A two-staff piano score of about `notes` notes with full layout: per measure, four right-hand
/// chords of three notes (the last one tied into the next measure) and four left-hand quarters.
std::string GeneratedScore(int notes) {
    std::string xml =
        "<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><defaults><scaling><millimeters>7.2319"
        "</millimeters><tenths>40</tenths></scaling><system-layout><system-distance>110"
        "</system-distance><top-system-distance>170</top-system-distance></system-layout>"
        "<staff-layout><staff-distance>65</staff-distance></staff-layout></defaults>"
        "<part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">";
    // Each measure holds 16 notes (twelve chord notes and four left-hand quarters), so the count
    // rounds up. For example, 6250 gives 391 measures, which is 6256 notes.
    const int measures = (notes + 15) / 16;
    for (int m = 0; m < measures; ++m) {
        xml += "<measure number=\"" + std::to_string(m + 1) + "\" width=\"250\">";
        // A new system every fourth measure gives the layout real system breaks.
        if (m % 4 == 0) {
            xml += "<print new-system=\"yes\"/>";
        }
        // Divisions and staves appear only in the first measure and carry over to the rest.
        if (m == 0) {
            xml += "<attributes><divisions>4</divisions><staves>2</staves></attributes>";
        }
        for (int beat = 0; beat < 4; ++beat) {
            int x = 20 + 55 * beat;
            for (int k = 0; k < 3; ++k) {
                // The rotating offset moves each chord's root, and the chord notes stack four keys
                // apart. For example, measure 1, beat 2 gives 81, 85 and 89.
                int key = 72 + (m * 5 + beat * 2) % 12 + 4 * k;
                std::string tie;
                // The first note of beat 3 starts a tie, and the first note of the next measure's
                // beat 0 stops it. Measure 0 has nothing to stop.
                if (beat == 3 && k == 0) {
                    tie = "<notations><tied type=\"start\"/></notations>";
                } else if (beat == 0 && k == 0 && m > 0) {
                    tie = "<notations><tied type=\"stop\"/></notations>";
                }
                // Only keys with key % 12 == 1 carry an accidental element.
                xml += "<note default-x=\"" + std::to_string(x) + "\">" + (k ? "<chord/>" : "") +
                       PitchXml(key) + "<duration>4</duration><voice>1</voice><type>quarter</type>" +
                       (key % 12 == 1 ? "<accidental>sharp</accidental>" : "") +
                       "<stem default-y=\"10\">up</stem><staff>1</staff>" + tie + "</note>";
            }
        }
        // The backup of 16 divisions, four quarters of 4, returns to the measure's start so that
        // staff 2 begins at beat 0.
        xml += "<backup><duration>16</duration></backup>";
        for (int beat = 0; beat < 4; ++beat) {
            xml += "<note default-x=\"" + std::to_string(20 + 55 * beat) + "\">" +
                   PitchXml(48 + (m + beat) % 12) +
                   "<duration>4</duration><voice>5</voice><type>quarter</type><stem>down</stem><staff>2</"
                   "staff></note>";
        }
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>";
}

// Each iteration reads into fresh tables and a fresh range, so nothing carries over. The note
// count of the last pass becomes the complexity N, so the fit is against notes read rather than
// the argument.
void Read(benchmark::State& state, const pugi::xml_document& document) {
    LocalDocumentSource source;
    std::int32_t notes = 0;
    for (auto _ : state) {
        ScoreTables tables;
        PracticeRange range;
        SortNotesEX(document, tables, range, {}, source);
        notes = tables.NoteCount;
        benchmark::DoNotOptimize(tables.PositionNote.data());
    }
    state.counters["notes"] = notes;
    state.SetComplexityN(notes);
}

// The corpus score is parsed once, outside the timing; if it fails to parse, the benchmark ends
// with an error before any iteration.
void BM_ReadLargestCorpusScore(benchmark::State& state) {
    LoadedDocument doc = ParseMusicXml(ReadFile(kLargestScore), true);
    if (!doc) {
        state.SkipWithError(("cannot load " + std::string(kLargestScore)).c_str());
        return;
    }
    Read(state, *doc.document);
}
BENCHMARK(BM_ReadLargestCorpusScore)->Unit(benchmark::kMillisecond);

// Both parsing and reading are timed here, on every iteration.
void BM_ParseAndReadLargestCorpusScore(benchmark::State& state) {
    std::string bytes = ReadFile(kLargestScore);
    LocalDocumentSource source;
    for (auto _ : state) {
        LoadedDocument doc = ParseMusicXml(bytes, true);
        ScoreTables tables;
        PracticeRange range;
        SortNotesEX(*doc.document, tables, range, {}, source);
        benchmark::DoNotOptimize(tables.PositionNote.data());
    }
}
BENCHMARK(BM_ParseAndReadLargestCorpusScore)->Unit(benchmark::kMillisecond);

void BM_ReadGeneratedScore(benchmark::State& state) {
    LoadedDocument doc = ParseMusicXml(GeneratedScore(static_cast<int>(state.range(0))), true);
    Read(state, *doc.document);
}
// The argument doubles from 6250 up to 100000, with 50000 added, and is fitted against N log N.
BENCHMARK(BM_ReadGeneratedScore)
    ->RangeMultiplier(2)
    ->Range(6250, 100000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

/// The worst case for grouping: every note in one group (one start time, one staff), all tied.
void BM_ReadOneHugeChord(benchmark::State& state) {
    // Every note shares one x position and the chord tag, pitches cycle through keys 40 to 79, and
    // every note starts a tie.
    std::string xml = "<score-partwise><part id=\"P1\"><measure number=\"1\"><attributes><divisions>4"
                      "</divisions></attributes>";
    for (int i = 0; i < state.range(0); ++i) {
        xml += std::string("<note default-x=\"10\">") + (i ? "<chord/>" : "") + PitchXml(40 + i % 40) +
               "<duration>4</duration><voice>1</voice><stem>up</stem><staff>1</staff><accidental>sharp</"
               "accidental>"
               "<notations><tied type=\"start\"/></notations></note>";
    }
    LoadedDocument doc = ParseMusicXml(xml + "</measure></part></score-partwise>", true);
    Read(state, *doc.document);
}
// Complexity with no argument lets the library choose the best-fitting curve.
BENCHMARK(BM_ReadOneHugeChord)
    ->RangeMultiplier(4)
    ->Range(4096, 65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
} // namespace scorvia

// This binary uses the library's plain main, without the offscreen Qt setup.
BENCHMARK_MAIN();
