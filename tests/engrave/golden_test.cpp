// Golden display lists of the small scores in tests/data/corpus: each score shows one engraving
// fault that real files brought up, and its whole display list is compared as text with the one
// kept in tests/engrave/golden. After a deliberate change, SCORVIA_UPDATE_GOLDEN=1 rewrites them
// (then look at the difference and at the rendered score before committing).

#include "app/engrave_score.h"
#include "app/score_loader.h"
#include "engrave/display_list_text.h"
#include "engrave/recording_canvas.h"
#include "model/document_source.h"
#include "model/score_document.h"
#include "state/form1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scorvia {
namespace {

const std::filesystem::path kSource = SCORVIA_SOURCE_DIR;

std::string Engrave(const std::filesystem::path& file) {
    Form1 form;
    LocalDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, file.string(), true);
    EXPECT_TRUE(loaded) << file;
    if (!loaded) {
        return {};
    }
    form.score.Document = loaded.document;
    form.ScoreLoaded = true;
    form.AppPath = SCORVIA_APP_DIR;
    ReadLoadedScore(form, source, nullptr);
    RecordingCanvas canvas;
    form.view.Picture1 = &canvas;
    EngraveScore(form, true);
    return DisplayListListing(form.view);
}

TEST(EngraveGolden, SmallScoresGiveTheirKeptDisplayLists) {
    const char* cases[] = {
        "rests_without_default_x", // rests at the x of their time, whole-measure rests centred
        "small_staff_scaling",     // a 5.6 mm staff keeps tenths as units and zooms the view
        "clefs",                   // C clefs, changes at a measure's start, middle and end
        "time_symbols",            // common and cut time, a whole rest clear of the time
        "short_rests",             // every rest value down to the 128th
        "endings",                 // a closed first ending, a discontinued second one
        "grace_and_cue_notes",     // slashes as written, grace accidentals, cue sizes
        "accidental_columns",      // octaves share a column, seconds stack
        "unison_voices",           // both heads of a unison between voices
        "colours",                 // colour of notes, rests and words
        "multi_measure_rest",      // one H-bar over the measures it covers
    };
    const bool update = std::getenv("SCORVIA_UPDATE_GOLDEN") != nullptr;
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const std::string actual = Engrave(kSource / "tests/data/corpus" / (std::string(name) + ".musicxml"));
        const std::filesystem::path golden =
            kSource / "tests/engrave/golden" / (std::string(name) + ".dlist");
        if (update) {
            std::ofstream(golden) << actual;
            continue;
        }
        std::ifstream in(golden);
        ASSERT_TRUE(in) << "no golden list " << golden << " (SCORVIA_UPDATE_GOLDEN=1 writes it)";
        std::stringstream want;
        want << in.rdbuf();
        EXPECT_EQ(actual, want.str()) << "differs from " << golden;
    }
}

} // namespace
} // namespace scorvia
