/*
 * Turns the tab-separated grade table into GradeRow values. ParseGradeTable splits the text into
 * lines and takes the first line that is neither blank nor a '#' comment as the header, checking
 * that it names every required column. It then maps each later row's cells by column name and
 * hands them to ParseRow, which fills one GradeRow field by field through small cell parsers and
 * reports the first column that fails. Rows must number 1, 2, 3 in order, and the caller's vector
 * is replaced only when the whole text succeeds. LoadGradeTable feeds a file to that parser, and
 * GradesForAppFolder picks the folder's file or the table BuiltInGrades parses once.
 */
#include "generate/grade_table.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace scorvia::generate {

// Text of the table built into the program, parsed by BuiltInGrades.
extern const char* const kBuiltInGradeTable;

namespace {

// Splits on every sep and keeps empty pieces: "a,,b" gives three parts and "" gives one empty
// part. The views point into text, so text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Strips only spaces and carriage returns, so tabs, the cell separator, are kept and CRLF line
// ends read like LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

/// A list cell: comma-separated items, "-" or empty for none.
std::vector<std::string_view> Items(std::string_view cell) {
    cell = Trim(cell);
    if (cell.empty() || cell == "-") {
        return {};
    }
    std::vector<std::string_view> items;
    // Each item is trimmed, so "q, h" gives "q" and "h"; an empty item, as in "q,,h", is kept for
    // the item parser to reject.
    for (auto item : Split(cell, ',')) {
        items.push_back(Trim(item));
    }
    return items;
}

// Succeeds only when the trimmed text is a whole number with nothing after it and lies within
// low..high; "12x" and "" both fail. value may already be written when only the range check fails.
bool ParseInt(std::string_view s, int& value, int low, int high) {
    s = Trim(s);
    auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size() && value >= low && value <= high;
}

// Reads "a-b" or a single "a", which sets both ends. The dash is searched from the second
// character so a leading sign is not taken for it. The upper end is bounded below by the lower, so
// "4-8" gives 4..8 while "8-4" fails.
bool ParseRange(std::string_view s, int& low, int& high, int min, int max) {
    auto dash = s.find('-', 1);
    if (dash == std::string_view::npos) {
        return ParseInt(s, low, min, max) && ParseInt(s, high, min, max);
    }
    return ParseInt(s.substr(0, dash), low, min, max) && ParseInt(s.substr(dash + 1), high, low, max);
}

bool ParseNoteRange(std::string_view s, int& low, int& high) {
    auto dash = s.find('-', 1);
    if (dash == std::string_view::npos) {
        return false;
    }
    // Both ends go through ParseNoteName and must lie within MIDI 21..108.
    low = ParseNoteName(Trim(s.substr(0, dash)));
    high = ParseNoteName(Trim(s.substr(dash + 1)));
    // A hand needs at least an octave to play an exercise in.
    return low >= 21 && high <= 108 && high - low >= 12;
}

bool ParseValue(std::string_view s, NoteValue& v) {
    static const std::map<char, int> kTypes = {{'w', 1}, {'h', 2}, {'q', 4}, {'e', 8}, {'s', 16}};
    // Letters w, h, q, e and s give the type; an optional second character must be a dot, so "q."
    // is a dotted quarter.
    if (s.empty() || s.size() > 2 || !kTypes.count(s[0]) || (s.size() == 2 && s[1] != '.')) {
        return false;
    }
    // At 12 divisions a quarter, a sixteenth is 3 divisions, and a dotted one would need 4.5.
    v = NoteValue{kTypes.at(s[0]), s.size() == 2};
    // A dotted sixteenth does not fit the divisions.
    return !(v.type == 16 && v.dotted);
}

// Appends to out and stops at the first bad item. An empty or "-" cell succeeds with nothing
// added, so callers that need at least one value check for that themselves.
bool ParseValues(std::string_view cell, std::vector<NoteValue>& out) {
    for (auto item : Items(cell)) {
        NoteValue v;
        if (!ParseValue(item, v)) {
            return false;
        }
        out.push_back(v);
    }
    return true;
}

bool ParseHarmony(std::string_view cell, std::vector<int>& out) {
    // Roman numerals map to scale degrees 0..5; any other name fails the cell.
    static const std::map<std::string_view, int> kRoots = {{"I", 0},  {"ii", 1}, {"iii", 2},
                                                           {"IV", 3}, {"V", 4},  {"vi", 5}};
    for (auto item : Items(cell)) {
        auto it = kRoots.find(item);
        if (it == kRoots.end()) {
            return false;
        }
        out.push_back(it->second);
    }
    // Every phrase needs its cadence.
    return std::count(out.begin(), out.end(), 0) && std::count(out.begin(), out.end(), 4);
}

// Fails on an unknown name or an empty cell, so every grade has at least one left-hand pattern.
bool ParsePatterns(std::string_view cell, std::vector<LeftHandPattern>& out) {
    static const std::map<std::string_view, LeftHandPattern> kNames = {
        {"single", LeftHandPattern::Single},   {"interval", LeftHandPattern::Interval},
        {"broken", LeftHandPattern::Broken},   {"waltz", LeftHandPattern::Waltz},
        {"alberti", LeftHandPattern::Alberti}, {"block", LeftHandPattern::Block}};
    for (auto item : Items(cell)) {
        auto it = kNames.find(item);
        if (it == kNames.end()) {
            return false;
        }
        out.push_back(it->second);
    }
    return !out.empty();
}

// Accepts only names in known, spelled as given; an empty cell is allowed. Each view is copied
// into a std::string, so the row does not depend on the table text.
bool ParseWords(std::string_view cell, std::vector<std::string>& out,
                const std::vector<std::string_view>& known) {
    for (auto item : Items(cell)) {
        if (std::find(known.begin(), known.end(), item) == known.end()) {
            return false;
        }
        out.emplace_back(item);
    }
    return true;
}

// Columns every header must name. Extra columns may appear; ParseRow never looks them up.
const std::vector<std::string_view> kColumns = {
    "grade",    "keys",          "times",    "notes",       "rests",    "rest%",       "tie%",
    "triplet%", "hands",         "position", "shift",       "rh_range", "lh_range",    "leap",
    "leap%",    "chords",        "chord%",   "accidental%", "harmony",  "lh_patterns", "lh_chord",
    "dynamics", "articulations", "measures", "tempo"};

/// Reads one row; an empty string means success, otherwise the name of the bad column.
std::string ParseRow(const std::map<std::string_view, std::string_view>& cell, GradeRow& g) {
    auto bad = [](std::string_view column) { return std::string(column); };
    // The at() lookups cannot miss, because ParseGradeTable has already checked that the header
    // names every column in kColumns.
    if (!ParseInt(cell.at("grade"), g.grade, 1, 99))
        return bad("grade");
    for (auto item : Items(cell.at("keys"))) {
        KeySpec k;
        if (!ParseKey(item, k))
            return bad("keys");
        g.keys.push_back(k);
    }
    // A grade must offer at least one key, and likewise at least one time signature below.
    if (g.keys.empty())
        return bad("keys");
    for (auto item : Items(cell.at("times"))) {
        TimeSignature t;
        if (!ParseTimeSignature(item, t))
            return bad("times");
        g.times.push_back(t);
    }
    if (g.times.empty())
        return bad("times");
    // A grade must allow at least one note value, while its rests list may be empty.
    if (!ParseValues(cell.at("notes"), g.notes) || g.notes.empty())
        return bad("notes");
    if (!ParseValues(cell.at("rests"), g.rests))
        return bad("rests");
    if (!ParseInt(cell.at("rest%"), g.restPercent, 0, 100))
        return bad("rest%");
    if (!ParseInt(cell.at("tie%"), g.tiePercent, 0, 100))
        return bad("tie%");
    if (!ParseInt(cell.at("triplet%"), g.tripletPercent, 0, 100))
        return bad("triplet%");
    const std::string_view hands = Trim(cell.at("hands"));
    // Only "turn" and "together" are accepted, and "turn" sets handsInTurn.
    if (hands != "turn" && hands != "together")
        return bad("hands");
    g.handsInTurn = hands == "turn";
    if (!ParseInt(cell.at("position"), g.positionSpan, 5, 15))
        return bad("position");
    if (!ParseInt(cell.at("shift"), g.shiftMeasures, 0, 64))
        return bad("shift");
    if (!ParseNoteRange(cell.at("rh_range"), g.rhLow, g.rhHigh))
        return bad("rh_range");
    if (!ParseNoteRange(cell.at("lh_range"), g.lhLow, g.lhHigh))
        return bad("lh_range");
    if (!ParseInt(cell.at("leap"), g.leap, 2, 15))
        return bad("leap");
    if (!ParseInt(cell.at("leap%"), g.leapPercent, 0, 100))
        return bad("leap%");
    if (!ParseInt(cell.at("chords"), g.chordSize, 1, 5))
        return bad("chords");
    if (!ParseInt(cell.at("chord%"), g.chordPercent, 0, 100))
        return bad("chord%");
    if (!ParseInt(cell.at("accidental%"), g.accidentalPercent, 0, 100))
        return bad("accidental%");
    if (!ParseHarmony(cell.at("harmony"), g.harmony))
        return bad("harmony");
    if (!ParsePatterns(cell.at("lh_patterns"), g.leftHand))
        return bad("lh_patterns");
    if (!ParseInt(cell.at("lh_chord"), g.leftHandChord, 1, 5))
        return bad("lh_chord");
    if (!ParseWords(cell.at("dynamics"), g.dynamics, {"pp", "p", "mp", "mf", "f", "ff"}))
        return bad("dynamics");
    if (!ParseWords(cell.at("articulations"), g.articulations, {"staccato", "accent", "tenuto", "slur"}))
        return bad("articulations");
    // Measures and tempo go through ParseRange, so a single number fixes both ends.
    if (!ParseRange(cell.at("measures"), g.measuresMin, g.measuresMax, 1, 64))
        return bad("measures");
    if (!ParseRange(cell.at("tempo"), g.tempoMin, g.tempoMax, 20, 240))
        return bad("tempo");
    // The empty string tells ParseGradeTable the row succeeded.
    return {};
}

} // namespace

