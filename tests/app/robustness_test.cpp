// Hostile inputs: scores, archives, MIDI and event files built to break the program. Each must give
// a clear error or a sane result; the large ones are generated here rather than stored.

#include "app/engrave_score.h"
#include "app/judge_runner.h"
#include "app/playback_control.h"
#include "app/score_loader.h"
#include "engrave/recording_canvas.h"
#include "model/score_document.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scorvia {
namespace {

/// Answers every ornament realization with one document; records what was asked.
struct OneRealization : DocumentSource {
    // Every fetch returns the same bytes. Empty bytes make every fetch NotFound.
    std::string bytes;
    int fetches = 0;
    FetchResult Fetch(const std::string&) override {
        ++fetches;
        FetchResult r;
        r.status = bytes.empty() ? FetchStatus::NotFound : FetchStatus::Ok;
        r.bytes = bytes;
        return r;
    }
};

// Wraps the given attributes and measure content in a one-part, one-measure score.
std::string ScoreXml(const std::string& attributes, const std::string& measures) {
    return "<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><part-list><score-part id=\"P1\">"
           "<part-name>P</part-name></score-part></part-list><part id=\"P1\"><measure number=\"1\">"
           "<attributes>" +
           attributes + "</attributes>" + measures + "</measure></part></score-partwise>";
}

// The extra elements go before the pitch. Every note is voice 1 with type quarter, whatever its
// duration.
std::string Note(const std::string& step, int octave, const std::string& duration,
                 const std::string& extra = "") {
    return "<note>" + extra + "<pitch><step>" + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>" + duration +
           "</duration><voice>1</voice><type>quarter</type></note>";
}

// Reserving up front means building texts of a hundred thousand copies needs only one allocation.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Sums the display commands across all system bands. This total is what ExpectSane bounds.
std::int64_t CommandTotal(const ScoreView& view) {
    std::int64_t total = 0;
    for (const SystemBand& band : view.Bands) {
        total += static_cast<std::int64_t>(band.commands.size());
    }
    return total;
}

/// A score loaded as the window loads it: reader, layout pass, engraving and replay.
struct Loaded {
    Form1 form;
    RecordingCanvas canvas;
    LoadError error;
};

// Follows the window's load order: parse, read the score against the source, attach the recording
// canvas, then engrave. A parse failure stops the load early and leaves only the error set.
void Load(Loaded& out, const std::string& bytes, DocumentSource& source) {
    LoadedDocument loaded = ParseMusicXml(bytes, true);
    out.error = loaded.error;
    if (!loaded) {
        return;
    }
    out.form.score.Document = loaded.document;
    out.form.ScoreLoaded = true;
    // A host under the reserved .invalid domain, which never resolves.
    out.form.ServerBase = "http://server.invalid";
    ReadLoadedScore(out.form, source, nullptr);
    out.form.view.Picture1 = &out.canvas;
    EngraveScore(out.form, true);
}

/// What every loaded score must give, however hostile: notes with sane keys and times, and a
/// display list whose size follows the score's size rather than its numbers.
void ExpectSane(const Loaded& l, std::int64_t maxCommands) {
    // Every note must have a non-negative length and start, and a key index between -60 and 160.
    for (const NoteRecord& n : l.form.score.Notes) {
        EXPECT_GE(n.Duration, 0);
        EXPECT_GE(n.StartTime, 0);
        EXPECT_GE(n.KeyIndex, -60);
        EXPECT_LE(n.KeyIndex, 160);
    }
    EXPECT_LE(CommandTotal(l.form.view), maxCommands);
}

/// A score at every layout maximum the loader lets through, both signs: 64 staves at the largest
/// staff and system distances, the widest page and margins, measures and places at their limits,
/// curves, beams and brackets that cross systems, and systems stacked until the engraving stops.
std::string LayoutAtTheLimits(const std::string& scaling, bool breaks) {
    // Every number here is 20000 or -20000. Odd measures take the positive sign and even measures
    // the negative one.
    const std::string m = "20000", minus = "-20000";
    std::string measures;
    for (int i = 1; i <= 600; ++i) {
        const std::string sign = i % 2 ? m : minus;
        std::string measure = "<measure number=\"" + std::to_string(i) + "\" width=\"" + m + "\">";
        // With breaks, every measure starts a new system with extreme margins and distances.
        // Without them, only measure 1 does.
        if (breaks || i == 1) {
            measure += "<print new-system=\"yes\"><system-layout><system-margins><left-margin>" + sign +
                       "</left-margin><right-margin>" + sign +
                       "</right-margin></system-margins>"
                       "<system-distance>" +
                       m + "</system-distance><top-system-distance>" + m +
                       "</top-system-distance></system-layout><staff-layout number=\"64\"><staff-distance>" +
                       m + "</staff-distance></staff-layout></print>";
        }
        // Only measure 1 has attributes: seven flats, 4/4 time, 64 staves, and an F clef on staff
        // 64.
        if (i == 1) {
            measure +=
                "<attributes><divisions>1</divisions><key><fifths>-7</fifths></key><time><beats>4</beats>"
                "<beat-type>4</beat-type></time><staves>64</staves><clef number=\"64\"><sign>F</sign>"
                "<line>4</line></clef></attributes>";
        }
        // Every measure has an octave shift of 15 that starts downward in two of every three
        // measures and stops in every third. The direction also carries 400-point words and a
        // sound tempo of 1000.
        measure += "<direction placement=\"above\"><direction-type><octave-shift type=\"" +
                   std::string(i % 3 ? "down" : "stop") + "\" size=\"15\" default-y=\"" + sign +
                   "\"/></direction-type><direction-type><words default-x=\"" + sign + "\" default-y=\"" +
                   sign +
                   "\" font-size=\"400\">ff</words></direction-type><staff>64</staff><sound tempo=\"1000\"/>"
                   "</direction>";
        // Odd notes are B double-flat in octave 9 on staff 64 with stems up. Even notes are in
        // octave 0 on staff 1 with stems down. Every note both ends and starts a tie, and beams,
        // slurs and tuplets start on even notes.
        for (int n = 0; n < 4; ++n) {
            const std::string x = n % 2 ? m : minus;
            measure +=
                "<note default-x=\"" + x + "\" default-y=\"" + sign + "\" relative-x=\"" + sign +
                "\"><pitch><step>B</step><alter>-3</alter><octave>" + (n % 2 ? "9" : "0") +
                "</octave></pitch><duration>1</duration><tie type=\"stop\"/><tie type=\"start\"/><voice>1"
                "</voice><type>eighth</type><accidental>flat-flat</accidental><stem default-y=\"" +
                x + "\">" + (n % 2 ? "up" : "down") + "</stem><staff>" + std::to_string(n % 2 ? 64 : 1) +
                "</staff><beam number=\"1\">" + (n % 2 ? "end" : "begin") +
                "</beam><notations><tied type=\"stop\"/><tied type=\"start\"/><slur type=\"" +
                (n % 2 ? "stop" : "start") + "\" default-x=\"" + x + "\" default-y=\"" + sign +
                "\" bezier-x=\"" + sign + "\" bezier-y=\"" + x + "\"/><tuplet type=\"start\" default-y=\"" +
                x + "\"/><ornaments><trill-mark default-y=\"" + x +
                "\"/></ornaments><articulations><accent default-y=\"" + sign +
                "\"/></articulations></notations></note>";
        }
        // Every measure ends with a backward repeat.
        measure +=
            "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/>"
            "</barline></measure>";
        measures += measure;
    }
    // The defaults use negative page and system margins and distances of 20000. A right-justified
    // credit in 400-point type sits at a negative y.
    return "<score-partwise version=\"4.0\"><defaults>" + scaling + "<page-layout><page-height>" + m +
           "</page-height><page-width>" + m + "</page-width><page-margins><left-margin>" + minus +
           "</left-margin><right-margin>" + minus + "</right-margin><top-margin>" + m +
           "</top-margin>"
           "<bottom-margin>" +
           m +
           "</bottom-margin></page-margins></page-layout><system-layout><system-margins>"
           "<left-margin>" +
           minus + "</left-margin><right-margin>" + minus +
           "</right-margin></system-margins>"
           "<system-distance>" +
           m + "</system-distance><top-system-distance>" + m +
           "</top-system-distance>"
           "</system-layout><staff-layout><staff-distance>" +
           m +
           "</staff-distance></staff-layout></defaults>"
           "<credit page=\"1\"><credit-words default-x=\"" +
           m + "\" default-y=\"" + minus +
           "\" font-size=\"400\" justify=\"right\" valign=\"bottom\">Title</credit-words></credit>"
           "<part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">" +
           measures + "</part></score-partwise>";
}

// One hostile score. Check may be null, in which case only the load and ExpectSane are tested.
struct ScoreCase {
    const char* name;
    std::string xml;
    std::function<void(const Loaded&)> check;
    /// Commands a note may draw: a few, or a few dozen with every sign and ledger lines to octave 9.
    std::int64_t commandsPerNote = 8;
};

// Each hostile score must load without error, keep its notes sane, keep its display list within a
// bound set by the note count, and pass its own check when it has one.
TEST(Robustness, HostileNumbersInScoresGiveSaneResults) {
    const std::string plain = "<divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                              "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>";
    // Four quarter-note Cs of one division each. With divisions 1, each reads as 48 units.
    const std::string four = Repeat(Note("C", 4, "1"), 4);
    // A tempo of 0 or 10^9 is no tempo: the score plays, and the metronome clicks, at the tempo box's.
    const auto tempo = [&](const std::string& value) {
        return ScoreXml(plain,
                        "<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>" +
                            value + "</per-minute></metronome></direction-type><sound tempo=\"" + value +
                            "\"/></direction>" + four);
    };
    // At the default tempo of 120 a half beat is 250 ms, so the four note-ons fall a quarter note,
    // 500 ms, apart.
    const auto playsAtTheBoxTempo = [](const Loaded& l) {
        EXPECT_EQ(l.form.engraving.ScoreTempo, 0);
        const double boxTempo = TempoOfForm(l.form);
        EXPECT_EQ(boxTempo, 120);
        EXPECT_EQ(TickClock::HalfBeatMs(boxTempo), 250);
        std::vector<std::int32_t> noteOns;
        for (const PlaybackMessage& m : BuildQueueForForm(l.form, boxTempo).messages) {
            // The top four bits of a MIDI status byte are 0x9 for a note-on, whatever the channel.
            if ((m.status & 0xF0) == 0x90) {
                noteOns.push_back(m.timeMs);
            }
        }
        EXPECT_EQ(noteOns, (std::vector<std::int32_t>{0, 500, 1000, 1500}));
    };
    // Builds a check that the first note read has the given length.
    const auto firstDuration = [](std::int32_t want) {
        return [want](const Loaded& l) {
            ASSERT_FALSE(l.form.score.Notes.empty());
            EXPECT_EQ(l.form.score.Notes.front().Duration, want);
        };
    };
    const std::vector<ScoreCase> cases = {
        // Divisions that cannot be used are ignored: the part keeps one division a quarter.
        {"divisions 0", ScoreXml("<divisions>0</divisions>", four), firstDuration(48)},
        {"divisions negative", ScoreXml("<divisions>-4</divisions>", four), firstDuration(48)},
        {"divisions 1e9", ScoreXml("<divisions>1000000000</divisions>", four), firstDuration(48)},
        {"duration negative", ScoreXml(plain, Note("C", 4, "-5") + four), firstDuration(0)},
        {"duration 1e9 is read as none", ScoreXml(plain, Note("C", 4, "1000000000") + four),
         firstDuration(0)},
        {"backup and forward 1e9",
         ScoreXml(plain, Note("C", 4, "1") + "<backup><duration>1000000000</duration></backup>" +
                             "<forward><duration>1000000000</duration></forward>" + four),
         nullptr},
        // Read as the nearest octave the program takes.
        {"octave 1000",
         ScoreXml(plain,
                  Note("C", 1000, "1") + Note("C", 9, "1") + Note("C", -1000, "1") + Note("C", 0, "1")),
         [](const Loaded& l) {
             ASSERT_EQ(l.form.score.Notes.size(), 4u);
             EXPECT_EQ(l.form.score.Notes[0].KeyIndex, l.form.score.Notes[1].KeyIndex);
             EXPECT_EQ(l.form.score.Notes[2].KeyIndex, l.form.score.Notes[3].KeyIndex);
         }},
        {"alter 1e9",
         ScoreXml(plain, "<note><pitch><step>C</step><alter>1000000000</alter><octave>4</octave></pitch>"
                         "<duration>1</duration><type>quarter</type><accidental>sharp</accidental></note>"),
         [](const Loaded& l) { EXPECT_EQ(l.form.score.Notes.at(0).KeyIndex, 42); }},
        {"fifths 1e6 and cancel 2^31",
         ScoreXml(
             "<divisions>1</divisions><key><fifths>1000000</fifths></key><key><cancel>2147483648</cancel>"
             "<fifths>2</fifths></key><clef><sign>G</sign><line>2</line></clef>",
             four),
         nullptr},
        {"octave shift size 1e7",
         ScoreXml(
             plain,
             "<direction><direction-type><octave-shift type=\"down\" size=\"10000000\"/></direction-type>"
             "</direction>" +
                 four),
         nullptr},
        {"tuplet 0:0",
         ScoreXml(plain,
                  Repeat(Note("C", 4, "1", "") + "", 1) +
                      "<note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration>"
                      "<type>eighth</type><time-modification><actual-notes>0</actual-notes>"
                      "<normal-notes>0</normal-notes></time-modification><notations><tuplet type=\"start\"/>"
                      "</notations></note>"),
         nullptr},
        {"tempo 0 played", tempo("0"), playsAtTheBoxTempo},
        {"tempo 1e9 played", tempo("1000000000"), playsAtTheBoxTempo},
        // Numbers past an int where the layout pass reads them as whole numbers.
        {"clef, staff, staves, key, time and shift numbers of 1e300",
         ScoreXml("<divisions>1</divisions><staves>-1e300</staves><key><fifths>-1e300</fifths>"
                  "<cancel>1e300</cancel></key><time><beats>1e300</beats><beat-type>-1e300</beat-type></time>"
                  "<clef number=\"19999999999\"><sign>G</sign></clef>",
                  "<direction><direction-type><octave-shift type=\"down\" size=\"-1e300\"/></direction-type>"
                  "<staff>1e300</staff></direction>" +
                      four),
         nullptr},
        {"time 0/0 and 1e9/1e9",
         ScoreXml("<divisions>1</divisions><time><beats>0</beats><beat-type>0</beat-type></time>"
                  "<time><beats>1000000000</beats><beat-type>1000000000</beat-type></time>",
                  four),
         nullptr},
        {"layout numbers near 2^31",
         "<score-partwise "
         "version=\"4.0\"><defaults><scaling><millimeters>50</millimeters><tenths>40</tenths>"
         "</scaling><page-layout><page-height>2147483647</page-height><page-width>-2147483648</page-width>"
         "<page-margins><left-margin>2147483647</left-margin><right-margin>2147483647</right-margin>"
         "<top-margin>-2147483648</top-margin><bottom-margin>1e12</bottom-margin></page-margins></"
         "page-layout>"
         "<system-layout><system-distance>2147483647</system-distance><top-system-distance>2147483647"
         "</top-system-distance></system-layout><staff-layout><staff-distance>2147483647</staff-distance>"
         "</staff-layout></defaults><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">" +
             Repeat("<measure number=\"1\" width=\"2147483647\"><print new-system=\"yes\"><system-layout>"
                    "<system-margins><left-margin>2147483647</left-margin></system-margins></system-layout>"
                    "</print><attributes><divisions>1</divisions><staves>2</staves></attributes>"
                    "<note default-x=\"2147483647\" default-y=\"-2147483648\"><pitch><step>C</step>"
                    "<octave>4</octave></pitch><duration>4</duration><type>whole</type>"
                    "<stem default-y=\"2147483647\">up</stem></note></measure>",
                    2000) +
             "</part></score-partwise>",
         nullptr},
        {"64 staves at every layout limit, a system each measure",
         LayoutAtTheLimits("<scaling><millimeters>50</millimeters><tenths>40</tenths></scaling>", true),
         nullptr, 40},
        {"64 staves at every layout limit, one system",
         LayoutAtTheLimits("<scaling><millimeters>0.001</millimeters><tenths>10000</tenths></scaling>",
                           false),
         nullptr, 40},
        {"100,000 notes in one chord",
         ScoreXml(plain,
                  Note("C", 4, "1") + Repeat("<note><chord/><pitch><step>E</step><octave>4</octave></pitch>"
                                             "<duration>1</duration><type>quarter</type></note>",
                                             99999)),
         [](const Loaded& l) { EXPECT_EQ(l.form.score.NoteCount, 100000); }},
        // The layout pass gives the measure a width that follows its notes, far past any page.
        {"100,000 notes in one measure", ScoreXml(plain, Repeat(Note("C", 4, "1"), 100000)),
         [](const Loaded& l) { EXPECT_EQ(l.form.score.NoteCount, 100000); }},
        {"10,000 staves",
         ScoreXml("<divisions>1</divisions><staves>10000</staves>",
                  Note("C", 4, "1", "") + "<note><pitch><step>C</step><octave>4</octave></pitch>"
                                          "<duration>1</duration><staff>9999</staff></note>"),
         nullptr},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh form and a source that answers NotFound, so no ornament
        // realization is inserted.
        Loaded l;
        OneRealization none;
        Load(l, c.xml, none);
        ASSERT_EQ(l.error.code, LoadErrorCode::None) << l.error.reason;
        // A few thousand commands for a few notes; the chord of 100,000 draws each once.
        ExpectSane(l, 20000 + c.commandsPerNote * static_cast<std::int64_t>(l.form.score.Notes.size()));
        if (c.check) {
            c.check(l);
        }
    }
}

TEST(Robustness, RealizationsNamedManyTimesKeepTheNoteNumbering) {
    OneRealization source;
    // The realization has three D5 notes, each one division long at four divisions a quarter.
    source.bytes = ScoreXml("<divisions>4</divisions>", Repeat(Note("D", 5, "1"), 3));
    const std::string reference =
        "<direction><direction-type><words>XML turn.xml</words></direction-type></direction>";
    // 25,000 references to one realization, each before a score note of its own measure.
    std::string measures;
    // Each measure holds one reference followed by one quarter-note C. Only measure 1 sets 1/4
    // time and one division.
    constexpr int kReferences = 25000;
    for (int m = 1; m <= kReferences; ++m) {
        measures +=
            "<measure number=\"" + std::to_string(m) + "\">" +
            (m == 1 ? "<attributes><divisions>1</divisions><time><beats>1</beats><beat-type>4</beat-type>"
                      "</time></attributes>"
                    : "") +
            reference + Note("C", 4, "1") + "</measure>";
    }
    const std::string xml = "<score-partwise version=\"4.0\"><part-list><score-part id=\"P1\"/></part-list>"
                            "<part id=\"P1\">" +
                            measures + "</part></score-partwise>";
    Loaded l;
    Load(l, xml, source);
    ASSERT_EQ(l.error.code, LoadErrorCode::None) << l.error.reason;
    EXPECT_EQ(source.fetches, 1); // fetched once, read at every reference
    // Each reference adds its realization's three notes before its score note, giving 4 notes per
    // measure and 100,000 in all.
    ASSERT_EQ(l.form.score.NoteCount, kReferences * 4);
    // Every score note keeps its own measure and length after the engraving's pass; the inserted
    // notes before it are its ornament's.
    std::int32_t scoreNotes = 0;
    for (std::int32_t i = 0; i < l.form.score.NoteCount; ++i) {
        const NoteRecord& n = l.form.score.Notes[static_cast<std::size_t>(i)];
        // Inserted notes are skipped, so the count runs over score notes only. The nth score note
        // must lie in measure n and stay one quarter (48) long.
        if (n.IsInserted) {
            continue;
        }
        ++scoreNotes;
        ASSERT_EQ(n.MeasureNumber, scoreNotes) << i;
        ASSERT_EQ(n.Duration, 48) << i;
    }
    EXPECT_EQ(scoreNotes, kReferences);
    // The engraving pass counts every note, inserted ones included.
    EXPECT_EQ(l.form.engraving.NotesCounted, l.form.score.NoteCount);
    // A "realization" as long as a score is not an ornament: fetched once, read nowhere.
    OneRealization longOne;
    // The realization has 300 notes. It is fetched once but inserted nowhere, so only the 25,000
    // score notes remain.
    longOne.bytes = ScoreXml("<divisions>1</divisions>", Repeat(Note("D", 5, "1"), 300));
    Loaded withLong;
    Load(withLong, xml, longOne);
    EXPECT_EQ(longOne.fetches, 1);
    EXPECT_EQ(withLong.form.score.NoteCount, kReferences);
}

TEST(Robustness, HostileDocumentsAreRefusedOrReadSafely) {
    // Entities: pugixml expands none of a DTD's, so neither a billion laughs nor a file is read.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY a \"lollollollol\">";
    // Entities b through k each repeat the one before ten times. Entity a is 12 characters, so k
    // would expand to 12 × 10^10 characters.
    for (char c = 'b'; c <= 'k'; ++c) {
        laughs +=
            std::string("<!ENTITY ") + c + " \"" + Repeat(std::string("&") + char(c - 1) + ";", 10) + "\">";
    }
    laughs += "]><score-partwise><part-list/><part id=\"P1\"><measure><direction><direction-type><words>&k;"
              "</words></direction-type></direction></measure></part></score-partwise>";
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
        "<score-partwise><part-list/><part id=\"P1\"><measure><direction><direction-type><words>&secret;"
        "</words></direction-type></direction></measure></part></score-partwise>";
    // Each document either fails with a parse error or parses with short words that carry no file
    // contents.
    for (const std::string& xml : {laughs, external}) {
        LoadedDocument loaded = ParseMusicXml(xml, true);
        if (loaded) {
            const std::string words = loaded.document->select_node("//words").node().child_value();
            EXPECT_LT(words.size(), 100u);
            EXPECT_EQ(words.find("root:"), std::string::npos);
        } else {
            EXPECT_EQ(loaded.error.code, LoadErrorCode::ParseError);
        }
    }

    // UTF-16 that does not decode: an odd byte count, and surrogates without partners.
    const auto utf16 = [](const std::u16string& text, bool big) {
        // Adds a byte-order mark (FE FF for big-endian, FF FE for little-endian), then writes each
        // UTF-16 unit as two bytes in that order.
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : text) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += big ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const std::u16string score = u"<score-partwise><part-list/></score-partwise>";
    // A plain score in little-endian order and a surrogate pair in big-endian order both decode.
    ASSERT_TRUE(ParseMusicXml(utf16(score, false), true));
    ASSERT_TRUE(ParseMusicXml(utf16(u"<score-partwise><!-- \U0001D11E --></score-partwise>", true), true));
    struct Bad {
        std::string bytes;
        const char* reason;
    };
    std::u16string lonelyHigh = score, lonelyLow = score;
    // Inserting at unit 16, right after the opening tag, puts the lone surrogate at byte 2 + 16 ×
    // 2 = 34, the offset the error must name.
    lonelyHigh.insert(16, 1, char16_t{0xD834});
    lonelyLow.insert(16, 1, char16_t{0xDD1E});
    // A stray trailing byte gives an odd byte count, which the decoder reports as not a whole
    // number of units. Lone high and low surrogates are each refused with their offset.
    for (const Bad& bad : {Bad{utf16(score, false) + "<", "whole number"},
                           Bad{utf16(lonelyHigh, true), "unpaired high surrogate at offset 34"},
                           Bad{utf16(lonelyLow, false), "unpaired low surrogate at offset 34"}}) {
        LoadedDocument loaded = ParseMusicXml(bad.bytes, true);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error.code, LoadErrorCode::BadEncoding);
        EXPECT_NE(loaded.error.reason.find(bad.reason), std::string::npos) << loaded.error.reason;
    }
}

