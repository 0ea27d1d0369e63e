// Ornament realizations named by "XML ..." words: lookup, safe names, and their inserted notes.

#include "reader_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

using namespace scorvia::testing;

// A realization document with a G clef, one flat and 8 divisions per quarter. It holds four notes
// of 1, 1, 2 and 4 divisions: two beamed 32nds, a 16th and a dotted eighth with an inverted
// mordent. Only the 16th lacks default-x. Its page width of 400, margins of 30 and 20, and top
// system distance of 50 are what the first test reads back into the insert record.
const std::string kRealization = R"(<score-partwise>
  <defaults><page-layout><page-width>400</page-width>
    <page-margins><left-margin>30</left-margin><right-margin>20</right-margin></page-margins></page-layout></defaults>
  <part id="P1"><measure number="1">
    <print><system-layout><top-system-distance>50</top-system-distance></system-layout></print>
    <attributes><divisions>8</divisions><key><fifths>-1</fifths></key><clef><sign>G</sign></clef></attributes>
    <note default-x="20"><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration><type>32nd</type>
      <stem default-y="10">up</stem><beam number="1">begin</beam></note>
    <note default-x="40"><pitch><step>C</step><alter>1</alter><octave>5</octave></pitch><duration>1</duration>
      <type>32nd</type><accidental>sharp</accidental><stem>up</stem><beam number="1">end</beam></note>
    <note><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration><type>16th</type></note>
    <note default-x="80"><pitch><step>D</step><octave>5</octave></pitch><duration>4</duration><type>eighth</type>
      <dot/><notations><ornaments><inverted-mordent/></ornaments></notations></note>
  </measure></part></score-partwise>)";

const std::string kScaling =
    "<defaults><scaling><millimeters>7.2319</millimeters><tenths>40</tenths></scaling></defaults>";

// Wraps text in a words direction; after is appended inside the direction, by default a staff 1
// element, so a caller can move the direction to another staff.
std::string Words(const std::string& text, const std::string& after = "<staff>1</staff>") {
    return "<direction><direction-type><words>" + text + "</words></direction-type>" + after + "</direction>";
}

/// A score whose measure 3 names the realization between a C4 and a trilled D5.
std::string OrnamentedScore(const std::string& words) {
    // Measure 3 holds, in order, a direction with sound dynamics 90, a C4 quarter, the words
    // direction and a D5 quarter with a trill mark at default-x 100; the dynamics of 90 are what
    // every inserted note is expected to carry.
    return ScoreXml(
        Measure(3, kDiv4 +
                       "<direction><direction-type><dynamics/></direction-type><sound dynamics=\"90\"/>"
                       "</direction>" +
                       Note("C4", 4, "<voice>1</voice><staff>1</staff>") + Words(words) +
                       Note("D5", 4,
                            "<voice>1</voice><staff>1</staff><notations><ornaments><trill-mark/>"
                            "</ornaments></notations>",
                            "default-x=\"100\"")),
        kScaling);
}

/// Records every address asked for and answers from a local folder.
class RecordingSource : public DocumentSource {
public:
    // The location is stored before the local fetch, so a test can tell an address that was never
    // requested from one that was requested and failed.
    FetchResult Fetch(const std::string& location) override {
        asked.push_back(location);
        return m_local.Fetch(location);
    }
    // Every location passed to Fetch, in call order.
    std::vector<std::string> asked;

private:
    LocalDocumentSource m_local;
};