bool GradeRow::AllowsNote(const NoteValue& v) const {
    // An exact match of both type and dot, through NoteValue's defaulted ==.
    return std::find(notes.begin(), notes.end(), v) != notes.end();
}

bool GradeRow::AllowsRest(const NoteValue& v) const {
    return std::find(rests.begin(), rests.end(), v) != rests.end();
}

bool GradeRow::AllowsArticulation(std::string_view name) const {
    return std::find(articulations.begin(), articulations.end(), name) != articulations.end();
}

// Writes time only on success, so a failed read leaves the caller's value as it was. Example:
// "6/8" gives 6 beats of eighths, and "3/3" fails on the beat type.
bool ParseTimeSignature(std::string_view text, TimeSignature& time) {
    auto slash = text.find('/');
    TimeSignature t;
    if (slash == std::string_view::npos || !ParseInt(text.substr(0, slash), t.beats, 1, 16) ||
        !ParseInt(text.substr(slash + 1), t.beatType, 2, 16) ||
        (t.beatType != 2 && t.beatType != 4 && t.beatType != 8 && t.beatType != 16)) {
        return false;
    }
    time = t;
    return true;
}

bool ParseGradeTable(std::string_view text, std::vector<GradeRow>& grades, std::string& error) {
    std::vector<GradeRow> out;
    std::vector<std::string_view> header;
    // Counts every line, blank and comment lines too, so messages name the line as it stands in
    // the file.
    int lineNumber = 0;
    for (auto line : Split(text, '\n')) {
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto fields = Split(line, '\t');
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (header.empty()) {
            // The first content line is the header, and every later one is a row; the views stay
            // valid as long as text does.
            header = fields;
            for (auto column : kColumns) {
                if (std::find(header.begin(), header.end(), column) == header.end()) {
                    error = where + "no column " + std::string(column);
                    return false;
                }
            }
            continue;
        }
        // A row must have exactly as many tab-separated fields as the header, empty ones included.
        if (fields.size() != header.size()) {
            error = where + "expected " + std::to_string(header.size()) + " columns";
            return false;
        }
        std::map<std::string_view, std::string_view> cells;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Cells are keyed by header name, so the columns may come in any order.
            cells[header[i]] = fields[i];
        }
        GradeRow g;
        if (std::string column = ParseRow(cells, g); !column.empty()) {
            error = where + "bad " + column;
            return false;
        }
        // Example: the first row must be grade 1 and the third grade 3, so a skipped or repeated
        // grade stops the parse.
        if (g.grade != static_cast<int>(out.size()) + 1) {
            error = where + "grades must run 1, 2, 3 ... in order";
            return false;
        }
        out.push_back(std::move(g));
    }
    // A header with no rows, or a text of only comments, fails here.
    if (out.empty()) {
        error = "no grades";
        return false;
    }
    // Only now is the caller's vector replaced; on any error it is left untouched.
    grades = std::move(out);
    return true;
}

