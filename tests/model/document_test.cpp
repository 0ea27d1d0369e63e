// Loading documents: missing and malformed files, encodings, and compressed MusicXML.

#include "reader_fixture.h"
#include "temp_folder.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace scorvia {
namespace {

using namespace scorvia::testing;

// A one-part score with divisions 4 and two pitched notes of duration 4. The credit text holds one
// byte above 0x7F, so as written it is Latin-1, and it is valid UTF-8 only after Latin1ToUtf8.
const std::string kBody =
    "<score-partwise><credit><credit-words>CAF\xC9</credit-words></credit><part id=\"P1\">"
    "<measure number=\"1\"><attributes><divisions>4</divisions></attributes>"
    "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>"
    "<note><pitch><step>D</step><octave>4</octave></pitch><duration>4</duration></note>"
    "</measure></part></score-partwise>";

/// Latin-1 text as UTF-16 code units, little or big endian.
std::string Utf16(const std::string& latin1, bool littleEndian, bool bom) {
    // Each input byte becomes one 16-bit unit with a zero high byte. That is right only for
    // Latin-1 input, whose values are the first 256 code points.
    std::string out;
    if (bom) {
        out += littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    }
    for (char c : latin1) {
        // hi is the zero half of each code unit; littleEndian decides whether it goes after or
        // before the character byte.
        char hi = 0;
        out += littleEndian ? std::string{c, hi} : std::string{hi, c};
    }
    return out;
}

// Bytes below 0x80 are copied unchanged; each higher byte becomes two bytes. For example, 0xE9
// gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    for (char ch : latin1) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Follows the fixed path score-partwise/credit/credit-words from the document root, so it works
// only for scores that are not nested.
std::string CreditText(const LoadedDocument& doc) {
    return doc.document->child("score-partwise").child("credit").child("credit-words").child_value();
}

// Runs the reader with fresh tables and default settings and returns only how many notes it
// recorded.
std::int32_t NoteCount(const LoadedDocument& doc) {
    ScoreTables tables;
    PracticeRange range;
    LocalDocumentSource source;
    SortNotesEX(*doc.document, tables, range, {}, source);
    return tables.NoteCount;
}

// Each case either loads, with the credit text in UTF-8 and both notes read, or fails with the
// expected code and a non-empty reason.
TEST(Document, EncodingsGiveTheRightTextOrAClearError) {
    const std::string decl8859 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // Going by these expectations: valid UTF-8 or UTF-16 bytes load whatever the declaration says,
    // and a declared ISO-8859-1 or windows-1252 text is converted to UTF-8. A high Latin-1 byte
    // under a UTF-8 or UTF-16 declaration, or with no declaration, is refused as BadEncoding, and
    // so is an unknown encoding name.
    struct Case {
        const char* name;
        std::string bytes;
        LoadErrorCode code;
        std::string credit; // UTF-8, for the cases that load
    } cases[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Latin1ToUtf8(kBody), LoadErrorCode::None,
         "CAF\xC3\x89"},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBF" + Latin1ToUtf8(kBody), LoadErrorCode::None,
         "CAF\xC3\x89"},
        {"UTF-16 LE with byte order mark",
         Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kBody, true, true), LoadErrorCode::None,
         "CAF\xC3\x89"},
        {"UTF-16 BE without byte order mark",
         Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kBody, false, false), LoadErrorCode::None,
         "CAF\xC3\x89"},
        {"UTF-16 declaring UTF-8", Utf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kBody, true, true),
         LoadErrorCode::None, "CAF\xC3\x89"},
        {"UTF-8 declaring UTF-16", "<?xml version='1.0' encoding='UTF-16'?>" + Latin1ToUtf8(kBody),
         LoadErrorCode::None, "CAF\xC3\x89"},
        {"ISO-8859-1 declared", decl8859 + kBody, LoadErrorCode::None, "CAF\xC3\x89"},
        {"UTF-8 declaring ISO-8859-1", decl8859 + Latin1ToUtf8(kBody), LoadErrorCode::None, "CAF\xC3\x89"},
        {"windows-1252 quotes",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + kBody.substr(0, 38) +
             "\x93"
             "x\x94" +
             kBody.substr(42),
         LoadErrorCode::None, "\xE2\x80\x9Cx\xE2\x80\x9D"},
        {"Latin-1 declaring UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kBody,
         LoadErrorCode::BadEncoding, ""},
        {"Latin-1 without declaration", kBody, LoadErrorCode::BadEncoding, ""},
        {"Latin-1 declaring UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kBody,
         LoadErrorCode::BadEncoding, ""},
        {"unsupported encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + kBody,
         LoadErrorCode::BadEncoding, ""},
    };
    for (const auto& c : cases) {
        // The windows-1252 case replaces the four credit bytes at offsets 38 to 41 of kBody with
        // three single-byte characters and expects each back as a three-byte UTF-8 sequence.
        LoadedDocument doc = ParseMusicXml(c.bytes, true);
        EXPECT_EQ(doc.error.code, c.code) << c.name << ": " << doc.error.reason;
        // The extra doc test keeps CreditText from dereferencing a document that failed against
        // expectation; the EXPECT above has already reported that failure.
        if (c.code == LoadErrorCode::None && doc) {
            EXPECT_EQ(CreditText(doc), c.credit) << c.name;
            EXPECT_EQ(NoteCount(doc), 2) << c.name;
        } else {
            EXPECT_FALSE(doc.error.reason.empty()) << c.name;
        }
    }
}

