// Whole runs on real scores: the score's own rendition is judged all correct in both modes, and
// a person's performance with slips is followed through them in the play mode.

#include "app/engrave_score.h"
#include "app/judge_runner.h"
#include "app/score_loader.h"
#include "fake_host.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "perform/chord_advance.h"
#include "performance_simulator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace scorvia::testing {
namespace {

const std::string kCorpus = SCORVIA_CORPUS_DIR;

/// Small scores of the repository, judged whether the corpus is there or not.
std::vector<std::string> RepositoryScores() {
    const std::string fixtures = std::string(SCORVIA_SOURCE_DIR) + "/tests/cli/fixtures/";
    return {std::string(SCORVIA_SOURCE_DIR) + "/sight/Sight1.xml", fixtures + "engrave_grand_staff.musicxml",
            fixtures + "engrave_single_staff.musicxml", fixtures + "turn_score.musicxml"};
}

/// The corpus scores of one part (the ones a keyboard player reads as one), by manifest order.
std::vector<std::string> SinglePartCorpusScores() {
    std::vector<std::string> files;
    std::ifstream manifest(kCorpus + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() > 5 && fields[5] == "1") {
            files.push_back(kCorpus + "/" + fields[0]);
        }
    }
    return files;
}

bool Load(Form1& f, const std::string& path) {
    LocalDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, path, true);
    if (!loaded) {
        return false;
    }
    f.score.Document = loaded.document;
    f.ScoreLoaded = true;
    ReadLoadedScore(f, source, nullptr);
    EngraveScore(f, true);
    f.run.Stopped = true;
    f.OpenDevicesOnStart = false;
    return true;
}

struct Judged {
    MarkCounts counts;
    bool finished = false;
};

Judged Judge(Form1& f, Mode mode, std::vector<TimedNote> events) {
    f.options.Mode = mode;
    f.options.GuideMode = false;
    FakeHost host;
    Judged j;
    j.finished = RunJudge(f, host, std::move(events)).runFinished;
    j.counts = CountMarks(f.score);
    return j;
}

std::string Name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

void ExpectRenditionAllCorrect(const std::string& path) {
    Form1 f;
    EXPECT_TRUE(Load(f, path)) << path;
    if (f.score.NoteCount == 0) {
        return; // nothing to play
    }
    const std::vector<ScoreNote> notes = ExpectedScoreNotes(f);
    for (Mode mode : {Mode::Learn, Mode::Play}) {
        const Judged j = Judge(f, mode, ExactRendition(notes));
        EXPECT_TRUE(j.finished) << Name(path) << " mode " << static_cast<int>(mode);
        EXPECT_EQ(j.counts.wrong, 0) << Name(path) << " mode " << static_cast<int>(mode);
        EXPECT_EQ(j.counts.correct, static_cast<int>(notes.size()))
            << Name(path) << " mode " << static_cast<int>(mode);
        EXPECT_EQ(ExtraNotes(f.run, f.options, j.counts), 0)
            << Name(path) << " mode " << static_cast<int>(mode);
    }
}

TEST(Performance, ExactRenditionOfRepositoryScoresIsAllCorrect) {
    for (const std::string& path : RepositoryScores()) {
        ExpectRenditionAllCorrect(path);
    }
}

TEST(Performance, ExactRenditionOfCorpusScoresIsAllCorrect) {
    const std::vector<std::string> files = SinglePartCorpusScores();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    for (const std::string& path : files) {
        ExpectRenditionAllCorrect(path);
    }
}