bool LoadGradeTable(const std::string& path, std::vector<GradeRow>& grades, std::string& error) {
    // Binary mode hands the bytes over unchanged, carriage returns included, and Trim removes them
    // later.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseGradeTable(text.str(), grades, error)) {
        // The file path goes before the parser's message, which already names the line.
        error = path + ": " + error;
        return false;
    }
    return true;
}

const std::vector<GradeRow>& BuiltInGrades() {
    // The C++ runtime runs this initialiser once, on the first call, and the result lasts for the
    // program's lifetime; the parse error text is not kept.
    static const std::vector<GradeRow> grades = [] {
        std::vector<GradeRow> g;
        std::string error;
        ParseGradeTable(kBuiltInGradeTable, g, error);
        return g;
    }();
    return grades;
}

bool GradesForAppFolder(const std::string& appFolder, std::vector<GradeRow>& grades, std::string& error) {
    std::error_code ec;
    const auto path = std::filesystem::path(appFolder) / "data" / "grades.tsv";
    // The error_code form of is_regular_file makes a filesystem failure count as no file, so it
    // falls back to the built-in table instead of throwing.
    if (!appFolder.empty() && std::filesystem::is_regular_file(path, ec)) {
        return LoadGradeTable(path.string(), grades, error);
    }
    // Copies the built-in table into the caller's vector.
    grades = BuiltInGrades();
    return true;
}

} // namespace scorvia::generate
