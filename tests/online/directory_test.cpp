// The directory document: tree keys and texts, version rules, safe files, and the window's choice.

#include "online/directory_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scorvia {
namespace {

// The version that directory and score versions are compared with. It equals the version in
// kDirectory, so loading it raises no update notice.
constexpr VersionNumber kProgram{4, 0, 0};

/// Two collections; grades with and without `Grade`; a score too new for the program; a score with
/// two titles sharing one file; composer and opus nodes.
const char* const kDirectory = R"(<?xml version="1.0"?>
<Directory version="4.0.0">
  <Collection Name="Beginner">
    <Grade Grade="1">
      <Score version="1.0.0"><Title>First</Title><Composer>Ann</Composer><Opus>Op. 1</Opus><FileName>first.xml</FileName></Score>
      <Score version="4.0.1"><Title>Too new</Title><FileName>new.xml</FileName></Score>
      <Score version="4.0.0"><Title>Second</Title><FileName>second.xml</FileName></Score>
    </Grade>
    <Grade Grade="2">
      <Score version="3.9.9"><Title>Third</Title><Opus>No. 3</Opus><FileName>third.xml</FileName></Score>
    </Grade>
  </Collection>
  <!-- a comment is no node -->
  <Collection Name="Extras">
    <Book Level="x">
      <Score><Title>Loose</Title><Title>Alias</Title><FileName>sub/loose.xml</FileName><Composer>Bo</Composer></Score>
    </Book>
  </Collection>
</Directory>
)";

// A failed parse is reported by EXPECT_TRUE, but the document is still returned, so the later
// checks fail instead of the test stopping here.
pugi::xml_document Parse(const char* text) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text));
    return doc;
}

// One line per node, as key|text|parent, in the tree's order; the root's parent is empty.
std::vector<std::string> Lines(const DirectoryTree& tree) {
    std::vector<std::string> lines;
    for (const DirectoryNode& n : tree.nodes) {
        lines.push_back(n.key + "|" + n.text + "|" + n.parent);
    }
    return lines;
}

// Keys number by position: P takes the collection's index, G adds the grade's, and T adds the
// title's index within the grade; C and O reuse their title's digits. The score that is too new is
// skipped without taking a number, so Second is T112. A score with two titles gives each title its
// own T key and the same file. A score without a version attribute is listed, and Book counts as a
// grade like Grade does.
TEST(DirectoryTree, KeysTextsAndFilesAsTheDirectoryBuildsThem) {
    const pugi::xml_document doc = Parse(kDirectory);
    const DirectoryTree tree = BuildDirectoryTree(doc, kProgram);
    EXPECT_EQ(Lines(tree), (std::vector<std::string>{
                               "R|Directory 4.0.0|", "P1|Beginner|R", "G11|Grade 1|P1", "T111|First|G11",
                               "C111|Ann|T111", "O111|Op. 1|T111",
                               "T112|Second|G11", // the score too new is not counted
                               "G12|Grade 2|P1", "T121|Third|G12", "O121|No. 3|T121", "P2|Extras|R",
                               "G21|Level |P2", // no Grade: the first attribute's name and a space
                               "T211|Loose|G21", "T212|Alias|G21",
                               "C212|Bo|T212", // under the last title
                           }));
    // Only title keys have files. Each path is the grade's text without its trailing blank, then a
    // slash and FileName, so "Level " and sub/loose.xml give Level/sub/loose.xml.
    EXPECT_EQ(tree.files, (std::map<std::string, std::string>{{"T111", "Grade 1/first.xml"},
                                                              {"T112", "Grade 1/second.xml"},
                                                              {"T121", "Grade 2/third.xml"},
                                                              {"T211", "Level/sub/loose.xml"},
                                                              {"T212", "Level/sub/loose.xml"}}));
    EXPECT_EQ(tree.version, (VersionNumber{4, 0, 0}));
}

