/*
 * Traces a run over a MusicXML score named by the SCORE environment variable, and is skipped when
 * SCORE is not set. The score is loaded and drawn, the expected notes are played back exactly
 * through ProcessNotes, and the outcome is printed rather than asserted. LEARN selects learn mode
 * over play mode. VERBOSE adds the repeat table, every position with its note's fields, and the
 * run's state after each note-on.
 */
#include "app/score_loader.h"
#include "engrave/draw_music.h"
#include "fake_host.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "perform/chord_advance.h"
#include "perform/judge.h"
#include "perform/run_control.h"
#include "perform/judge_runner.h"
#include "performance_simulator.h"
#include <gtest/gtest.h>
#include <cstdlib>
namespace scorvia::testing {
TEST(Scratch, Trace) {
    const char* path = std::getenv("SCORE");
    if (!path) GTEST_SKIP();
    Form1 f;
    LocalDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, path, true);
    f.Document = loaded.document; f.ScoreLoaded = true;
    ReadLoadedScore(f, source, nullptr);
    DrawMusic(f, true);
    f.Stopped = true; f.OpenDevicesOnStart = false;
    f.Mode = std::getenv("LEARN") ? kModeLearn : kModePlay;
    auto notes = ExpectedScoreNotes(f);
    std::printf("range m %d-%d ord %d-%d last %d\n", f.range.RangeStartMeasure, f.range.RangeEndMeasure, f.range.RangeStartOrdinal, f.range.RangeEndOrdinal, f.range.ScoreLastOrdinal);
    FakeHost host;
    if (std::getenv("VERBOSE")) for (auto& r : f.engraving.RepeatTable) std::printf("repeat first %d last %d from %d to %d\n", r.FirstMeasure, r.LastMeasure, r.SkipFrom, r.SkipTo);
    if (std::getenv("VERBOSE")) for (int p = 0; p < f.score.NoteCount; ++p) { auto& r = f.score.Notes[f.score.PositionNote[p]]; std::printf("pos %d n%d t%d m%d key%d skip%d ins%d mord%d repl%d orn%d\n", p, f.score.PositionNote[p], r.StartTime, r.MeasureNumber, r.KeyIndex+21, (int)f.score.SkipPosition[p], r.IsInserted, r.HasInvertedMordent, r.ReplacedByOrnament, r.OrnamentKind); }
    imgStart_Click(f, host);
    // Each event carries a key, a velocity and a time in milliseconds; a velocity of 0 is a
    // release and is not traced.
    auto ev = ExactRendition(notes);
    for (auto& e : ev) {
        ProcessNotes(f, host, e.note, e.velocity, e.timeMs);
        if (e.velocity && std::getenv("VERBOSE")) {
            std::printf("%d on %d -> cur %d la %d fin %d end %d exp:", e.timeMs, e.note, f.run.CurrentPosition, f.run.LookAheadPosition, f.RunFinished, f.EndReached);
            for (auto& s : f.run.ExpectedNotes) if (s[0] >= 0) std::printf(" %d(n%d)", s[0] + 21, s[1]);
            std::printf("\n");
        }
    }
    // Lists every note whose first-pass mark is not 1, with its time, measure and MIDI key.
    for (int n = 0; n < f.score.NoteCount; ++n) if (f.score.Notes[n].MarkPass1 != 1) std::printf("n%d:%d t%d m%d k%d ", n, f.score.Notes[n].MarkPass1, f.score.Notes[n].StartTime, f.score.Notes[n].MeasureNumber, f.score.Notes[n].KeyIndex + 21);
    std::printf("\nexpected notes %zu:", notes.size());
    // Only the unison notes among the expected ones are printed.
    for (auto& n : notes) if (n.unison) std::printf(" n%d%s", n.note, n.unison ? "u" : "");
    std::printf("\nplayed %d\n", f.NotesPlayed);
}
}
