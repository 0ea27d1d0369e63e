// The network fetcher and the directory against a real HTTP server on the loopback interface.

#include "ui/network_source.h"

#include "online/directory_window.h"

#include "../http_test_server.h"
#include "../model/reader_fixture.h"
#include "../model/temp_folder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>

namespace scorvia {
namespace {

using namespace scorvia::testing;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "network_source_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

const std::string kPiece = ScoreXml(Measure(1, kDiv4 + Note("C4", 4) + Note("E4", 4)));

/// Several collections and grades, a score too new, composer and opus, a grade without Grade, and
/// an entry that tries to leave the library.
const std::string kDirectory = R"(<?xml version="1.0"?>
<Directory version="4.0.0">
  <Collection Name="Studies">
    <Grade Grade="1">
      <Score version="4.0.0"><Title>Walk</Title><Composer>Ann</Composer><FileName>walk.xml</FileName></Score>
      <Score version="4.1.0"><Title>Later</Title><FileName>later.xml</FileName></Score>
      <Score version="1.0.0"><Title>Escape</Title><FileName>../../secret.xml</FileName></Score>
    </Grade>
    <Grade Grade="2">
      <Score version="4.0.0"><Title>Run</Title><Opus>Op. 2</Opus><FileName>run.xml</FileName></Score>
    </Grade>
  </Collection>
  <Collection Name="Pieces">
    <Book Level="1">
      <Score version="4.0.0"><Title>Song</Title><FileName>song.xml</FileName></Score>
    </Book>
  </Collection>
</Directory>
)";

struct NetworkTest : ::testing::Test {
    TempFolder library;
    HttpTestServer server;

    void SetUp() override {
        App();
        ASSERT_TRUE(server.Running());
        // The score files sit under xml/ in folders named after their grade, and secret.xml is two
        // folders above xml/Grade 1, which is where the ../../secret.xml entry would land if it
        // were followed. The last directory test checks that no request ever names it.
        library.Write("xml/Directory.xml", kDirectory);
        library.Write("xml/Grade 1/walk.xml", kPiece);
        library.Write("xml/Grade 2/run.xml", kPiece);
        library.Write("xml/Level/song.xml", kPiece);
        library.Write("secret.xml", "<secret/>");
        server.ServeFolder(library.path());
    }