/// A zip archive holding container.xml and score.xml, whose score inflates to `inflated` bytes of
/// spaces; the local and central headers claim `declared` bytes. Built in pieces, so the test never
/// holds the inflated text.
std::string Bomb(std::uint64_t inflated, std::uint32_t declared) {
    // Out collects the local entries and their data, and central collects the matching central
    // directory records.
    std::string out, central;
    // ZIP fields are little-endian: u16 writes the low byte first, and u32 writes two u16 halves,
    // low half first.
    auto u16 = [](std::string& s, std::uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    std::uint16_t entries = 0;
    // Deflates head followed by padding spaces in 64 KiB chunks, updating the CRC as it goes. It
    // then appends a local header and a matching central record.
    auto add = [&](const std::string& name, const std::string& head, std::uint64_t padding) {
        z_stream z{};
        // Negative window bits select raw deflate with no zlib wrapper, which is the form ZIP
        // entries hold.
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::string data;
        std::vector<unsigned char> chunk(1 << 16, ' ');
        std::vector<unsigned char> buffer(1 << 16);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
        // Deflate runs until it leaves room in the output buffer, so all input is taken and, on
        // finish, all output is flushed.
        auto pump = [&](const unsigned char* in, std::size_t n, int flush) {
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = static_cast<uInt>(n);
            do {
                z.next_out = buffer.data();
                z.avail_out = static_cast<uInt>(buffer.size());
                deflate(&z, flush);
                data.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
            } while (z.avail_out == 0);
        };
        pump(reinterpret_cast<const unsigned char*>(head.data()), head.size(), Z_NO_FLUSH);
        for (std::uint64_t left = padding; left > 0;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            crc = crc32(crc, chunk.data(), static_cast<uInt>(n));
            pump(chunk.data(), n, Z_NO_FLUSH);
            left -= n;
        }
        pump(nullptr, 0, Z_FINISH);
        deflateEnd(&z);
        // Only score.xml claims the declared size. Every other entry claims the true length of its
        // head.
        const auto size = name == "score.xml" ? declared : static_cast<std::uint32_t>(head.size());
        const auto offset = static_cast<std::uint32_t>(out.size());
        // Four placeholder bytes are written first and then dropped with substr(4), so the local
        // and central headers can share the rest.
        std::string header; // four bytes of room, then the fields local and central headers share
        u32(header, 0);
        u16(header, 20); // version
        u16(header, 0);  // flags
        u16(header, 8);  // deflate
        u32(header, 0);  // time and date
        u32(header, static_cast<std::uint32_t>(crc));
        u32(header, static_cast<std::uint32_t>(data.size()));
        u32(header, size);
        u16(header, static_cast<std::uint32_t>(name.size()));
        u16(header, 0);
        // The local header is its signature, the shared fields, the name and then the compressed
        // data.
        out += "PK\x03\x04" + header.substr(4) + name + data;
        // A central record starts with a version-made-by field, then the shared fields, then the
        // comment length, disk, attributes, local header offset and name.
        central += "PK\x01\x02";
        u16(central, 20);
        central += header.substr(4);
        u16(central, 0); // comment
        u16(central, 0); // disk
        u16(central, 0); // internal attributes
        u32(central, 0); // external attributes
        u32(central, offset);
        central += name;
        ++entries;
    };
    add("META-INF/container.xml",
        "<container><rootfiles><rootfile full-path=\"score.xml\"/></rootfiles></container>", 0);
    add("score.xml", "<score-partwise>", inflated);
    // The end record: disk numbers 0, the entry count twice, then the central directory's size and
    // offset, and no comment.
    std::string end = "PK\x05\x06";
    u32(end, 0);
    u16(end, entries);
    u16(end, entries);
    u32(end, static_cast<std::uint32_t>(central.size()));
    u32(end, static_cast<std::uint32_t>(out.size()));
    u16(end, 0);
    return out + central + end;
}

TEST(Robustness, CompressedScoreBombIsRefused) {
    // 200 × 2^20 = 209,715,200 bytes of spaces inflate from a small archive.
    constexpr std::uint64_t k200MB = 200ull << 20;
    // Honest sizes are refused before inflating; a small claimed size when the data keeps coming.
    for (std::uint32_t declared : {static_cast<std::uint32_t>(k200MB), 1000u}) {
        SCOPED_TRACE(declared);
        LoadedDocument loaded = ParseMusicXml(Bomb(k200MB, declared), true);
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.error.code == LoadErrorCode::TooLarge ||
                    loaded.error.code == LoadErrorCode::BadArchive)
            << static_cast<int>(loaded.error.code) << " " << loaded.error.reason;
    }
}