// Every location must fail, report the expected code, and put the given fragment somewhere in its
// reason text.
TEST(Document, BadDocumentsGiveACodeAndAReason) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string location;
        LoadErrorCode code;
        const char* reasonPart;
    } cases[] = {
        {"missing file", (folder.path() / "none.xml").string(), LoadErrorCode::NotFound, "none.xml"},
        {"empty address", "", LoadErrorCode::NotFound, ""},
        {"a folder", folder.str(), LoadErrorCode::ReadFailed, "not a regular file"},
        {"malformed", folder.Write("bad.xml", "<score-partwise><part></score-partwise>"),
         LoadErrorCode::ParseError, "Start-end tags mismatch at offset 24"},
        {"empty file", folder.Write("empty.xml", ""), LoadErrorCode::ParseError, "offset"},
        {"timewise", folder.Write("tw.xml", "<score-timewise><part/></score-timewise>"),
         LoadErrorCode::NotScorePartwise, "score-timewise"},
        {"other document", folder.Write("html.xml", "<html><body/></html>"), LoadErrorCode::NotScorePartwise,
         "html"},
        {"remote address", "https://example.org/xml/a.xml", LoadErrorCode::Unsupported, "example.org"},
        {"not an archive", folder.Write("x.mxl", std::string("PK\x03\x04garbage", 11)),
         LoadErrorCode::BadArchive, ""},
        {"an .mxl without a zip", folder.Write("plain.MXL", "<score-partwise><part>"),
         LoadErrorCode::BadArchive, "no zip signature"},
    };
    LocalDocumentSource source;
    for (const auto& c : cases) {
        LoadedDocument doc = LoadMusicXml(source, c.location, true);
        EXPECT_FALSE(doc) << c.name;
        EXPECT_EQ(doc.error.code, c.code) << c.name << ": " << doc.error.reason;
        // A substring match keeps the test from depending on the full wording of each reason.
        EXPECT_NE(doc.error.reason.find(c.reasonPart), std::string::npos)
            << c.name << ": " << doc.error.reason;
    }
}

