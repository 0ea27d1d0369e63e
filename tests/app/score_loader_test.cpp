// The score loader on the window state: connection check, level-file fallback, failure path.

#include "app/score_loader.h"

#include "fake_host.h"

#include "../model/reader_fixture.h"
#include "../model/temp_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace scorvia {
namespace {

using namespace scorvia::testing;

/// The recording host, also keeping the title and icon of message boxes and what the window looks
/// like while the reader lets events run.
struct LoaderHost : FakeHost {
    struct Shown {
        std::string text, title;
        PromptIcon icon;
    };
    std::vector<Shown> shown;
    std::vector<std::string> during;
    // Stays null unless a test sets it, and while null ShowProgress records nothing, so only tests
    // that opt in collect window snapshots.
    Form1* form = nullptr;
    // Keeps the text, title and icon in call order, then passes the call to FakeHost so that its
    // own recording and its answer still apply.
    PromptAnswer MessageBox(const std::string& text, const std::string& title, PromptButtons buttons,
                            PromptIcon icon) override {
        shown.push_back({text, title, icon});
        return FakeHost::MessageBox(text, title, buttons, icon);
    }
    void ShowProgress() override {
        if (form) {
            // Each snapshot is one string, for example "disabled no timer 0/0 shown", so a test
            // can compare the whole window state with a single equality.
            during.push_back(std::string(form->Enabled ? "enabled" : "disabled") +
                             (form->Timer2.enabled ? " timer" : " no timer") + " " +
                             std::to_string(form->ProgressValue) + "/" + std::to_string(form->ProgressMax) +
                             (form->ProgressBar1.visible ? " shown" : " hidden"));
        }
    }
};

// Counts every call, so a test can prove the loader never asked, as when the file is local.
struct FixedConnection : ConnectionCheck {
    bool online = true;
    int asked = 0;
    bool IsConnected() override {
        ++asked;
        return online;
    }
};

/// Answers remote addresses from a table and local paths from the disk.
struct FakeServer : DocumentSource {
    std::map<std::string, std::string> documents;
    std::vector<std::string> asked;
    bool silent = false; ///< no server answers
    // Every location is recorded before it is handled, local ones too, so the size of asked counts
    // all fetches. Local paths are read from disk, so the level files in the temp folder are
    // really read. For remote addresses, silent gives NoAnswer; an address missing from the table
    // gives NotFound with status 404; otherwise the stored text comes back as Ok.
    FetchResult Fetch(const std::string& location) override {
        asked.push_back(location);
        if (!IsRemoteAddress(location)) {
            return LocalDocumentSource().Fetch(location);
        }
        if (silent) {
            return {FetchStatus::NoAnswer, "", "timed out", 0};
        }
        auto it = documents.find(location);
        if (it == documents.end()) {
            return {FetchStatus::NotFound, "", "404 " + location, 404};
        }
        return {FetchStatus::Ok, it->second, "", 0};
    }
};

// The level score has two notes and the server score has one, so NoteCount shows which document
// was loaded: 2 means the level file was used.
const std::string kLevelScore = ScoreXml(Measure(1, kDiv4 + Note("C4", 4) + Note("E4", 4)));
const std::string kServerScore = ScoreXml(Measure(1, kDiv4 + Note("G4", 4)));

struct LoaderTest : ::testing::Test {
    TempFolder app;
    LoaderHost host;
    FixedConnection connection;
    FakeServer server;
    Form1 form;

    ScoreLoaderServices Services() { return ScoreLoaderServices{server, connection, host}; }

