// The bundled graded library: its directory lists every score by grade, and every score loads,
// engraves as its layout says and can be played through from start to end.

#include "app/engrave_score.h"
#include "app/judge_runner.h"
#include "app/score_loader.h"
#include "app/window_startup.h"
#include "online/directory_window.h"

#include "fake_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace scorvia {
namespace {

using namespace scorvia::testing;

// Root of the bundled library, fixed at build time; every score path in these tests is this folder
// joined with a file name from the directory.
const std::string kLibrary = SCORVIA_SOURCE_DIR "/library";

/// A host whose engraving pass is the real one (no picture).
struct EngravingHost : FakeHost {
    // The form the real engraving pass draws into. It must be set before any drawing, because
    // DrawMusic dereferences it.
    Form1* form = nullptr;
    // Lets the fake host record the call first, then runs the real engraving on the same form, so
    // a test sees both the recorded call and the engraved positions.
    void DrawMusic(bool whole) override {
        FakeHost::DrawMusic(whole);
        scorvia::EngraveScore(*form, whole);
    }
};

// Loads Directory.xml from the local folder. If loading fails, it records a non-fatal failure and
// returns an empty tree.
DirectoryTree LibraryTree() {
    LocalDocumentSource source;
    const LoadedDocument loaded = LoadMusicXml(source, kLibrary + "/Directory.xml", false);
    EXPECT_TRUE(loaded) << loaded.error.reason;
    return loaded ? BuildDirectoryTree(*loaded.document, ProgramVersion()) : DirectoryTree{};
}

TEST(Library, DirectoryListsEveryScoreByGrade) {
    const DirectoryTree tree = LibraryTree();
    std::set<std::string> grades;
    for (const DirectoryNode& n : tree.nodes) {
        // Only nodes whose key starts with "G" are grade headings; their display text is what gets
        // compared.
        if (n.key.starts_with("G")) {
            grades.insert(n.text);
        }
    }
    EXPECT_EQ(grades, (std::set<std::string>{"Grade 1", "Grade 2", "Grade 3"}));
    EXPECT_GE(tree.files.size(), 12u);
    EXPECT_EQ(tree.Find("T111")->text, "Morning Walk");
    // Every score of the folder is listed once, and every listed file is there.
    std::set<std::string> listed;
    // insert returns false for a file already seen, so a score listed twice fails here and is
    // named.
    for (const auto& [key, file] : tree.files) {
        EXPECT_TRUE(listed.insert(file).second) << file;
        EXPECT_TRUE(std::filesystem::is_regular_file(kLibrary + "/" + file)) << file;
    }
    // Walks the library in reverse: each score file on disk, other than the directory itself, must
    // be listed exactly once. The path is made relative to the library root, the same form joined
    // onto kLibrary above.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kLibrary)) {
        if (entry.path().extension() == ".xml" && entry.path().filename() != "Directory.xml") {
            const std::string relative = std::filesystem::relative(entry.path(), kLibrary).string();
            EXPECT_EQ(listed.count(relative), 1u) << relative;
        }
    }
}

TEST(Library, EveryScoreLoadsEngravesItsLayoutAndPlaysThrough) {
    // Each file gets a fresh form and host. An ASSERT failure below leaves the whole test, so the
    // files after it are not checked.
    for (const auto& [title, file] : LibraryTree().files) {
        SCOPED_TRACE(file);
        Form1 f;
        EngravingHost host;
        host.form = &f;
        Form1_Load(f, host, 15.0);
        f.AppPath = SCORVIA_APP_DIR;
        f.FilePath = kLibrary + "/" + file;
        LocalDocumentSource source;
        AssumeConnected connection;
        ScoreLoaderServices services{source, connection, host};
        const LoadError error = LoadNextLevel(f, services);
        ASSERT_EQ(error.code, LoadErrorCode::None) << error.reason;
        EXPECT_EQ(f.lblPage.text, "0") << "no level file instead";
        ASSERT_GT(f.score.NoteCount, 8);

        // Full layout: every measure has its width and every note its place; the systems are the
        // file's own.
        const pugi::xml_node part = f.score.Document->child("score-partwise").child("part");
        // Counts systems from 1, because the first system needs no new-system mark. A measure
        // without the attribute adds 0. Example: a new-system mark only on measure 5 gives 2
        // systems, so CurrentBand, which counts from 0, must end at 1.
        int systems = 1;
        for (pugi::xml_node m = part.child("measure"); m; m = m.next_sibling("measure")) {
            EXPECT_TRUE(m.attribute("width")) << m.attribute("number").value();
            systems += m.child("print").attribute("new-system").as_bool();
            for (pugi::xml_node n = m.child("note"); n; n = n.next_sibling("note")) {
                EXPECT_TRUE(n.attribute("default-x")) << m.attribute("number").value();
            }
        }
        EXPECT_EQ(f.view.CurrentBand + 1, systems);
        for (std::int32_t i = 0; i < f.score.NoteCount; ++i) {
            EXPECT_GE(f.score.Notes[i].KeyIndex, 0);
            EXPECT_LE(f.score.Notes[i].KeyIndex, 87);
            EXPECT_NE(f.score.Notes[i].HeadX, 0) << "note " << i << " was not drawn";
        }

        // Play every chord right, in time order.
        std::map<std::int32_t, std::vector<std::int32_t>> chords;
        for (std::int32_t i = 0; i < f.score.NoteCount; ++i) {
            chords[f.score.Notes[i].StartTime].push_back(f.score.Notes[i].KeyIndex + 21);
        }
        std::vector<TimedNote> events;
        // The first chord sounds at 500 ms. Each chord is held 250 ms and the next starts 400 ms
        // after it, so every chord is released 150 ms before the next: 500–750, 900–1150, and so
        // on.
        std::int32_t t = 500;
        for (const auto& [start, keys] : chords) {
            for (std::int32_t k : keys) {
                // All note-ons of a chord come before any of its note-offs; velocity 0 marks a
                // release.
                events.push_back({t, k, 80});
            }
            for (std::int32_t k : keys) {
                events.push_back({t + 250, k, 0});
            }
            t += 400;
        }
        const JudgeOutcome outcome = RunJudge(f, host, events);
        EXPECT_TRUE(outcome.runFinished);
        EXPECT_EQ(f.lblWrong.text, "0");
        EXPECT_EQ(f.lblCorrect.text, std::to_string(f.score.NoteCount)) << "every note counts once";
    }
}

} // namespace
} // namespace scorvia
