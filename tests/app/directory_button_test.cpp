// The directory button on the window state: connection, update notice, choice and the score load.

#include "app/directory_button.h"
#include "app/score_loader.h"
#include "app/window_startup.h"
#include "state/form1_controls.h"

#include "fake_host.h"

#include "../model/reader_fixture.h"
#include "../model/temp_folder.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace scorvia::testing;

/// Local files, or no answer at all.
struct Source : DocumentSource {
    // When set, every fetch answers NoAnswer, which the button reports as no connection.
    // Otherwise, locations are read as local files.
    bool silent = false;
    FetchResult Fetch(const std::string& location) override {
        if (silent) {
            FetchResult r;
            r.status = FetchStatus::NoAnswer;
            return r;
        }
        return LocalDocumentSource().Fetch(location);
    }
};

// The fixture loads the main window, points the app path at a temporary folder, and writes a
// directory with one study title and that title's score under the Grade 1 folder.
struct DirectoryWindowTest : ::testing::Test {
    Form1 f;
    FakeHost host;
    TempFolder app;
    Source source;
    int dialogs = 0;
    // The chosen node is clicked in the directory window and then OK is pressed. An empty choice
    // presses Cancel instead.
    std::string choose; ///< the node the user clicks before OK; "" cancels

    void SetUp() override {
        Form1_Load(f, host, 15.0);
        f.AppPath = app.str();
        // Host calls made while the window loaded are cleared, so counts such as ClearPicture
        // cover only the button's own work.
        host.calls.clear();
        WriteDirectory("4.0.0");
        app.Write("xml/Grade 1/walk.xml", ScoreXml(Measure(1, kDiv4 + Note("C4", 4) + Note("E4", 4))));
    }
    void WriteDirectory(const std::string& version) {
        // The directory has one category holding one Grade 1 group with a single title. Its file
        // name, walk.xml, is found under xml/Grade 1.
        app.Write("xml/Directory.xml",
                  "<Directory version=\"" + version +
                      "\"><C Name=\"Studies\"><G Grade=\"1\"><S version=\"4.0.0\">"
                      "<Title>Walk</Title><Composer>Ann</Composer><FileName>walk.xml</FileName>"
                      "</S></G></C></Directory>");
    }
    // Clicks the directory button. The first callback stands in for the user in the directory
    // window and counts how often it opens. The second loads the chosen score through
    // LoadNextLevel and returns the load error's code and reason.
    void Click() {
        Image8_Click(
            f, host, source,
            [this](DirectoryWindow& w) {
                ++dialogs;
                if (choose.empty()) {
                    cmdCancel_Click(w);
                    return;
                }
                trvDir_NodeClick(w, choose);
                cmdOK_Click(w);
            },
            [this](Form1& form) {
                AssumeConnected connection;
                ScoreLoaderServices services{source, connection, host};
                const LoadError e = LoadNextLevel(form, services);
                // The load error's code is widened to 64 bits together with its reason, which is
                // the form that Image8_Click's load callback returns.
                return ScoreOpenResult{static_cast<std::int64_t>(e.code), e.reason};
            });
    }
};

TEST_F(DirectoryWindowTest, ChosenTitleLoadsItsScoreFromTheGradeFolder) {
    // A marked note is set before the load, so the test can check that loading a score clears
    // earlier marks.
    f.view.MarkedNotes[3].note = 7;
    choose = "T111";
    Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(host.messages.empty());
    // The path is built from the app folder, the grade folder taken from Grade="1", and the
    // title's file name.
    EXPECT_EQ(f.FilePath, (app.path() / "xml" / "Grade 1/walk.xml").string());
    EXPECT_TRUE(f.ScoreLoaded);
    EXPECT_EQ(f.score.NoteCount, 2);
    EXPECT_EQ(f.view.MarkedNotes[3].note, MarkedNote{}.note);
    // After a load, both the START and DIRECTORY toolbar buttons must be enabled.
    EXPECT_TRUE(FindToolbarButton(f, "START")->enabled);
    EXPECT_TRUE(FindToolbarButton(f, "DIRECTORY")->enabled);
}

TEST_F(DirectoryWindowTest, CancelOrANodeThatIsNoTitleLoadsNothing) {
    // Three choices: Cancel, then two nodes that are not titles. None of them loads a score or
    // clears the picture.
    for (const char* node : {"", "C111", "G11"}) {
        choose = node;
        Click();
        EXPECT_FALSE(f.ScoreLoaded) << node;
        EXPECT_EQ(host.Count("ClearPicture"), 0) << node;
    }
    EXPECT_EQ(dialogs, 3);
}

TEST_F(DirectoryWindowTest, ServerThatDoesNotAnswerIsOffline) {
    source.silent = true;
    Click();
    // A server that gives no answer stops the button before the directory window opens, and the
    // only message is the connection error.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Unable to establish an Internet Connection"}));
}

TEST_F(DirectoryWindowTest, MissingDirectoryIsReportedAndTheWindowShowsEmpty) {
    std::filesystem::remove(app.path() / "xml" / "Directory.xml");
    choose = "T111";
    Click();
    // A missing directory is reported with error code 1, but the window still opens. Choosing a
    // title from it loads nothing.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Directory Not Found\r\n\r\nError Code: 1"}));
    EXPECT_FALSE(f.ScoreLoaded);
}

TEST_F(DirectoryWindowTest, ADirectoryThatFailsKeepsTheScoreAndTheResultsShown) {
    choose = "T111";
    Click();
    ASSERT_TRUE(f.ScoreLoaded);
    const std::string path = f.FilePath;
    const std::int32_t notes = f.score.NoteCount;
    // The counters are set as a finished run would leave them, so the test can check that a failed
    // directory does not reset them.
    f.lblCorrect.text = "7"; // a finished run's counters
    f.lblScore.text = "88";
    std::filesystem::remove(app.path() / "xml" / "Directory.xml");
    // The first click hits a missing directory and the second hits a silent server. Each adds one
    // message, and neither changes the loaded score or the counters.
    Click();
    source.silent = true;
    Click();
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Directory Not Found\r\n\r\nError Code: 1",
                                                       "Unable to establish an Internet Connection"}));
    EXPECT_TRUE(f.ScoreLoaded);
    EXPECT_EQ(f.FilePath, path);
    EXPECT_EQ(f.score.NoteCount, notes);
    EXPECT_EQ(f.lblCorrect.text, "7");
    EXPECT_EQ(f.lblScore.text, "88");
}

TEST_F(DirectoryWindowTest, NewerVersionIsNamedOnceAndNothingElseHappens) {
    // Only the directory's version attribute changes. The title's own version stays at 4.0.0.
    WriteDirectory("4.1.0");
    choose = "T111";
    Click();
    // Two clicks give one update message. UpdateAsked is set after the first, and both dialogs
    // still open, nothing closes the window, and the score loads.
    Click();
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("Version 4.1.0 can be installed"), std::string::npos);
    EXPECT_TRUE(f.UpdateAsked);
    EXPECT_EQ(host.Count("CloseWindow"), 0);
    EXPECT_TRUE(f.ScoreLoaded);
}

} // namespace
} // namespace scorvia
