// Opening a local score from the window: buttons, range and the failure message.

#include "app/score_loader.h"
#include "app/score_open.h"
#include "app/window_startup.h"
#include "state/form1_controls.h"

#include "fake_host.h"

#include "../model/reader_fixture.h"
#include "../model/temp_folder.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace scorvia::testing;

struct OpenWindow {
    Form1 f;
    FakeHost host;
    TempFolder folder;
    OpenWindow() {
        // The AppPath set after loading points at an empty folder, so no level file can stand in
        // for a missing score. Clearing the calls leaves only those made by the test's own opens.
        Form1_Load(f, host, 15.0);
        f.AppPath = folder.str(); // no level files: a missing score stays missing
        host.calls.clear();
    }
    ScoreLoadFunction Loader() {
        // Adapts LoadNextLevel to the form that OpenScoreFile expects. It reads from disk, treats
        // the connection as present, and turns the error code into a 64-bit integer next to its
        // reason.
        return [this](Form1& form) {
            LocalDocumentSource source;
            AssumeConnected connection;
            ScoreLoaderServices services{source, connection, host};
            LoadError e = LoadNextLevel(form, services);
            return ScoreOpenResult{static_cast<std::int64_t>(e.code), e.reason};
        };
    }
    void Open(const std::string& path) { OpenScoreFile(f, host, path, Loader()); }
    // Looks the toolbar button up by key, copies its image name when asked for, and returns
    // whether it is enabled.
    bool Button(const char* key, std::string* image = nullptr) {
        const ToolbarButton* b = FindToolbarButton(f, key);
        if (image != nullptr) {
            *image = b->image;
        }
        return b->enabled;
    }
};

// Two measures of two notes each; the tests below compare the ordinals of this score with those of
// a shorter one.
std::string TwoMeasures() {
    return ScoreXml(Measure(1, kDiv4 + Note("C4", 4) + Note("D4", 4)) +
                    Measure(2, Note("E4", 4) + Note("F4", 4)));
}

TEST(OpenScore, ALoadedScoreEnablesTheRunButtonsAndTakesTheWholeScoreAsRange) {
    OpenWindow w;
    w.Open(w.folder.Write("two.xml", TwoMeasures()));
    EXPECT_TRUE(w.host.messages.empty());
    EXPECT_TRUE(w.f.ScoreLoaded);
    EXPECT_TRUE(w.f.ScoreShown);
    EXPECT_TRUE(w.f.run.Stopped);
    EXPECT_FALSE(w.f.BusyPointer);
    EXPECT_TRUE(w.f.fraVSlide.visible);
    // An enabled button shows the image named the same as its key.
    for (const char* key : {"START", "PLAY", "PIANO", "STATS", "DIRECTORY"}) {
        std::string image;
        EXPECT_TRUE(w.Button(key, &image)) << key;
        EXPECT_EQ(image, key);
    }
    EXPECT_TRUE(w.f.imgStart.enabled);
    EXPECT_EQ(w.f.imgStart.picture, ImageId::Start);
    EXPECT_TRUE(RangeIsWholeScore(w.f.score.range));
    EXPECT_EQ(w.f.score.range.RangeEndOrdinal, 144);
    EXPECT_EQ(w.f.lblMeasStart.text, std::to_string(w.f.score.range.RangeStartMeasure));
    EXPECT_TRUE(w.f.lblMeasStart.enabled);
    EXPECT_EQ(w.host.Count("DrawMusic(true)"), 1);
}

