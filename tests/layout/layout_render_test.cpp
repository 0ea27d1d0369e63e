// Scores written without any layout, laid out by the pass and engraved.

#include "layout_render_checks.h"

#include <cstdlib>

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

TEST(LayoutRender, ASecondPartThatNumbersItsClefOneIsDrawnOnTheLowerStaff) {
    auto doc = Load(std::string(SCORVIA_SOURCE_DIR) + "/tests/data/layout/two_parts_numbered_clef.musicxml");
    ASSERT_TRUE(doc);
    auto r = testing::Render(doc);
    testing::CheckReadable(*r);
    const NoteTable& notes = r->form.score.Notes;
    ASSERT_EQ(notes.size(), 16u);
    for (const NoteRecord& n : notes) {
        // head centres: C5 in the upper staff's third space, C3 in the lower staff's second
        const double centre = n.HeadY / 15.0 + 52;
        if (n.KeyIndex < 39) {
            EXPECT_GT(centre, n.SystemTop + 80 + 20) << "below the upper staff";
            // its stems measured on its own staff, whatever staff the first part named last
            EXPECT_LT(std::abs(n.StemY2 - n.StemY1) / 15.0, 50) << "a stem of about three spaces";
        } else {
            EXPECT_LT(centre, n.SystemTop + 80);
        }
    }
}

} // namespace
} // namespace scorvia