// Each case has a Bad score followed by a Good one. A rejected file drops only its own score, and
// the next title takes its number, so Good becomes T111 and T112 is absent. The rejected files
// include paths with .., a leading ./ or /, a scheme, host or drive, backslashes, percent escapes,
// a ?, and the empty path.
TEST(DirectoryTree, FilesThatWouldLeaveTheLibraryDropTheirScore) {
    // The first title listed: the bad one when its file is safe after all, else the good one, or
    // none when the grade's own folder would leave the library.
    struct Case {
        const char* grade;
        const char* file;
        const char* first;
    } cases[] = {
        {R"(Grade="1")", "ok.xml", "Bad"},
        {R"(Grade="1")", "deeper/ok piece.xml", "Bad"},
        {R"(Grade="1")", "../up.xml", "Good"},
        {R"(Grade="1")", "a/../../up.xml", "Good"},
        {R"(Grade="1")", "./x.xml", "Good"},
        {R"(Grade="1")", "/etc/passwd", "Good"},
        {R"(Grade="1")", "http://elsewhere.example/x.xml", "Good"},
        {R"(Grade="1")", "//elsewhere.example/x.xml", "Good"},
        {R"(Grade="1")", "C:x.xml", "Good"},
        {R"(Grade="1")", "a\\..\\x.xml", "Good"},
        {R"(Grade="1")", "%2e%2e/x.xml", "Good"},
        {R"(Grade="1")", "x.xml?y", "Good"},
        {R"(Grade="1")", "", "Good"},
        {R"(Grade="1/../..")", "x.xml", nullptr},
        {R"(Grade="/")", "x.xml", nullptr},
        {"", "x.xml", nullptr}, // no attribute: the folder would be "/"
    };
    for (const auto& c : cases) {
        const std::string xml =
            std::string("<Directory version=\"4.0.0\"><C Name=\"c\"><G ") + c.grade +
            "><S><Title>Bad</Title><FileName>" + c.file +
            "</FileName></S><S><Title>Good</Title><FileName>good.xml</FileName></S></G></C>"
            "</Directory>";
        const pugi::xml_document doc = Parse(xml.c_str());
        const DirectoryTree tree = BuildDirectoryTree(doc, kProgram);
        const DirectoryNode* first = tree.Find("T111");
        // Asserted, so first is read only when present. A null c.first means the grade lists no
        // titles at all.
        ASSERT_EQ(first != nullptr, c.first != nullptr) << c.grade << " " << c.file;
        if (first != nullptr) {
            EXPECT_EQ(first->text, c.first) << c.file;
            EXPECT_EQ(tree.Find("T112") != nullptr, std::string(c.first) == "Bad") << c.file;
        }
        EXPECT_NE(tree.Find("G11"), nullptr) << "the grade itself stays";
    }
}

// Newer means other is above program, and usable means it is not. The parts are compared major
// first, then minor, then patch, so 4.0.5 is older than 4.1.0 even though its patch is higher. An
// empty text counts as 0.0.0.
TEST(Version, NewerAndUsableRules) {
    struct Case {
        const char* other;
        const char* program;
        bool newer;  // a directory with `other` offers an update
        bool usable; // a score needing `other` is listed
    } cases[] = {
        {"4.0.0", "4.0.0", false, true}, {"4.1.0", "4.0.9", true, false}, {"4.0.1", "4.0.0", true, false},
        {"5.0.0", "4.9.9", true, false}, {"3.9.9", "4.0.0", false, true}, {"4.0.5", "4.1.0", false, true},
        {"0.0.0", "4.0.0", false, true}, {"4.1.6", "4.2.5", false, true}, {"", "4.0.0", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNewerVersion(ParseVersion(c.other), ParseVersion(c.program)), c.newer) << c.other;
        EXPECT_EQ(IsUsableVersion(ParseVersion(c.other), ParseVersion(c.program)), c.usable) << c.other;
    }
}