TEST(OpenScore, AFailedLoadIsReportedAndKeepsTheScoreThatWasLoaded) {
    struct Case {
        const char* name;
        std::string bytes;
        LoadErrorCode code;
    } cases[] = {
        {"broken.xml", "<score-partwise><part>", LoadErrorCode::ParseError},
        {"other.xml", "<opus/>", LoadErrorCode::NotScorePartwise},
        {"fake.mxl", std::string("PK\x03\x04 not a zip", 14), LoadErrorCode::BadArchive},
        {"plain.mxl", "<score-partwise><part>", LoadErrorCode::BadArchive}, // no zip at all
    };
    for (const Case& c : cases) {
        OpenWindow w;
        const std::string good = w.folder.Write("good.xml", TwoMeasures());
        w.Open(good);
        ASSERT_TRUE(w.f.ScoreLoaded);
        // The range of the good score, kept so the checks can show the failed open left it as it
        // was.
        const PracticeRange range = w.f.score.range;
        // Cleared so that the PaintTitle count below covers only the failed open.
        w.host.calls.clear();
        w.Open(w.folder.Write(c.name, c.bytes));
        ASSERT_EQ(w.host.messages.size(), 1u) << c.name;
        // What happened in words, then the detail: the file, the reason and the code.
        const std::string& m = w.host.messages[0];
        EXPECT_NE(m.find("could not be opened"), std::string::npos) << m;
        // The message must carry the numeric error code, the file name and the wording that the
        // file could not be opened.
        EXPECT_NE(m.find("Error Code: " + std::to_string(static_cast<int>(c.code))), std::string::npos)
            << c.name << ": " << m;
        EXPECT_NE(m.find(c.name), std::string::npos) << m;
        // The score that was open stays open, on show, with its name and range.
        EXPECT_TRUE(w.f.ScoreLoaded) << c.name;
        EXPECT_TRUE(w.f.ScoreShown) << c.name;
        EXPECT_EQ(w.f.FilePath, good);
        EXPECT_EQ(w.f.score.range.RangeEndMeasure, range.RangeEndMeasure);
        EXPECT_EQ(w.f.score.range.RangeEndOrdinal, range.RangeEndOrdinal);
        EXPECT_TRUE(w.Button("START")) << c.name;
        EXPECT_TRUE(w.Button("DIRECTORY"));
        EXPECT_FALSE(w.f.BusyPointer);
        EXPECT_TRUE(w.f.Enabled);
        EXPECT_TRUE(w.f.run.Stopped);
        EXPECT_EQ(w.host.Count("PaintTitle"), 0) << c.name;
    }
}

// With no earlier score, a failed open leaves Start disabled with its STARTDIS image and ends by
// painting the title. A good file opened afterwards still loads.
TEST(OpenScore, AFailedFirstLoadLeavesTheTitleAndNothingLoaded) {
    OpenWindow w;
    w.Open(w.folder.Write("broken.xml", "<score-partwise><part>"));
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_FALSE(w.f.ScoreLoaded);
    EXPECT_FALSE(w.f.ScoreShown);
    std::string image;
    EXPECT_FALSE(w.Button("START", &image));
    EXPECT_EQ(image, "STARTDIS");
    EXPECT_EQ(w.host.calls.back(), "PaintTitle");
    w.Open(w.folder.Write("good.xml", TwoMeasures()));
    EXPECT_TRUE(w.f.ScoreLoaded);
    EXPECT_TRUE(w.Button("START"));
}

TEST(OpenScore, AMissingFileWithoutLevelFilesIsReportedAsNotFound) {
    OpenWindow w;
    w.Open(w.folder.path().string() + "/nowhere.xml");
    ASSERT_EQ(w.host.messages.size(), 1u);
    // A missing file is reported with code 1, since the empty folder has no level file to fall
    // back on.
    EXPECT_NE(w.host.messages[0].find("Error Code: 1"), std::string::npos);
    EXPECT_FALSE(w.Button("START"));
}

TEST(OpenScore, AShorterScoreDoesNotKeepTheLongerOnesEnd) {
    OpenWindow w;
    w.Open(w.folder.Write("two.xml", TwoMeasures()));
    EXPECT_EQ(w.f.score.range.ScoreLastOrdinal, 144);
    w.Open(w.folder.Write("one.xml", ScoreXml(Measure(1, kDiv4 + Note("G4", 4)))));
    // Loading a shorter score must replace the last ordinal of the longer one, not keep it, and
    // the range must cover the new whole score.
    EXPECT_EQ(w.f.score.range.ScoreLastOrdinal, 0);
    EXPECT_TRUE(RangeIsWholeScore(w.f.score.range));
}

TEST(OpenScore, NothingOpensDuringARun) {
    OpenWindow w;
    w.f.run.RunActive = true;
    int loads = 0;
    // During an active run the loader must never be called and the host must get no calls at all.
    OpenScoreFile(w.f, w.host, w.folder.Write("two.xml", TwoMeasures()), [&](Form1&) {
        ++loads;
        return ScoreOpenResult{};
    });
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(w.host.calls.empty());
}

} // namespace
} // namespace scorvia
