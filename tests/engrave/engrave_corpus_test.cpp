// Every score of the corpus is read and engraved: the two passes count the same notes, nothing
// crashes, what the engraving writes stays in range, and the musical facts the reader wrote
// (pitch, written duration, measure) are left as they were. The small corpus in the repository
// (tests/data) is always engraved; the larger shared corpus beside the repository in addition
// when it is there.

#include "app/engrave_score.h"
#include "app/score_loader.h"
#include "engrave/display_list.h"
#include "engrave/recording_canvas.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "state/form1.h"

#include "../corpus_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace scorvia {
namespace {

void EngraveEvery(const std::vector<std::string>& files) {
    std::size_t engraved = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Form1 form;
        LocalDocumentSource source;
        LoadedDocument loaded = LoadMusicXml(source, file, true);
        if (!loaded) {
            continue; // documents the loader refuses are its own tests' business
        }
        form.score.Document = loaded.document;
        form.ScoreLoaded = true;
        form.AppPath = SCORVIA_APP_DIR;
        ReadLoadedScore(form, source, nullptr);
        const NoteTable read = form.score.Notes;
        RecordingCanvas canvas;
        form.view.Picture1 = &canvas;
        EngraveScore(form, true);
        ++engraved;
        EXPECT_EQ(form.engraving.NotesCounted, form.score.NoteCount);
        EXPECT_GE(form.view.CurrentBand, 0);
        EXPECT_EQ(form.view.Bands.size(), static_cast<std::size_t>(form.view.CurrentBand) + 1);
        for (std::int32_t i = 0; i < form.score.NoteCount; ++i) {
            const NoteRecord& n = form.score.Notes[static_cast<std::size_t>(i)];
            if (n.IsInserted) {
                continue;
            }
            EXPECT_GE(n.KeyIndex, -12) << i;
            EXPECT_LE(n.KeyIndex, 100) << i;
            EXPECT_GE(n.Duration, 0) << i;
            const NoteRecord& r = read[static_cast<std::size_t>(i)];
            EXPECT_EQ(n.KeyIndex, r.KeyIndex) << i;
            EXPECT_EQ(n.Duration, r.Duration) << i;
            EXPECT_EQ(n.MeasureNumber, r.MeasureNumber) << i;
            EXPECT_EQ(n.IsGrace, r.IsGrace) << i;
        }
        // A second pass over the same tables (a run start) gives the same list.
        const std::int64_t first = CommandTotal(form.view);
        EngraveScore(form, false);
        EXPECT_EQ(CommandTotal(form.view), first);
    }
    EXPECT_GE(engraved * 10, files.size() * 9); // nearly all load
}

TEST(EngraveCorpus, BothPassesCountTheSameNotesInEveryScore) {
    const std::vector<std::string> files = testing::ScoreFilesIn(
        std::filesystem::path(SCORVIA_SOURCE_DIR) / "tests" / "data", {"corpus", "layout"});
    ASSERT_GE(files.size(), 10u) << "the repository's own corpus is missing";
    EngraveEvery(files);
}

TEST(EngraveCorpus, BothPassesCountTheSameNotesInEverySharedScore) {
    const std::vector<std::string> files =
        testing::ScoreFilesIn(SCORVIA_CORPUS_DIR, {"layout", "nolayout", "mxl"});
    if (files.empty()) {
        GTEST_SKIP() << "the shared corpus is not beside this checkout (" << SCORVIA_CORPUS_DIR
                     << "); the repository's own corpus was engraved";
    }
    EngraveEvery(files);
}

} // namespace
} // namespace scorvia
