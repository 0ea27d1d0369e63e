// scorvia-cli directory on a local folder and on a loopback HTTP server.

#include "../http_test_server.h"
#include "../model/reader_fixture.h"
#include "../model/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace scorvia {
namespace {

using namespace scorvia::testing;

// rc stays -1 when the pipe cannot be opened or the process does not exit normally.
struct CliRun {
    int rc = -1;
    std::string out;
    std::string err;
};

// Runs the directory command through the shell, so arguments must already be quoted. Standard
// output comes through the pipe and standard error goes to a file in a scratch folder. That file
// is read before the scratch folder goes out of scope.
CliRun RunCli(const std::string& arguments) {
    TempFolder scratch;
    const std::string errFile = (scratch.path() / "err").string();
    const std::string command = std::string(SCORVIA_CLI) + " directory " + arguments + " 2>" + errFile;
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t n;
    // Reads until end of file. pclose then waits for the process and returns its wait status.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    // WEXITSTATUS is read only when WIFEXITED holds; a run ended by a signal gives -1.
    run.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// Single quotes keep spaces in a path together as one shell argument.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// Lists two scores in Grade 1, but SetUp writes only walk.xml, so lost.xml is missing. The quoted
// composer name checks JSON escaping in the output.
const char* const kDirectory = R"(<Directory version="4.2.0">
  <Collection Name="Studies">
    <Grade Grade="1">
      <Score version="4.0.0"><Title>Walk</Title><Composer>Ann "A"</Composer><FileName>walk.xml</FileName></Score>
      <Score version="4.0.0"><Title>Lost</Title><FileName>lost.xml</FileName></Score>
    </Grade>
  </Collection>
</Directory>)";

// Each test gets a library folder holding the directory and one score, and an HTTP server serving
// that same folder.
struct DirectoryCliTest : ::testing::Test {
    TempFolder library;
    HttpTestServer server;
    void SetUp() override {
        library.Write("xml/Directory.xml", kDirectory);
        library.Write("xml/Grade 1/walk.xml", ScoreXml(Measure(1, kDiv4 + Note("C4", 4) + Note("E4", 4))));
        server.ServeFolder(library.path());
        ASSERT_TRUE(server.Running());
    }
};

TEST_F(DirectoryCliTest, TreeUpdateAndChoiceAreTheSameFromAFolderAndAServer) {
    // The expected output is one JSON object per line, parents before children, with the update
    // line last.
    const std::string tree = "{\"key\": \"R\", \"text\": \"Directory 4.2.0\", \"parent\": \"\"}\n"
                             "{\"key\": \"P1\", \"text\": \"Studies\", \"parent\": \"R\"}\n"
                             "{\"key\": \"G11\", \"text\": \"Grade 1\", \"parent\": \"P1\"}\n"
                             "{\"key\": \"T111\", \"text\": \"Walk\", \"parent\": \"G11\"}\n"
                             "{\"key\": \"C111\", \"text\": \"Ann \\\"A\\\"\", \"parent\": \"T111\"}\n"
                             "{\"key\": \"T112\", \"text\": \"Lost\", \"parent\": \"G11\"}\n"
                             "{\"update\": {\"available\": true, \"version\": \"4.2.0\"}}\n";
    struct Case {
        const char* choose;
        std::string tail; ///< what follows the tree; only its start for a level file's notes
    } cases[] = {
        {"", ""},
        {"T111", "{\"SelectedFile\": \"Grade 1/walk.xml\"}\n{\"loaded\": true, \"notes\": 2}\n"},
        {"C111", "{\"SelectedFile\": \"\"}\n"},
        {"X9", "{\"SelectedFile\": \"\"}\n"},
        // A listed score that is missing falls back to the bundled level file, as in the window.
        {"T112", "{\"SelectedFile\": \"Grade 1/lost.xml\"}\n{\"loaded\": true, \"notes\": "},
    };
    // The same cases run against the folder path and the server base, and must print the same
    // output.
    for (const std::string& base : {library.str(), server.Base()}) {
        for (const auto& c : cases) {
            // An empty choice adds no --choose flag, so only the tree is printed.
            const std::string choose = *c.choose ? " --choose " + std::string(c.choose) : "";
            const CliRun run = RunCli("--server " + Quoted(base) + choose);
            EXPECT_EQ(run.rc, 0) << base << choose << ": " << run.err;
            // Tails ending in a newline are compared whole. An open tail is only a prefix, because
            // the note count of the level file is not fixed here.
            if (c.tail.ends_with("\n") || c.tail.empty()) {
                EXPECT_EQ(run.out, tree + c.tail) << base << choose;
            } else {
                EXPECT_EQ(run.out.substr(0, tree.size() + c.tail.size()), tree + c.tail) << base << choose;
            }
        }
    }
}

TEST_F(DirectoryCliTest, DirectoryThatCannotBeLoaded) {
    server.Route("/missing/xml/Directory.xml", HttpAnswer(404, "no"));
    server.Route("/denied/xml/Directory.xml", HttpAnswer(403, "no"));
    std::string closed;
    {
        HttpTestServer gone;
        closed = gone.Base();
    }
    // An empty folder has no xml/Directory.xml and is expected to report error code 1.
    TempFolder empty;
    struct Case {
        std::string base;
        std::string err;
    } cases[] = {
        {server.Base() + "/missing", "Directory Not Found\n\nError Code: 404\n"},
        {server.Base() + "/denied", "Hosting Error: Access Denied\n\nError Code: 403\n"},
        {empty.str(), "Directory Not Found\n\nError Code: 1\n"},
        {closed, "Unable to establish an Internet Connection\n"},
    };
    // Every failure must exit with 1, print nothing to standard output, and write exactly the
    // expected text to standard error.
    for (const auto& c : cases) {
        const CliRun run = RunCli("--server " + Quoted(c.base));
        EXPECT_EQ(run.rc, 1) << c.base;
        EXPECT_EQ(run.out, "") << c.base;
        EXPECT_EQ(run.err, c.err) << c.base;
    }
}

} // namespace
} // namespace scorvia
