// Corpus scores with their layout stripped, laid out by the pass and engraved; and corpus scores
// with full layout, which the pass leaves as they are.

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

TEST(LayoutCorpus, StrippedScoresEngraveReadably) {
    if (!std::filesystem::is_directory(SCORVIA_CORPUS_DIR)) {
        GTEST_SKIP() << "the shared corpus is not here";
    }
    for (const char* file :
         {"layout/adam_lesson28_valse_de_mozart.musicxml", "layout/bach_prelude_c_bwv846_musescore3.musicxml",
          "layout/joplin_the_entertainer.musicxml", "layout/mozart_k265_variation1.musicxml",
          "layout/scarlatti_sonata_k27.musicxml", "layout/clementi_sonatina_op36_no1_mvt1_two_parts.musicxml",
          "layout/chopin_etude_op10_no4.musicxml", "mxl/mozart_k545_mvt1_exposition.mxl"}) {
        SCOPED_TRACE(file);
        auto doc = LoadCorpus(file);
        if (!doc) {
            continue;
        }
        testing::StripLayout(*doc);
        auto r = testing::Render(doc);
        testing::CheckReadable(*r);
    }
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
