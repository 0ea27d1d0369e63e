// Whole-file text reading and writing, the trace log, and JSON string literals.

#include "model/json_text.h"
#include "model/text_file.h"

#include "reader_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace scorvia::testing;

// The cases show ReadTextFile reading the file as comma-separated fields and joining them. Commas
// and line breaks outside quotes vanish, blanks around an unquoted field go, and a quoted field is
// kept as written up to its closing quote.
TEST(TextFile, ReadJoinsFields) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"comma separates fields", "a,b", "ab"},
        {"quoted field keeps commas and line breaks", "\"x,\r\ny\"\r\n", "x,\r\ny"},
        {"several lines", "a\r\nb\nc\rd", "abcd"},
        {"blanks around an unquoted field", "  a  ,b", "ab"},
        {"text after a closing quote is dropped", "\"a\"zz,b", "ab"},
        {"unterminated quote runs to the end", "\"abc", "abc"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        // Every case writes the same file name. The ofstream in Write truncates, so no bytes from
        // an earlier case remain.
        std::string path = folder.Write("f.txt", c.bytes);
        // Seeded with "old" so that the empty file proves the text is replaced, not appended to.
        std::string text = "old";
        EXPECT_TRUE(ReadTextFile(path, text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(TextFile, WriteThenReadGivesTheTextBack) {
    TempFolder folder;
    std::string path = (folder.path() / "t.txt").string();
    // Texts with commas and line breaks come back unchanged, so whatever WriteTextFile writes must
    // survive the field rules of the test above.
    for (const std::string text : {"x\r\ny", "plain", "", "a, b, c", "line\r\n"}) {
        ASSERT_TRUE(WriteTextFile(path, text));
        std::string back;
        ASSERT_TRUE(ReadTextFile(path, back));
        EXPECT_EQ(back, text);
    }
}

TEST(TextFile, FailuresLeaveTheTextAndReturnFalse) {
    TempFolder folder;
    std::string text = "unchanged";
    EXPECT_FALSE(ReadTextFile((folder.path() / "missing.txt").string(), text));
    EXPECT_EQ(text, "unchanged");
    // WriteTextFile does not create missing folders; the write fails instead.
    EXPECT_FALSE(WriteTextFile((folder.path() / "no" / "such" / "folder.txt").string(), "x"));
}

// Trace appends the message plus CRLF to music.log in the given folder; with the flag false it
// writes nothing.
TEST(Trace, AppendsToTheLogOnlyWhenEnabled) {
    TempFolder folder;
    Trace("A", true, folder.str());
    Trace("hidden", false, folder.str());
    Trace("B", true, folder.str());
    std::string log;
    ASSERT_TRUE(ReadTextFile((folder.path() / "music.log").string(), log));
    EXPECT_EQ(log, "A\r\nB\r\n");
    // A log that cannot be written is skipped silently.
    Trace("C", true, (folder.path() / "missing").string());
}

// With TraceEnabled, the reader writes exactly one line before SortNotesEX and one after it, into
// the folder given as AppPath.
TEST(Trace, TheReaderLogsItsEntryAndExit) {
    TempFolder folder;
    ReaderSettings settings;
    settings.AppPath = folder.str();
    settings.TraceEnabled = true;
    ReadXml(ScoreXml(Measure(1, kDiv4 + Note("C4", 4))), settings);
    std::string log;
    ASSERT_TRUE(ReadTextFile((folder.path() / "music.log").string(), log));
    EXPECT_EQ(log, "Enter SortNotesEX\r\nExit SortNotesEX\r\n");

    // A second, fresh folder, so the log left by the first half cannot satisfy the check.
    TempFolder quiet;
    settings.AppPath = quiet.str();
    settings.TraceEnabled = false;
    ReadXml(ScoreXml(Measure(1, kDiv4 + Note("C4", 4))), settings);
    EXPECT_FALSE(std::filesystem::exists(quiet.path() / "music.log"));
}

} // namespace
} // namespace scorvia

TEST(JsonText, QuotesEscapesAndControlCharacters) {
    struct Case {
        std::string text;
        std::string json;
    };
    for (const Case& c : {Case{"", "\"\""}, Case{"up", "\"up\""}, Case{"a\"b\\c", "\"a\\\"b\\\\c\""},
                          Case{"tab\there\n", "\"tab\\u0009here\\u000a\""}, Case{"\x7f", "\"\\u007f\""},
                          Case{"caf\xc3\xa9", "\"caf\xc3\xa9\""}}) {
        EXPECT_EQ(scorvia::JsonString(c.text), c.json) << c.text;
    }
}