TEST(Performance, SimulatorIsSeededAndReportsItsSlips) {
    Form1 f;
    ASSERT_TRUE(Load(f, std::string(SCORVIA_SOURCE_DIR) + "/sight/Sight1.xml"));
    const std::vector<ScoreNote> notes = ExpectedScoreNotes(f);
    const SimulatedPerformance a = SimulatePerformance(notes, {7, true});
    const SimulatedPerformance b = SimulatePerformance(notes, {7, true});
    EXPECT_EQ(EventText(a.events), EventText(b.events));
    EXPECT_NE(EventText(a.events), EventText(SimulatePerformance(notes, {8, true}).events));
    ASSERT_FALSE(notes.empty());
    // Every note is either played as written or one of the slips.
    EXPECT_EQ(a.playedRight.size() + static_cast<std::size_t>(a.slips.Missed()), notes.size());
    // Without slips every note is played, each key let go before it is struck again.
    const SimulatedPerformance clean = SimulatePerformance(notes, {7, false});
    EXPECT_EQ(clean.playedRight.size(), notes.size());
    std::map<int, bool> down;
    for (const TimedNote& e : clean.events) {
        EXPECT_NE(down[e.note], e.velocity > 0) << e.timeMs << " " << e.note;
        down[e.note] = e.velocity > 0;
    }
}

/// Plays a simulated performance in the play mode and checks that the judge followed the player
/// through the slips. Returns the table row.
std::string JudgeSimulated(const std::string& path, std::uint32_t seed, double& creditedShare,
                           std::size_t& count) {
    Form1 f;
    if (!Load(f, path)) {
        ADD_FAILURE() << path;
        return {};
    }
    if (f.score.NoteCount == 0) {
        return {};
    }
    const std::vector<ScoreNote> notes = ExpectedScoreNotes(f);
    count = notes.size();
    const SimulatedPerformance perf = SimulatePerformance(notes, {seed, true});
    const Judged j = Judge(f, Mode::Play, perf.events);
    int credited = 0;
    for (std::int32_t n : perf.playedRight) {
        credited += f.score.Notes[n].MarkPass1 == 1;
    }
    creditedShare = perf.playedRight.empty() ? 1.0 : static_cast<double>(credited) / perf.playedRight.size();
    // The notes left out or played on a wrong key are wrong, give or take the notes of the chords
    // the slips touched (an omitted key played with the next chord is indistinguishable from that
    // chord's own note).
    std::set<std::int32_t> touched(perf.touchedTicks.begin(), perf.touchedTicks.end());
    int touchedNotes = 0;
    for (const ScoreNote& n : notes) {
        touchedNotes += touched.count(n.tick) > 0;
    }
    int injectedWrong = 0;
    for (const auto* list : {&perf.slips.omitted, &perf.slips.wrongKey, &perf.slips.skippedBeat}) {
        for (std::int32_t n : *list) {
            injectedWrong += f.score.Notes[n].MarkPass1 == 2;
        }
    }
    EXPECT_GE(injectedWrong + touchedNotes, perf.slips.Missed()) << Name(path);
    EXPECT_LE(j.counts.wrong, perf.slips.Missed() + touchedNotes + 2) << Name(path);
    // Whether the run ends by itself is left open: in a run of repeated notes the judge cannot
    // tell which one the player left out, and waits for the last.
    char row[256];
    std::snprintf(row, sizeof row, "%-48s %6zu %4d %4zu %4zu %6d %5d %6.1f%%", Name(path).c_str(),
                  notes.size(), perf.slips.Missed(), perf.slips.omitted.size() + perf.slips.wrongKey.size(),
                  perf.slips.skippedBeat.size(), j.counts.correct, j.counts.wrong, 100.0 * creditedShare);
    return row;
}

TEST(Performance, PlayModeFollowsASimulatedPlayerThroughSlips) {
    std::vector<std::string> files = SinglePartCorpusScores();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    files.insert(files.begin(), std::string(SCORVIA_SOURCE_DIR) + "/sight/Sight1.xml");
    std::string table =
        "score                                             notes miss  o+w skip correct wrong credited\n";
    int pieces = 0;
    std::uint32_t seed = 1;
    for (const std::string& path : files) {
        double share = 0;
        std::size_t count = 0;
        const std::string row = JudgeSimulated(path, seed++, share, count);
        if (row.empty()) {
            continue;
        }
        table += row + "\n";
        // In a piece of a few dozen notes the few slips and the chords around them are a large part
        // of it; the share is held to from a few hundred notes on.
        if (count >= 200) {
            EXPECT_GE(share, 0.95) << Name(path);
            ++pieces;
        }
    }
    EXPECT_GE(pieces, 10);
    std::printf("%s", table.c_str());
}

} // namespace
} // namespace scorvia::testing
