// Every real score of the shared corpus loads (or fails cleanly) and gives consistent tables.

#include "reader_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace scorvia {
namespace {

/// Notes the engraving will draw: every note that is not a rest and not print-object="no".
std::int32_t CountPrintedNotes(const pugi::xml_document& document) {
    // Counts independently of the reader, walking every note of every measure of every part. A
    // chord member or grace note counts like any other note, and only a rest or print-object="no"
    // drops it.
    std::int32_t count = 0;
    pugi::xml_node score = FindScorePartwise(document);
    for (pugi::xml_node part : score.children("part")) {
        for (pugi::xml_node measure : part.children("measure")) {
            for (pugi::xml_node note : measure.children("note")) {
                // The attribute test compares text, so a missing print-object reads as an empty
                // value and the note is counted.
                if (!note.child("rest") && std::string_view(note.attribute("print-object").value()) != "no") {
                    ++count;
                }
            }
        }
    }
    return count;
}

// Checks the tables the reader built for one score against rules that must hold for every input;
// name only labels each failure. The ASSERTs guard the indexing that follows, so a wrong table
// size stops this score before out-of-range reads.
void CheckInvariants(const std::string& name, const pugi::xml_document& document, const ScoreTables& t) {
    const std::int32_t n = t.NoteCount;
    EXPECT_EQ(n, CountPrintedNotes(document)) << name;
    ASSERT_EQ(t.PositionNote.size(), static_cast<std::size_t>(n)) << name;
    // Notes keeps one slot even when there are no notes, so an empty score gives size 1, not 0.
    ASSERT_EQ(t.Notes.size(), static_cast<std::size_t>(n > 0 ? n : 1)) << name;
    std::vector<bool> seen(n, false);
    for (std::int32_t p = 0; p < n; ++p) {
        std::int32_t i = t.PositionNote[p];
        // seen makes this a permutation check: each position must name a different note index in
        // 0..n-1.
        ASSERT_TRUE(i >= 0 && i < n && !seen[i]) << name << ": positions are not a permutation";
        seen[i] = true;
        // SkipPosition is indexed by position and must mirror the tie-stop flag of the note at
        // that position.
        EXPECT_EQ(t.SkipPosition[p], t.Notes[i].IsTieStop) << name;
        if (p > 0) {
            std::int32_t before = t.PositionNote[p - 1];
            // Positions run in non-decreasing start time; on equal times the lower note index must
            // come first, so the order is a stable sort by time.
            ASSERT_LE(t.Notes[before].StartTime, t.Notes[i].StartTime) << name << ": time order at " << p;
            if (t.Notes[before].StartTime == t.Notes[i].StartTime) {
                EXPECT_LT(before, i) << name << ": equal times keep index order";
            }
        }
    }
    for (std::int32_t i = 1; i < n; ++i) {
        // A chord member must start with the note just before it in index order, which is the
        // chord's first note or another member.
        if (t.Notes[i].IsChordMember) {
            EXPECT_EQ(t.Notes[i].StartTime, t.Notes[i - 1].StartTime) << name << ": chord member " << i;
        }
        EXPECT_GE(t.AccidentalOrdinal[i], 0) << name;
        const std::string& o = t.Notes[i].TieOrientation;
        EXPECT_TRUE(o.empty() || o == "over" || o == "under") << name << ": " << o;
    }
    // Checked before indexing element 0, because ChordOnsets must hold at least the 0 onset even
    // for a score without notes.
    ASSERT_FALSE(t.ChordOnsets.empty());
    EXPECT_EQ(t.ChordOnsets[0], 0) << name;
    for (std::size_t k = 1; k < t.ChordOnsets.size(); ++k) {
        // Only pairs whose earlier onset is non-negative must strictly increase.
        if (t.ChordOnsets[k - 1] >= 0) {
            EXPECT_LT(t.ChordOnsets[k - 1], t.ChordOnsets[k]) << name;
        }
    }
    EXPECT_EQ(t.InsertBackup.size(), t.Inserts.size()) << name;
}

// Runs every score file under the corpus folder through loading and the reader, and stops at the
// first file that fails to load.
TEST(Corpus, EveryScoreLoadsAndGivesConsistentTables) {
    std::filesystem::path root = SCORVIA_CORPUS_DIR;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing; the test is
    // skipped rather than failed.
    if (!std::filesystem::is_directory(root, ec)) {
        GTEST_SKIP() << "no corpus at " << root;
    }
    LocalDocumentSource source;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
        std::string ext = entry.path().extension().string();
        // The extension test is case-sensitive, so only lower-case .xml, .musicxml and .mxl files
        // are read.
        if (!entry.is_regular_file() || !(ext == ".xml" || ext == ".musicxml" || ext == ".mxl")) {
            continue;
        }
        ++files;
        std::string name = entry.path().lexically_relative(root).string();
        LoadedDocument doc = LoadMusicXml(source, entry.path().string(), true);
        ASSERT_TRUE(doc) << name << ": " << doc.error.reason;
        ScoreTables tables;
        PracticeRange range;
        // Default settings and a fresh PracticeRange for each file, so no file's result depends on
        // the one before.
        SortNotesEX(*doc.document, tables, range, {}, source);
        CheckInvariants(name, *doc.document, tables);
    }
    // Guards against a corpus folder that exists but holds no score files, which would otherwise
    // pass without checking anything.
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace scorvia