// Missing parts become 0 and parts after the third are ignored. A part that is not a number gives
// 0, blanks around numbers are skipped, and a number too big for an int32 stays at 2147483647.
TEST(Version, ParsesThreeNumbersAtTheFirstTwoDots) {
    struct Case {
        const char* text;
        VersionNumber expected;
    } cases[] = {
        {"4.0.0", {4, 0, 0}}, {"10.20.30", {10, 20, 30}}, {"4.1", {4, 1, 0}},
        {"4", {4, 0, 0}},     {"4.0.1.7", {4, 0, 1}},     {"x.2.y", {0, 2, 0}},
        {"", {0, 0, 0}},      {" 5 . 6.7", {5, 6, 7}},    {"99999999999.1.1", {2147483647, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseVersion(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(VersionText(ProgramVersion()), "4.0.0");
}

// A fetch result marked Ok that holds the parsed text. The load result is not checked, so a broken
// text gives an empty document.
DirectoryDocument Fetched(const char* text) {
    DirectoryDocument d;
    d.status = DirectoryFetchStatus::Ok;
    d.document = std::make_shared<pugi::xml_document>();
    d.document->load_string(text);
    return d;
}

TEST(DirectoryWindow, ChoosingATitleSelectsItsFile) {
    DirectoryWindow w;
    bool asked = false;
    // After loading, OK stays disabled until a title is chosen, and the tree is open at the root.
    EXPECT_TRUE(frmInet_Load(w, Fetched(kDirectory), kProgram, asked).empty());
    EXPECT_FALSE(w.cmdOKEnabled);
    EXPECT_EQ(w.ExpandedKey, "R");

    trvDir_NodeClick(w, "T111");
    EXPECT_TRUE(w.cmdOKEnabled);
    // A title click joins the title, composer and opus with commas, and the caption puts them
    // after "Directory - ".
    EXPECT_EQ(w.lblTitle, "First, Ann, Op. 1");
    EXPECT_EQ(w.Caption, "Directory - First, Ann, Op. 1");
    // A composer, opus or grade node disables OK; the caption keeps the last title.
    for (const char* key : {"C111", "O111", "G12", "R"}) {
        trvDir_NodeClick(w, key);
        EXPECT_FALSE(w.cmdOKEnabled) << key;
        EXPECT_EQ(w.Caption, "Directory - First, Ann, Op. 1") << key;
    }
    trvDir_NodeClick(w, "T121");
    // OK closes the window and takes the file of the last title clicked, T121, not that of T111.
    cmdOK_Click(w);
    EXPECT_TRUE(w.Closed);
    EXPECT_EQ(w.SelectedFile, "Grade 2/third.xml");

    DirectoryWindow cancelled;
    frmInet_Load(cancelled, Fetched(kDirectory), kProgram, asked);
    trvDir_NodeClick(cancelled, "T111");
    // Cancel closes without a file, even after a title was clicked.
    cmdCancel_Click(cancelled);
    EXPECT_TRUE(cancelled.Closed);
    EXPECT_EQ(cancelled.SelectedFile, "");
}

// asked lives outside the windows, across one run. The first load of a newer directory returns the
// notice and sets asked; later loads return nothing. The tree is still built: the root and one
// collection.
TEST(DirectoryWindow, UpdateNoticeOnlyOncePerRun) {
    bool asked = false;
    for (int run = 0; run < 3; ++run) {
        DirectoryWindow w;
        const auto messages = frmInet_Load(
            w, Fetched(R"(<Directory version="4.2.1"><C Name="c"/></Directory>)"), kProgram, asked);
        ASSERT_EQ(messages.size(), run == 0 ? 1u : 0u) << run;
        if (run == 0) {
            EXPECT_EQ(messages[0].title, "Software Update Available");
            EXPECT_EQ(messages[0].icon, DirectoryMessageIcon::Information);
            EXPECT_EQ(messages[0].text,
                      "A new version of Scorvia is available.\r\nVersion 4.2.1 can be installed "
                      "through the package or the source Scorvia was installed from.");
        }
        EXPECT_TRUE(asked);
        EXPECT_FALSE(w.UpdateNow);
        EXPECT_EQ(w.trvDir.nodes.size(), 2u);
    }
    DirectoryWindow same;
    bool notAsked = false;
    EXPECT_TRUE(frmInet_Load(same, Fetched(R"(<Directory version="4.0.0"/>)"), kProgram, notAsked).empty());
    // When the versions are equal, no notice is due and the flag stays false.
    EXPECT_FALSE(notAsked);
}

// The document carries only the error fields. The message reads Access Denied when accessDenied is
// set and Not Found otherwise, with the code after a blank line. The window ends with an empty
// tree and no busy pointer.
TEST(DirectoryWindow, DirectoryThatCannotBeLoadedLeavesAnEmptyTree) {
    struct Case {
        bool denied;
        std::int64_t code;
        const char* text;
    } cases[] = {
        {false, 404, "Directory Not Found\r\n\r\nError Code: 404"},
        {true, 403, "Hosting Error: Access Denied\r\n\r\nError Code: 403"},
        {false, 4, "Directory Not Found\r\n\r\nError Code: 4"},
    };
    for (const auto& c : cases) {
        DirectoryDocument failed;
        failed.accessDenied = c.denied;
        failed.errorCode = c.code;
        DirectoryWindow w;
        bool asked = false;
        const auto messages = frmInet_Load(w, failed, kProgram, asked);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].title, "Online Directory");
        EXPECT_TRUE(w.trvDir.nodes.empty());
        EXPECT_FALSE(w.BusyPointer);
        // With no tree, OK leaves SelectedFile empty.
        cmdOK_Click(w);
        EXPECT_EQ(w.SelectedFile, "");
    }
}

} // namespace
} // namespace scorvia