// The score-partwise element is expected to be found even when it sits below other elements of a
// wrapper document.
TEST(Document, NestedScoreIsFoundAndDeepTreesAreHarmless) {
    LoadedDocument nested = ParseMusicXml(
        "<wrapper><other/><inner>" + kBody.substr(0, 0) + Latin1ToUtf8(kBody) + "</inner></wrapper>", true);
    ASSERT_TRUE(nested) << nested.error.reason;
    EXPECT_EQ(NoteCount(nested), 2);

    // 200,000 nested elements with no score inside. Parsing and the score search must return
    // normally, and the missing score then gives NotScorePartwise.
    std::string deep;
    for (int i = 0; i < 200000; ++i) {
        deep += "<a>";
    }
    for (int i = 0; i < 200000; ++i) {
        deep += "</a>";
    }
    LoadedDocument tree = ParseMusicXml(deep, true);
    EXPECT_EQ(tree.error.code, LoadErrorCode::NotScorePartwise);
}

/// Writes a zip archive with these entries and returns its bytes.
std::string Zip(const TempFolder& folder, const std::vector<std::pair<std::string, std::string>>& entries) {
    // One fixed path in the folder is reused for every archive; removing it first keeps
    // ZIP_TRUNCATE from meeting stale content.
    std::string path = (folder.path() / "archive.zip").string();
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        // With freep 0 libzip does not take ownership of the buffer. The strings in entries must
        // stay alive until zip_close, which is when libzip reads and writes them.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    // The archive exists on disk only after zip_close succeeds, so it is read back in binary mode
    // only after this point.
    EXPECT_EQ(zip_close(archive), 0);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Wraps the given rootfile elements in a container document, to be stored as
// META-INF/container.xml.
std::string Container(const std::string& rootfiles) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><container><rootfiles>" + rootfiles +
           "</rootfiles></container>";
}

// The score is reached only through the full-path of the container's first rootfile. No container,
// no rootfile, an empty path, a path missing from the archive or a malformed container all give
// NoRootfile, while a bad rootfile reports its own parse or root-element error.
TEST(Document, CompressedScoresAreReadThroughTheirContainer) {
    TempFolder folder;
    const std::string score = Latin1ToUtf8(kBody);
    const std::string root = "<rootfile full-path=\"music/score.xml\"/>";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        LoadErrorCode code;
    } cases[] = {
        {"rootfile",
         {{"META-INF/container.xml", Container(root)}, {"music/score.xml", score}},
         LoadErrorCode::None},
        {"first of two rootfiles",
         {{"META-INF/container.xml", Container(root + "<rootfile full-path=\"other.pdf\"/>")},
          {"music/score.xml", score}},
         LoadErrorCode::None},
        {"UTF-16 rootfile",
         {{"META-INF/container.xml", Container(root)},
          {"music/score.xml", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kBody, true, true)}},
         LoadErrorCode::None},
        {"no container", {{"music/score.xml", score}}, LoadErrorCode::NoRootfile},
        {"container without rootfile",
         {{"META-INF/container.xml", Container("")}, {"music/score.xml", score}},
         LoadErrorCode::NoRootfile},
        {"rootfile without path",
         {{"META-INF/container.xml", Container("<rootfile full-path=\"\"/>")}, {"music/score.xml", score}},
         LoadErrorCode::NoRootfile},
        {"rootfile missing from the archive",
         {{"META-INF/container.xml", Container(root)}},
         LoadErrorCode::NoRootfile},
        {"malformed container",
         {{"META-INF/container.xml", "<container><rootfiles>"}, {"music/score.xml", score}},
         LoadErrorCode::NoRootfile},
        {"rootfile is not a score",
         {{"META-INF/container.xml", Container(root)}, {"music/score.xml", "<score-timewise/>"}},
         LoadErrorCode::NotScorePartwise},
        {"rootfile is malformed",
         {{"META-INF/container.xml", Container(root)}, {"music/score.xml", "<a><b></a>"}},
         LoadErrorCode::ParseError},
    };
    for (const auto& c : cases) {
        LoadedDocument doc = ParseMusicXml(Zip(folder, c.entries), true);
        EXPECT_EQ(doc.error.code, c.code) << c.name << ": " << doc.error.reason;
        if (c.code == LoadErrorCode::None && doc) {
            EXPECT_EQ(NoteCount(doc), 2) << c.name;
        }
    }
}

