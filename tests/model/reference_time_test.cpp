// Every printed note of real scores at the onset and pitch its MusicXML means, checked against a
// small, strict reference reading written here, apart from the reader: positions are whole
// numbers of 1/L quarter, L the least common multiple of a part's divisions, so nothing is
// rounded before the final tick.

#include "model/document_source.h"
#include "model/note_reader.h"
#include "model/score_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace scorvia {
namespace {

// One printed, pitched note as the reference reads it: onset in ticks of 48 per quarter, key index
// as MIDI number less 21, and the measure's number attribute as written.
struct ReferenceNote {
    std::int64_t ticks = 0;
    int key = 0;
    std::string measure;
};

// The reference's result for a whole document; every part appends to one list of notes in document
// order.
struct ReferenceReading {
    std::vector<ReferenceNote> notes;
    std::string error; ///< what the reference cannot read; empty when it read everything
};

// Drops any namespace prefix, so "m:note" and "note" compare equal; a name without a colon is
// returned whole.
std::string_view Local(const pugi::xml_node& n) {
    std::string_view name = n.name();
    return name.substr(name.find(':') == std::string_view::npos ? 0 : name.find(':') + 1);
}

// The first child whose local name matches, or an empty node when none does, which later reads
// treat as empty text.
pugi::xml_node Child(const pugi::xml_node& n, std::string_view name) {
    for (pugi::xml_node c : n.children()) {
        if (Local(c) == name) {
            return c;
        }
    }
    return {};
}

/// A whole number of a text, strictly: digits with an optional sign and surrounding blanks.
bool Whole(const pugi::xml_node& n, std::int64_t& out) {
    // Reads one integer, then allows nothing but whitespace after it, so "12" and " -3 " pass
    // while "12.5", "12x" and empty text fail.
    std::istringstream in(n.child_value());
    in >> out;
    return in && (in >> std::ws).eof();
}

/// The time elements of a part, in order, with their whole-number durations and the divisions.
class PartReference {
public:
    explicit PartReference(const pugi::xml_node& part) : m_part(part) {}

    void Read(ReferenceReading& out) {
        // First pass: the divisions, so that one unit holds every duration exactly.
        std::int64_t lcm = 1;
        for (pugi::xml_node measure : m_part.children()) {
            for (pugi::xml_node attributes : measure.children()) {
                pugi::xml_node d =
                    Local(attributes) == "attributes" ? Child(attributes, "divisions") : pugi::xml_node{};
                std::int64_t v = 0;
                if (!d) {
                    continue;
                }
                // A divisions value that is not a whole number from 1 to a million ends the whole
                // reading with an error naming the text.
                if (!Whole(d, v) || v <= 0 || v > 1000000) {
                    out.error = std::string("divisions \"") + d.child_value() + "\"";
                    return;
                }
                lcm = std::lcm(lcm, v);
                // A common multiple above 2^40 ends the reading instead of going on with that
                // unit.
                if (lcm > (std::int64_t{1} << 40)) {
                    out.error = "divisions with too large a common multiple";
                    return;
                }
            }
        }
        m_lcm = lcm;
        // Second pass: measures in order, stopping at the first one that fails.
        for (pugi::xml_node measure : m_part.children()) {
            if (Local(measure) == "measure" && !ReadMeasure(measure, out)) {
                return;
            }
        }
    }

private:
    // Converts an element's duration to part units; a missing duration counts as 0 and succeeds,
    // while a negative or non-integer one fails with the error set.
    bool Length(const pugi::xml_node& element, std::int64_t& units, ReferenceReading& out) {
        pugi::xml_node d = Child(element, "duration");
        std::int64_t v = 0;
        if (!d) {
            units = 0;
            return true;
        }
        if (!Whole(d, v) || v < 0) {
            out.error = std::string("duration \"") + d.child_value() + "\"";
            return false;
        }
        // The division is exact, because every accepted divisions value divides the lcm.
        units = v * (m_lcm / m_divisions);
        return true;
    }

    // The step letter indexes the table from A, the octave follows MIDI with C4 as 60, and alter
    // rounds to the nearest semitone; D5 is 12 × 6 + 2 = 74, key 53. A missing or odd step counts
    // as C, and a missing octave as 0.
    static int Key(const pugi::xml_node& pitch) {
        static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
        std::string step = Child(pitch, "step").child_value();
        int octave = std::atoi(Child(pitch, "octave").child_value());
        double alter = std::atof(Child(pitch, "alter").child_value());
        int letter = step.size() == 1 && step[0] >= 'A' && step[0] <= 'G' ? step[0] - 'A' : 2;
        int midi = 12 * (octave + 1) + kSemitone[letter] + static_cast<int>(std::nearbyint(alter));
        return midi - 21;
    }

    // 48 ticks per quarter. With lcm 5, 1 unit gives 9 remainder 3; twice 3 is 6, above 5, so 10.
    // With lcm 96, 1 unit gives 0 remainder 48, an exact half on an even whole, so 0.
    std::int64_t Ticks(std::int64_t units) const {
        // Nearest tick, halves to the even one.
        std::int64_t whole = units * 48 / m_lcm;
        std::int64_t twice = 2 * (units * 48 % m_lcm);
        return whole + (twice > m_lcm || (twice == m_lcm && whole % 2 != 0) ? 1 : 0);
    }