std::vector<std::uint8_t> Smf(std::uint16_t division, const std::vector<std::uint8_t>& track,
                              std::uint32_t trackLength) {
    // The header chunk has length 6, format 0, one track, and a big-endian division.
    std::vector<std::uint8_t> f = {'M',
                                   'T',
                                   'h',
                                   'd',
                                   0,
                                   0,
                                   0,
                                   6,
                                   0,
                                   0,
                                   0,
                                   1,
                                   static_cast<std::uint8_t>(division >> 8),
                                   static_cast<std::uint8_t>(division)};
    // The track chunk states trackLength in big-endian order. That length need not match the bytes
    // that follow.
    f.insert(f.end(), {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(trackLength >> 24),
                       static_cast<std::uint8_t>(trackLength >> 16),
                       static_cast<std::uint8_t>(trackLength >> 8), static_cast<std::uint8_t>(trackLength)});
    f.insert(f.end(), track.begin(), track.end());
    return f;
}

TEST(Robustness, MidiFilesSayWhatIsWrong) {
    // A note-on for key 60, then after a delta of 0x83 0x60 (3 × 128 + 96 = 480 ticks) its
    // note-off, then end of track.
    const std::vector<std::uint8_t> notes = {0x00, 0x90, 60,   80,   0x83, 0x60, 0x80,
                                             60,   0,    0x00, 0xFF, 0x2F, 0x00};
    const auto whole = static_cast<std::uint32_t>(notes.size());
    // A tempo meta event whose three tempo bytes are all zero, placed before the same notes.
    std::vector<std::uint8_t> tempo0 = {0x00, 0xFF, 0x51, 0x03, 0, 0, 0};
    tempo0.insert(tempo0.end(), notes.begin(), notes.end());
    // The delta time sets the continuation bit on four bytes, which makes it five bytes long.
    const std::vector<std::uint8_t> longDelta = {0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 80};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error; ///< nullptr: read, with the note at 500 ms
    };
    const std::vector<Case> cases = {
        {"division 0", Smf(0, notes, whole), "division 0"},
        {"track length 4 GB", Smf(480, notes, 0xFFFFFFFF), "truncated track 1"},
        {"five-byte delta time", Smf(480, longDelta, static_cast<std::uint32_t>(longDelta.size())),
         "longer than four bytes"},
        {"tempo 0 is ignored", Smf(480, tempo0, static_cast<std::uint32_t>(tempo0.size())), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedNote> events;
        std::string error;
        const bool read = ParseMidiFile(c.bytes, events, error);
        if (c.error) {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            ASSERT_TRUE(read) << error;
            ASSERT_EQ(events.size(), 2u);
            // At division 480, the 480-tick delta is one quarter note. At the MIDI default of
            // 500,000 µs a quarter, that puts the note-off at 500 ms, which shows the zero tempo
            // was ignored.
            EXPECT_EQ(events[1].timeMs, 500);
        }
    }
}

} // namespace
} // namespace scorvia