// Reads through the settings' server base alone, with no recording source passed.
TEST(Realization, NotesAreInsertedAtTheDirection) {
    TempFolder folder;
    folder.Write("xml/trill.xml", kRealization);
    ReaderSettings settings;
    settings.ServerBase = folder.str();
    ReadResult r = ReadXml(OrnamentedScore("XML trill.xml"), settings);
    const ScoreTables& t = r.tables;

    // Six notes: the C4, the four realization notes and the trilled D5.
    ASSERT_EQ(t.NoteCount, 6);
    // The C4 spans 0 to 48, so a quarter is 48 ticks; with 8 divisions the realization's durations
    // 1, 1, 2 and 4 become 6, 6, 12 and 24 ticks, starting at 48 with the D5 and filling its
    // quarter: 48, 54, 60, 72.
    EXPECT_EQ(Starts(t), (std::vector<std::int32_t>{0, 48, 54, 60, 72, 48}));
    for (int i = 1; i <= 4; ++i) {
        const NoteRecord& n = t.Notes[i];
        EXPECT_TRUE(n.IsInserted) << i;
        EXPECT_EQ(n.MeasureNumber, 3) << i;
        EXPECT_EQ(n.Dynamics, 90) << i;
        EXPECT_EQ(n.TieStartX, 0) << i;
        EXPECT_EQ(n.TieStopX, 0) << i;
        EXPECT_EQ(n.Voice, 0) << i;
        EXPECT_FALSE(n.StemUp) << i;
    }
    EXPECT_EQ((std::vector<std::int32_t>{t.Notes[1].Duration, t.Notes[2].Duration, t.Notes[3].Duration,
                                         t.Notes[4].Duration}),
              (std::vector<std::int32_t>{6, 6, 12, 24}));
    // D5 and C#5 are MIDI 74 and 73, less 21 giving key indices 53 and 52.
    EXPECT_EQ(t.Notes[1].KeyIndex, 53);
    EXPECT_EQ(t.Notes[2].KeyIndex, 52);
    EXPECT_TRUE(t.Notes[4].HasInvertedMordent);
    EXPECT_FALSE(t.Notes[0].IsInserted);
    EXPECT_FALSE(t.Notes[5].IsInserted);
    // Positions follow start time; at 48 the first inserted note (index 1) comes before the D5
    // (index 5).
    EXPECT_EQ(t.PositionNote, (std::vector<std::int32_t>{0, 1, 5, 2, 3, 4}));

    ASSERT_EQ(t.Inserts.size(), 1u);
    const InsertRecord& rec = t.Inserts[0];
    EXPECT_EQ(rec.InsertKey, "XML trill.xml");
    EXPECT_EQ(rec.InsertNoteCount, 4);
    EXPECT_EQ(rec.ClefSign, "G");
    EXPECT_EQ(rec.KeyFifths, -1);
    // The realization's page width less both margins, plus 20: 400 - 30 - 20 + 20 = 370.
    EXPECT_EQ(rec.InsertWidth, 400 - 30 - 20 + 20);
    EXPECT_EQ(rec.InsertTopDistance, 50);
    EXPECT_EQ(rec.BoxLeft, 100); // the trilled note that follows places the sign box
    EXPECT_EQ(rec.BoxRight, 125);

    // The note without default-x was overwritten by the next one in the close-up list.
    ASSERT_EQ(rec.InsertNotes.size(), 3u);
    const NoteRecord& first = rec.InsertNotes[0];
    EXPECT_EQ(first.HeadX, 20);
    EXPECT_EQ(first.StaffStep, 8);
    EXPECT_EQ(first.HeadY, 39 - 40);
    EXPECT_EQ(first.HeadGlyph, "\u00CF");
    EXPECT_TRUE(first.StemUp);
    EXPECT_EQ(first.StemX, 31);
    EXPECT_EQ(first.StemY1, 90 - 40);
    EXPECT_EQ(first.StemY2, 39 - 10);
    EXPECT_TRUE(first.IsBeamed);
    EXPECT_EQ(first.BeamTypes[1], "begin");
    EXPECT_EQ(rec.InsertNotes[1].AccidentalGlyph, "#");
    EXPECT_EQ(rec.InsertNotes[1].BeamTypes[1], "end");
    const NoteRecord& dotted = rec.InsertNotes[2];
    EXPECT_EQ(dotted.HeadX, 80);
    EXPECT_EQ(dotted.DotX, 97);
    EXPECT_EQ(dotted.DotY, dotted.HeadY - 2);
    EXPECT_TRUE(dotted.HasInvertedMordent);
    // The backup list keeps its own record for the direction, with the same count of 4.
    EXPECT_EQ(t.InsertBackup.size(), 1u);
    EXPECT_EQ(t.InsertBackup[0].InsertNoteCount, 4);
}

// Each name below must be refused before any fetch: parent or current folder, a subfolder with
// either slash, a scheme, a drive, an empty name, percent escapes, a query and a fragment.
TEST(Realization, UnsafeNamesAreNeverFetched) {
    TempFolder folder;
    folder.Write("xml/ok.xml", kRealization);
    folder.Write("xml/sub/ok.xml", kRealization);
    std::string secret = folder.Write("secret.xml", kRealization);
    const char* rejected[] = {"XML ../secret.xml",
                              "XML ..",
                              "XML .",
                              "XML sub/ok.xml",
                              "XML sub\\ok.xml",
                              "XML http://example.org/ok.xml",
                              "XML C:ok.xml",
                              "XML ",
                              "XML",
                              "XML %2e%2e%2fsecret.xml",
                              "XML ok.xml?x=1",
                              "XML ok.xml#top"};
    for (const char* words : rejected) {
        // A fresh source for each case, so asked shows only this read's requests.
        RecordingSource source;
        ReaderSettings settings;
        settings.ServerBase = folder.str();
        ReadResult r = ReadXml(OrnamentedScore(words), settings, &source);
        EXPECT_TRUE(source.asked.empty()) << words;
        // Only the C4 and the D5 remain, yet the direction still gets a record holding zero
        // inserted notes.
        EXPECT_EQ(r.tables.NoteCount, 2) << words;
        EXPECT_EQ(r.tables.Inserts.size(), 1u) << words;
        EXPECT_EQ(r.tables.Inserts[0].InsertNoteCount, 0) << words;
    }
    // An absolute path after the prefix is refused as well.
    RecordingSource source;
    ReaderSettings settings;
    settings.ServerBase = folder.str();
    // secret is the full path returned by the folder's Write; put after the prefix it must not
    // reach the source.
    ReadXml(OrnamentedScore("XML " + secret), settings, &source);
    EXPECT_TRUE(source.asked.empty());
}