    bool ReadMeasure(const pugi::xml_node& measure, ReferenceReading& out) {
        // A backup never goes before the measure start, and the measure ends at the furthest
        // position any voice reached.
        const std::int64_t start = m_position;
        std::int64_t furthest = m_position;
        for (pugi::xml_node e : measure.children()) {
            std::string_view name = Local(e);
            std::int64_t units = 0;
            if (name == "attributes") {
                std::int64_t v = 0;
                // Only a valid value replaces the current divisions; the first pass has already
                // rejected invalid ones.
                if (Whole(Child(e, "divisions"), v)) {
                    m_divisions = v;
                }
            } else if (name == "backup") {
                if (!Length(e, units, out)) {
                    return false;
                }
                m_position = std::max(start, m_position - units);
            } else if (name == "forward") {
                if (!Length(e, units, out)) {
                    return false;
                }
                m_position += units;
            } else if (name == "note") {
                if (!Length(e, units, out)) {
                    return false;
                }
                // A chord note reuses the previous onset and adds no time; a grace note sets the
                // onset but adds no time either.
                const bool chord = static_cast<bool>(Child(e, "chord"));
                const std::int64_t onset = chord ? m_lastOnset : m_position;
                if (!chord) {
                    m_lastOnset = onset;
                    m_position += Child(e, "grace") ? 0 : units;
                }
                // Notes with print-object "no" and rests still move time but add no reference
                // note.
                const bool hidden = std::string_view(e.attribute("print-object").value()) == "no";
                if (!hidden && !Child(e, "rest")) {
                    out.notes.push_back(
                        {Ticks(onset), Key(Child(e, "pitch")), measure.attribute("number").value()});
                }
            }
            furthest = std::max(furthest, m_position);
        }
        // The next measure starts at the furthest point, so a backup at the end cannot pull the
        // following measure earlier.
        m_position = furthest;
        return true;
    }

    pugi::xml_node m_part;
    std::int64_t m_lcm = 1;
    std::int64_t m_divisions = 1;
    std::int64_t m_position = 0;
    std::int64_t m_lastOnset = 0;
};

ReferenceReading ReadReference(const pugi::xml_document& document) {
    ReferenceReading out;
    // The first score-partwise element anywhere; without one, the loop finds no parts and the
    // reading is empty.
    pugi::xml_node score =
        document.find_node([](const pugi::xml_node& n) { return Local(n) == "score-partwise"; });
    for (pugi::xml_node part : score.children()) {
        if (Local(part) == "part") {
            // Each part starts a fresh clock at 0, with divisions 1 until an attributes element
            // sets them.
            PartReference(part).Read(out);
            if (!out.error.empty()) {
                break;
            }
        }
    }
    return out;
}

/// Reads the file both ways; returns every difference, one line each (empty when they agree).
std::string Compare(const std::filesystem::path& file) {
    LocalDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, file.string(), true);
    if (!loaded) {
        return "  cannot load: " + loaded.error.reason + "\n";
    }
    ReferenceReading want = ReadReference(*loaded.document);
    if (!want.error.empty()) {
        return "  the reference cannot read it: " + want.error + "\n";
    }
    ScoreTables tables;
    PracticeRange range;
    // The reader's tables are built with default settings from the same local source.
    SortNotesEX(*loaded.document, tables, range, {}, source);
    std::vector<const NoteRecord*> got;
    for (std::int32_t i = 0; i < tables.NoteCount; ++i) {
        // Inserted notes come from realizations, which the reference does not read, so only notes
        // from the score itself are compared.
        if (!tables.Notes[i].IsInserted) {
            got.push_back(&tables.Notes[i]);
        }
    }
    std::ostringstream diff;
    if (got.size() != want.notes.size()) {
        diff << "  " << got.size() << " notes read, " << want.notes.size() << " printed\n";
    }
    // Notes are paired by index, so both readings must list them in the same order; after a count
    // mismatch the shared prefix is still compared.
    for (std::size_t i = 0; i < std::min(got.size(), want.notes.size()); ++i) {
        const ReferenceNote& w = want.notes[i];
        // A pitch beyond the piano's 88 keys has no key to expect; its key index is not compared.
        const bool onKeyboard = w.key >= 0 && w.key <= 87;
        if (got[i]->StartTime != w.ticks || (onKeyboard && got[i]->KeyIndex != w.key)) {
            diff << "  note " << i << " (measure " << w.measure << "): read at " << got[i]->StartTime
                 << " key " << got[i]->KeyIndex << ", means " << w.ticks << " key " << w.key << "\n";
        }
    }
    return diff.str();
}

/// Compares every score below the folders; fails once, naming every file and note that differs.
void CheckScores(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders) {
        std::error_code ec;
        // Only direct entries are listed; a missing folder sets ec and adds nothing.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".xml" || ext == ".musicxml" || ext == ".mxl") {
                files.push_back(entry.path());
            }
        }
    }
    // Sorted so that the report lists files in a stable order.
    std::sort(files.begin(), files.end());
    // Fails when no folder held any score, so an empty run cannot pass.
    ASSERT_FALSE(files.empty());
    std::string report;
    for (const auto& file : files) {
        if (std::string diff = Compare(file); !diff.empty()) {
            report += file.string() + ":\n" + diff;
        }
    }
    EXPECT_TRUE(report.empty()) << report;
}

TEST(ReferenceTime, RepositoryScoresMeanWhatTheyWrite) {
    const std::filesystem::path root = SCORVIA_SOURCE_DIR;
    CheckScores({root / "sight", root / "tests/model/fixtures", root / "tests/cli/fixtures",
                 root / "tests/ui/fixtures"});
}

TEST(ReferenceTime, CorpusScoresMeanWhatTheyWrite) {
    const std::filesystem::path root = SCORVIA_CORPUS_DIR;
    std::error_code ec;
    // The corpus is optional; without its folder the test is skipped instead of failed.
    if (!std::filesystem::is_directory(root, ec)) {
        GTEST_SKIP() << "no corpus at " << root;
    }
    CheckScores({root / "layout", root / "nolayout", root / "mxl"});
}

} // namespace
} // namespace scorvia
