// Corpus scores with their layout stripped, laid out by the pass and engraved; and corpus scores
// with full layout, which the pass leaves as they are.

#include "../corpus_files.h"
#include "layout/layout_pass.h"
#include "layout_render_checks.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace scorvia {
namespace {

std::shared_ptr<pugi::xml_document> LoadCorpus(const std::string& relative) {
    const std::string path = std::string(SCORVIA_CORPUS_DIR) + "/" + relative;
    if (!std::filesystem::exists(path)) {
        return nullptr;
    }
    LocalDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, path, true);
    EXPECT_TRUE(loaded) << path;
    return loaded.document;
}

/// Strips every score's layout, lays it out again and checks that it engraves readably. Scores
/// with nothing to read that way are left out: no printed pitched note, or more staves than the
/// engraving puts in one system.
void CheckStrippedScores(const std::vector<std::string>& files) {
    std::size_t checked = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        LocalDocumentSource source;
        LoadedDocument loaded = LoadMusicXml(source, file, true);
        if (!loaded) {
            continue; // the loader's own tests cover what it refuses
        }
        testing::StripLayout(*loaded.document);
        const layout::ScoreModel model = layout::ReadScoreModel(loaded.document->document_element());
        if (!testing::Checkable(model)) {
            continue;
        }
        auto r = testing::Render(loaded.document);
        testing::CheckReadable(*r);
        ++checked;
    }
    EXPECT_GE(checked * 4, files.size() * 3) << "most scores are checked";
}

TEST(LayoutCorpus, StrippedRepositoryScoresEngraveReadably) {
    const std::vector<std::string> files = testing::ScoreFilesIn(
        std::filesystem::path(SCORVIA_SOURCE_DIR) / "tests" / "data", {"corpus", "layout"});
    ASSERT_GE(files.size(), 10u) << "the repository's own corpus is missing";
    CheckStrippedScores(files);
}

TEST(LayoutCorpus, StrippedSharedScoresEngraveReadably) {
    const std::vector<std::string> files =
        testing::ScoreFilesIn(SCORVIA_CORPUS_DIR, {"layout", "nolayout", "mxl"});
    if (files.empty()) {
        GTEST_SKIP() << "the shared corpus is not beside this checkout (" << SCORVIA_CORPUS_DIR << ")";
    }
    CheckStrippedScores(files);
}

std::string Serialized(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

TEST(LayoutCorpus, ScoresWithFullLayoutAreLeftAsTheyAre) {
    const std::filesystem::path dir = std::filesystem::path(SCORVIA_CORPUS_DIR) / "layout";
    if (!std::filesystem::is_directory(dir)) {
        GTEST_SKIP() << "the shared corpus is not here";
    }
    std::size_t checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        auto doc = LoadCorpus("layout/" + name);
        ASSERT_TRUE(doc);
        const std::string before = Serialized(*doc);
        const LayoutSummary s = LayOutScore(*doc);
        if (name == "mozart_k265_variation1.musicxml") {
            // laid out as one line five pages wide: the pass breaks it into systems, widths kept
            EXPECT_GT(s.printsAdded, 0);
            EXPECT_EQ(s.measuresLaidOut, 0);
            continue;
        }
        const std::string after = Serialized(*doc);
        const auto differs = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_TRUE(differs.first == before.end())
            << "first change at: "
            << std::string(differs.second, std::min(differs.second + 200, after.end()));
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

} // namespace
} // namespace scorvia