TEST(Document, OversizedCompressedEntryIsRefused) {
    TempFolder folder;
    // Compresses to a few kilobytes, unpacks beyond the limit.
    std::string huge(kMaxDocumentBytes + 1, ' ');
    // The spaces compress well, so a small archive holds an entry one byte over kMaxDocumentBytes.
    std::string archive = Zip(
        folder, {{"META-INF/container.xml", Container("<rootfile full-path=\"s.xml\"/>")}, {"s.xml", huge}});
    // Frees the large buffer before parsing, since the archive bytes are all that is needed from
    // here on.
    huge.clear();
    huge.shrink_to_fit();
    // Keeping the archive under 1 MiB shows that the refusal comes from the unpacked size, not
    // from the size of the input.
    ASSERT_LT(archive.size(), std::size_t{1} << 20);
    LoadedDocument doc = ParseMusicXml(archive, true);
    EXPECT_EQ(doc.error.code, LoadErrorCode::TooLarge) << doc.error.reason;
}

// Randomly damaged archive, UTF-16 and UTF-8 inputs must never crash. Each one must either load
// cleanly or fail with a reason.
TEST(Document, DamagedBytesGiveAnErrorOrADocument) {
    TempFolder folder;
    const std::string score = Latin1ToUtf8(kBody);
    const std::string archive = Zip(
        folder, {{"META-INF/container.xml", Container("<rootfile full-path=\"s.xml\"/>")}, {"s.xml", score}});
    const std::string utf16 = Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kBody, true, true);
    // A fixed seed makes every run damage the bytes the same way, so a failing round can be
    // reproduced.
    std::mt19937 rng(7);
    for (const std::string* original : {&archive, &utf16, &score}) {
        for (int round = 0; round < 400; ++round) {
            std::string bytes = *original;
            // One to four edits per round; the loop stops early if an edit has emptied the string,
            // so rng() % size never divides by zero.
            for (int k = 1 + static_cast<int>(rng() % 4); k > 0 && !bytes.empty(); --k) {
                std::size_t at = rng() % bytes.size();
                // The three damage kinds are: overwrite one byte, erase 1 to 8 bytes (erase clamps
                // at the end), or cut everything after at.
                switch (rng() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(rng());
                    break;
                case 1:
                    bytes.erase(at, 1 + rng() % 8);
                    break;
                default:
                    bytes.resize(at + 1);
                    break;
                }
            }
            LoadedDocument doc = ParseMusicXml(bytes, true);
            // A loaded document must report no error code; a failed one must still explain itself.
            EXPECT_TRUE(doc ? doc.error.code == LoadErrorCode::None : !doc.error.reason.empty());
        }
    }
}

TEST(Document, SafeNamesAndRemoteAddresses) {
    EXPECT_TRUE(IsSafeDocumentName("trill 1.xml"));
    EXPECT_TRUE(IsSafeDocumentName("Mordent-\xC3\xA9.xml"));
    EXPECT_TRUE(IsSafeDocumentName("...xml"));
    // Each of these must be refused: empty names, dot names, path separators of either kind, a
    // drive colon, query or fragment marks, a percent escape and a control character.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "a?b", "a#b", "%2e", "a\tb"}) {
        EXPECT_FALSE(IsSafeDocumentName(bad)) << bad;
    }
    // The scheme check ignores case.
    EXPECT_TRUE(IsRemoteAddress("HTTPS://example.org/x"));
    EXPECT_TRUE(IsRemoteAddress("http://x"));
    // Only a leading http or https scheme makes an address remote; a scheme later in a path or any
    // other scheme does not.
    EXPECT_FALSE(IsRemoteAddress("/tmp/http://x"));
    EXPECT_FALSE(IsRemoteAddress("ftp://x"));
}

} // namespace
} // namespace scorvia