// The address joins the server base and xml/ with exactly one slash, whether or not the base ends
// in one, for web and file bases alike.
TEST(Realization, AddressIsTheServerBaseAboveXml) {
    struct Case {
        const char* base;
        const char* address;
    } cases[] = {{"https://example.org/scores/", "https://example.org/scores/xml/ok.xml"},
                 {"http://example.org", "http://example.org/xml/ok.xml"},
                 {"/srv/library", "/srv/library/xml/ok.xml"},
                 {"/srv/library/", "/srv/library/xml/ok.xml"}};
    for (const auto& c : cases) {
        RecordingSource source;
        ReaderSettings settings;
        settings.ServerBase = c.base;
        // The recording source answers from local disk, where none of these addresses exists.
        ReadResult r = ReadXml(OrnamentedScore("XML ok.xml"), settings, &source);
        EXPECT_EQ(source.asked, (std::vector<std::string>{c.address})) << c.base;
        // Nothing is there: the realization is silently left out.
        EXPECT_EQ(r.tables.NoteCount, 2) << c.base;
    }
}

// Four directions name three documents: one with no notes, the trill twice, and one absent from
// the folder.
TEST(Realization, EachDirectionGetsItsOwnRecord) {
    TempFolder folder;
    folder.Write("xml/trill.xml", kRealization);
    folder.Write("xml/empty.xml", "<score-partwise/>");
    RecordingSource source;
    ReaderSettings settings;
    settings.ServerBase = folder.str();
    std::string xml = ScoreXml(Measure(1, kDiv4 + Words("XML empty.xml") + Note("C4", 4, "<voice>1</voice>") +
                                              Words("XML trill.xml") + Note("D4", 4, "<voice>1</voice>") +
                                              Words("XML missing.xml") + Words("XML trill.xml") +
                                              Note("E4", 4, "<voice>1</voice>")));
    ReadResult r = ReadXml(xml, settings, &source);
    // The empty realization's record is free again and is reused by the first trill.
    ASSERT_EQ(r.tables.Inserts.size(), 2u);
    EXPECT_EQ(r.tables.Inserts[0].InsertKey, "XML trill.xml");
    EXPECT_EQ(r.tables.Inserts[1].InsertNoteCount, 4);
    // Three printed notes plus four inserted notes for each of the two trill directions.
    EXPECT_EQ(r.tables.NoteCount, 3 + 8);
    // Two quarters come before the last direction, so the voice's clock there is 2 × 48 = 96.
    EXPECT_EQ(r.tables.Notes[6].StartTime, 96); // the second trill starts at the voice's clock
    // Each document is fetched once per read.
    EXPECT_EQ(source.asked.size(), 3u);
}

// Voice 2 on staff 2 starts after a backup to the measure start; the direction sits between its
// two notes and is followed by a backup of 4.
TEST(Realization, PlacedAtTheVoiceOfTheNextNote) {
    TempFolder folder;
    folder.Write("xml/trill.xml", kRealization);
    ReaderSettings settings;
    settings.ServerBase = folder.str();
    std::string xml = ScoreXml(Measure(
        1, kDiv4 + Note("C5", 8, "<voice>1</voice>") + "<backup><duration>8</duration></backup>" +
               Note("C3", 4, "<voice>2</voice><staff>2</staff>") +
               Words("XML trill.xml", "<staff>2</staff>") + "<backup><duration>4</duration></backup>" +
               Note("E3", 4, "<voice>2</voice><staff>2</staff>")));
    ReadResult r = ReadXml(xml, settings);
    // Seven notes: C5, C3, E3 and the four realization notes.
    ASSERT_EQ(r.tables.NoteCount, 2 + 4 + 1);
    // The first inserted note starts at 48, the end of voice 2's C3 quarter, although the backup
    // of 4 after the direction returns the measure position to 0.
    EXPECT_EQ(r.tables.Notes[2].StartTime, 48);
    // Inserted notes take their hand from the direction's staff.
    for (std::int32_t p = 0; p < r.tables.NoteCount; ++p) {
        if (r.tables.Notes[r.tables.PositionNote[p]].IsInserted) {
            // The direction carries staff 2, so every inserted note is expected off the right
            // hand.
            EXPECT_FALSE(r.tables.RightHandPosition[p]);
        }
    }
}

} // namespace
} // namespace scorvia
