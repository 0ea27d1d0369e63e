// Scores written without any layout, laid out by the pass and engraved.

#include "layout_render_checks.h"

namespace scorvia {
namespace {

std::shared_ptr<pugi::xml_document> Load(const std::string& path) {
    LocalDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, path, true);
    EXPECT_TRUE(loaded) << path << ": " << loaded.error.reason;
    return loaded.document;
}

TEST(LayoutRender, FixturesWithoutLayoutEngraveReadably) {
    for (const char* name : {"melody_one_staff.musicxml", "piano_two_voices.musicxml"}) {
        SCOPED_TRACE(name);
        auto doc = Load(std::string(SCORVIA_SOURCE_DIR) + "/tests/data/layout/" + name);
        ASSERT_TRUE(doc);
        auto r = testing::Render(doc);
        testing::CheckReadable(*r);
        EXPECT_EQ(r->form.engraving.NotesCounted, r->form.score.NoteCount);
    }
}

} // namespace
} // namespace scorvia