    // Only Sight1 and Sight5 exist on disk, so any level-file fallback can succeed only with one
    // of those two. Only one remote address is known to the server.
    void SetUp() override {
        form.AppPath = app.str();
        app.Write("sight/Sight1.xml", kLevelScore);
        app.Write("sight/Sight5.xml", kLevelScore);
        server.documents["https://example.org/xml/piece.xml"] = kServerScore;
    }
};

TEST_F(LoaderTest, OfflineRemoteScoreShowsTheMessageAndChangesNothing) {
    // Offline: the connection check says so, or the server never answers.
    struct Case {
        const char* name;
        bool online;
        bool silent;
        std::size_t fetches;
    } cases[] = {{"connection check", false, false, 0}, {"silent server", true, true, 1}};
    for (const auto& c : cases) {
        // A fresh window for each case keeps state from leaking between cases. The shared fakes
        // are reset by hand just below.
        Form1 f;
        f.AppPath = app.str();
        connection.online = c.online;
        server.silent = c.silent;
        server.asked.clear();
        host.shown.clear();
        f.FilePath = "https://example.org/xml/piece.xml";
        // A copy taken before the load, so the checks below can show the failed load changed
        // nothing.
        Form1 before = f;
        ScoreLoaderServices services = Services();
        LoadError error = LoadNextLevel(f, services);
        EXPECT_EQ(error.code, LoadErrorCode::NoConnection) << c.name;
        ASSERT_EQ(host.shown.size(), 1u) << c.name;
        EXPECT_EQ(host.shown[0].text, "Unable to establish an Internet Connection");
        EXPECT_EQ(host.shown[0].title, "Connection Status");
        EXPECT_EQ(host.shown[0].icon, PromptIcon::Warning);
        EXPECT_EQ(server.asked.size(), c.fetches) << c.name;
        EXPECT_EQ(f.ScoreLoaded, before.ScoreLoaded);
        EXPECT_EQ(f.ProgressBar1.visible, before.ProgressBar1.visible);
        EXPECT_EQ(f.imgMode.picture, before.imgMode.picture);
        // Losing the connection must not send the loader to a level file, unlike a score that is
        // simply not found.
        EXPECT_EQ(f.LevelNumber, before.LevelNumber) << c.name << ": no level file instead";
        EXPECT_EQ(f.score.Document, nullptr);
        // No drawing call may be made when the load fails.
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST_F(LoaderTest, LocalFileNeedsNoConnection) {
    connection.online = false;
    form.FilePath = app.Write("piece.xml", kServerScore);
    ScoreLoaderServices services = Services();
    EXPECT_EQ(LoadNextLevel(form, services).code, LoadErrorCode::None);
    // The check is skipped for a local path, so the offline setting above is never seen.
    EXPECT_EQ(connection.asked, 0);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(form.score.NoteCount, 1);
}

// Every field set here starts away from its reset value, so the checks below show that a
// successful load resets it.
TEST_F(LoaderTest, LoadedScoreIsReadEngravedAndShown) {
    form.FilePath = "https://example.org/xml/piece.xml";
    form.view.FollowOffset = 30;
    form.view.ScrollOffset = 12.5f;
    form.run.FollowTarget = 9;
    form.engraving.BeatUnit = "h";
    form.engraving.ViewTop = 3;
    form.PointedMeasure = 4;
    form.score.range.FirstMeasureNumber = 0;
    form.Timer1.enabled = true;
    ScoreLoaderServices services = Services();
    EXPECT_EQ(LoadNextLevel(form, services).code, LoadErrorCode::None);
    // Exactly these two drawing calls, in this order: the picture is cleared before the music is
    // drawn.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ClearPicture", "DrawMusic(true)"}));
    EXPECT_EQ(form.engraving.BeatUnit, "q");
    EXPECT_EQ(form.engraving.ViewTop, 0);
    EXPECT_EQ(form.run.FollowTarget, 0);
    EXPECT_TRUE(form.ScoreLoaded);
    EXPECT_TRUE(form.ScoreShown);
    EXPECT_NE(form.score.Document, nullptr);
    EXPECT_EQ(form.score.NoteCount, 1);
    EXPECT_EQ(form.score.Notes[0].KeyIndex, 46);
    EXPECT_EQ(form.view.FollowOffset, 0);
    EXPECT_EQ(form.view.ScrollOffset, 0);
    EXPECT_EQ(form.PointedMeasure, 0);
    EXPECT_EQ(form.score.range.FirstMeasureNumber, 1);
    EXPECT_EQ(form.lblPage.text, "0");
    EXPECT_EQ(form.Picture1.backColour, 0xC0C0C0u);
    EXPECT_EQ(form.imgMode.picture, ImageId::ModeBusy);
    EXPECT_FALSE(form.ProgressBar1.visible);
    EXPECT_FALSE(form.BusyPointer);
    EXPECT_TRUE(form.Enabled);
    EXPECT_TRUE(form.Timer1.enabled);
    EXPECT_TRUE(form.Timer2.enabled);
}

// With only Sight1 and Sight5 on disk, these cases expect levels 0, 20 and 21 to end on level 1,
// and level 25 to end on level 5.
TEST_F(LoaderTest, MissingScoreFallsBackToTheLevelFile) {
    struct Case {
        std::int16_t level;
        std::int16_t used;
    } cases[] = {{0, 1}, {20, 1}, {21, 1}, {25, 5}};
    for (const auto& c : cases) {
        Form1 f;
        f.AppPath = app.str();
        f.LevelNumber = c.level;
        f.FilePath = "https://example.org/xml/gone.xml";
        server.asked.clear();
        ScoreLoaderServices services = Services();
        EXPECT_EQ(LoadNextLevel(f, services).code, LoadErrorCode::None) << c.level;
        EXPECT_EQ(f.LevelNumber, c.used);
        EXPECT_EQ(f.lblPage.text, std::to_string(c.used));
        // The first fetch is the missing remote score and the second is the level file, whose full
        // path is checked next.
        ASSERT_EQ(server.asked.size(), 2u);
        EXPECT_EQ(server.asked[1],
                  (app.path() / "sight" / ("Sight" + std::to_string(c.used) + ".xml")).string());
        // Two notes means the level score was loaded, not the server score.
        EXPECT_EQ(f.score.NoteCount, 2);
    }
}

// With level 45 no level file exists, so a remote score that is not found fails after two fetches.
// A local file that is malformed or not a score fails after one fetch, with no fallback.
TEST_F(LoaderTest, FailureEnablesTheControlsAndReturnsTheReason) {
    struct Case {
        const char* name;
        std::string file;
        std::int16_t level;
        LoadErrorCode code;
        std::size_t fetches;
    } cases[] = {
        {"not found, no level file either", "https://example.org/xml/gone.xml", 45, LoadErrorCode::NotFound,
         2},
        {"malformed score: no fallback", app.Write("bad.xml", "<score-partwise>"), 0,
         LoadErrorCode::ParseError, 1},
        {"not a score: no fallback", app.Write("other.xml", "<opus/>"), 0, LoadErrorCode::NotScorePartwise,
         1},
    };
    for (const auto& c : cases) {
        Form1 f;
        f.AppPath = app.str();
        f.FilePath = c.file;
        f.LevelNumber = c.level;
        // Set to false beforehand, so the check below shows the failure path itself sets it back
        // to true.
        f.CanQuit = false;
        server.asked.clear();
        host.calls.clear();
        ScoreLoaderServices services = Services();
        LoadError error = LoadNextLevel(f, services);
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_FALSE(error.reason.empty()) << c.name;
        EXPECT_EQ(server.asked.size(), c.fetches) << c.name;
        EXPECT_TRUE(host.calls.empty()) << c.name;
        EXPECT_FALSE(f.ScoreLoaded) << c.name;
        EXPECT_TRUE(f.CanQuit);
        EXPECT_TRUE(f.run.Stopped);
        // All six images must be usable again after a failure, and each must show its normal
        // picture.
        for (const Control* control :
             {&f.imgStart, &f.imgPlayMusic, &f.imgOptions, &f.Image6, &f.imgMode, &f.imgStat}) {
            EXPECT_TRUE(control->enabled) << c.name;
        }
        EXPECT_EQ(f.imgStart.picture, ImageId::Start);
        EXPECT_EQ(f.imgPlayMusic.picture, ImageId::Play);
        EXPECT_EQ(f.imgOptions.picture, ImageId::Options);
        EXPECT_EQ(f.imgMode.picture, ImageId::Mode);
        EXPECT_EQ(f.imgStat.picture, ImageId::Stats);
        EXPECT_FALSE(f.BusyPointer);
    }
}

// An empty server base falls back to the application folder, while a set base is returned as it
// stands.
TEST_F(LoaderTest, ServerBaseDefaultsToTheApplicationFolder) {
    EXPECT_EQ(EffectiveServerBase(form), app.str());
    form.ServerBase = "https://example.org";
    EXPECT_EQ(EffectiveServerBase(form), "https://example.org");
}

TEST_F(LoaderTest, ReaderDisablesTheWindowAndShowsProgress) {
    form.FilePath = "https://example.org/xml/piece.xml";
    // With the form attached, each ShowProgress call from the reader stores a snapshot.
    host.form = &form;
    ScoreLoaderServices services = Services();
    ASSERT_EQ(LoadNextLevel(form, services).code, LoadErrorCode::None);
    // Exactly one snapshot: while the reader runs, the window is disabled, Timer2 is off and the
    // progress bar is shown at 0 of 0.
    EXPECT_EQ(host.during, (std::vector<std::string>{"disabled no timer 0/0 shown"}));
}

} // namespace
} // namespace scorvia