    // Flattens each node to key|text|parent, so that two trees compare as plain string vectors and
    // a failure prints readable rows.
    static std::vector<std::string> Lines(const DirectoryTree& tree) {
        std::vector<std::string> lines;
        for (const DirectoryNode& n : tree.nodes) {
            lines.push_back(n.key + "|" + n.text + "|" + n.parent);
        }
        return lines;
    }
};

TEST_F(NetworkTest, AnswersBecomeFetchResults) {
    const std::string big(2000, 'x');
    server.Route("/ok", HttpAnswer(200, "<a/>"));
    server.Route("/missing", HttpAnswer(404, "no"));
    server.Route("/gone", HttpAnswer(410, ""));
    server.Route("/denied", HttpAnswer(403, "no"));
    server.Route("/login", HttpAnswer(401, ""));
    server.Route("/broken", HttpAnswer(500, "oops"));
    server.Route("/hop", HttpAnswer::Redirect("/ok"));
    server.Route("/loop", HttpAnswer::Redirect("/loop"));
    server.Route("/to-file", HttpAnswer::Redirect("file:///etc/passwd"));
    server.Route("/big", HttpAnswer::Unsized(big));
    server.Route("/claims-big", HttpAnswer::Claiming(5000));
    struct Case {
        const char* path;
        FetchStatus status;
        int httpStatus;
    } cases[] = {
        {"/ok", FetchStatus::Ok, 0},
        {"/missing", FetchStatus::NotFound, 404},
        {"/gone", FetchStatus::NotFound, 410},
        {"/denied", FetchStatus::AccessDenied, 403},
        {"/login", FetchStatus::AccessDenied, 401},
        {"/broken", FetchStatus::Failed, 500},
        {"/hop", FetchStatus::Ok, 0},
        {"/loop", FetchStatus::Failed, 0},
        {"/to-file", FetchStatus::Failed, 0},
        {"/big", FetchStatus::TooLarge, 0},
        {"/claims-big", FetchStatus::TooLarge, 0},
    };
    // The redirect count of five matches the six requests counted below. The byte limit of 1000 is
    // below both the 2000-byte unsized body and the 5000 bytes claimed in the header, so both of
    // those give TooLarge.
    NetworkDocumentSource source({2000, 5, 1000});
    for (const auto& c : cases) {
        // Only Ok results carry bytes. /hop ends with the /ok body after one redirect. httpStatus
        // stays 0 for Ok and for failures that are not an HTTP error answer, such as the loop and
        // the file: redirect.
        const FetchResult r = source.Fetch(server.Base() + c.path);
        EXPECT_EQ(r.status, c.status) << c.path << ": " << r.reason;
        EXPECT_EQ(r.httpStatus, c.httpStatus) << c.path;
        EXPECT_EQ(r.bytes, c.status == FetchStatus::Ok ? "<a/>" : "") << c.path;
        EXPECT_EQ(r.reason.empty(), c.status == FetchStatus::Ok) << c.path;
    }
    // A redirect loop stops after the allowed redirects: the first request and five more.
    std::size_t loops = 0;
    for (const std::string& path : server.Requests()) {
        loops += path == "/loop";
    }
    // 6 = the first request plus five redirects.
    EXPECT_EQ(loops, 6u);
}

// The default source uses kMaxDocumentBytes. A claimed length one byte over is refused, while a
// body of exactly that size is accepted, so the limit is inclusive.
TEST_F(NetworkTest, TheDocumentLimitIsTheLoaders) {
    server.Route("/huge", HttpAnswer::Claiming(kMaxDocumentBytes + 1));
    server.Route("/limit", HttpAnswer::Unsized(std::string(kMaxDocumentBytes, ' ')));
    NetworkDocumentSource source;
    EXPECT_EQ(source.Fetch(server.Base() + "/huge").status, FetchStatus::TooLarge);
    const FetchResult atLimit = source.Fetch(server.Base() + "/limit");
    EXPECT_EQ(atLimit.status, FetchStatus::Ok) << atLimit.reason;
    EXPECT_EQ(atLimit.bytes.size(), kMaxDocumentBytes);
}

TEST_F(NetworkTest, NoAnswerMeansOffline) {
    server.Route("/silent", HttpAnswer::Silent());
    NetworkDocumentSource source({1000, 5, kMaxDocumentBytes});
    const auto start = std::chrono::steady_clock::now();
    const FetchResult silent = source.Fetch(server.Base() + "/silent");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(silent.status, FetchStatus::NoAnswer) << silent.reason;
    // The five-second bound shows that a server that never answers is given up on, not waited for.
    EXPECT_LT(waited, std::chrono::seconds(5));

    // Nobody listens on a port that was just closed.
    std::string closedBase;
    {
        // The server is destroyed at the end of this block, which releases its port. Only its base
        // address outlives it.
        HttpTestServer gone;
        closedBase = gone.Base();
    }
    EXPECT_EQ(source.Fetch(closedBase + "/xml/Directory.xml").status, FetchStatus::NoAnswer);

    // FetchDirectory passes the transport's NoAnswer through as its own NoAnswer status instead of
    // a generic failure.
    DirectoryDocument directory = FetchDirectory(source, closedBase);
    EXPECT_EQ(directory.status, DirectoryFetchStatus::NoAnswer);
}

TEST_F(NetworkTest, DirectoryFromTheServerMatchesTheLocalFolder) {
    NetworkDocumentSource source;
    // The remote base ends in a slash, while the one in the error test does not; both reach
    // xml/Directory.xml.
    const DirectoryDocument remote = FetchDirectory(source, server.Base() + "/");
    ASSERT_EQ(remote.status, DirectoryFetchStatus::Ok) << remote.reason;
    const DirectoryDocument local = FetchDirectory(source, library.str());
    ASSERT_EQ(local.status, DirectoryFetchStatus::Ok) << local.reason;

    // Keys nest by position: P2 is the second collection, G21 its first grade, T211 that grade's
    // first listed score, and C/O share their title's digits. Later (4.1.0, newer than the
    // program) and Escape are left out, so Run is still T121. The Book without a Grade attribute
    // appears as "Level " with a trailing space.
    const DirectoryTree tree = BuildDirectoryTree(*remote.document, ProgramVersion());
    EXPECT_EQ(Lines(tree), Lines(BuildDirectoryTree(*local.document, ProgramVersion())));
    EXPECT_EQ(Lines(tree), (std::vector<std::string>{
                               "R|Directory 4.0.0|",
                               "P1|Studies|R",
                               "G11|Grade 1|P1",
                               "T111|Walk|G11",
                               "C111|Ann|T111",
                               "G12|Grade 2|P1",
                               "T121|Run|G12",
                               "O121|Op. 2|T121",
                               "P2|Pieces|R",
                               "G21|Level |P2",
                               "T211|Song|G21",
                           }));

    // Every listed score loads from both, from its grade's folder.
    for (const auto& [key, file] : tree.files) {
        // Each file is loaded twice, once over HTTP and once from disk, through the same
        // LibraryAddress join.
        for (const std::string& base : {server.Base(), library.str()}) {
            const LoadedDocument score = LoadMusicXml(source, LibraryAddress(base, file), true);
            EXPECT_TRUE(score) << key << " " << base << ": " << score.error.reason;
        }
    }
    // A grade without a number takes its files from the plain Level folder.
    EXPECT_EQ(tree.files.at("T211"), "Level/song.xml");
    // Not one request may name secret: the escaping entry must be dropped before any fetch.
    for (const std::string& path : server.Requests()) {
        EXPECT_EQ(path.find("secret"), std::string::npos) << path;
    }
}

// Each case routes a different answer to the directory path, then compares the text built with
// "\r\n" as the separator. The HTTP cases carry the server's status as the error code. A 200
// answer whose body is not a whole document is still reported as Not Found, with code 4 instead of
// an HTTP status.
TEST_F(NetworkTest, DirectoryErrorsNameTheServersAnswer) {
    struct Case {
        HttpAnswer answer;
        const char* text;
    } cases[] = {
        {{404, "missing"}, "Directory Not Found\r\n\r\nError Code: 404"},
        {{403, "denied"}, "Hosting Error: Access Denied\r\n\r\nError Code: 403"},
        {{200, "<Directory"}, "Directory Not Found\r\n\r\nError Code: 4"},
    };
    NetworkDocumentSource source;
    for (const auto& c : cases) {
        // The loop relies on each Route call for the same path serving the new answer.
        server.Route("/xml/Directory.xml", c.answer);
        const DirectoryDocument document = FetchDirectory(source, server.Base());
        EXPECT_EQ(document.status, DirectoryFetchStatus::Failed);
        EXPECT_EQ(DirectoryErrorText(document, "\r\n"), c.text);
    }
    // A local folder with no xml/Directory.xml in it gives Not Found with code 1.
    TempFolder empty;
    EXPECT_EQ(DirectoryErrorText(FetchDirectory(source, empty.str()), "\r\n"),
              "Directory Not Found\r\n\r\nError Code: 1");
}

} // namespace
} // namespace scorvia
