#pragma once

#include "generate/music_key.h"

#include <string>
#include <string_view>
#include <vector>

namespace scorvia::generate {

/// Divisions of a quarter note in generated exercises: enough for sixteenths, dotted eighths and
/// eighth and sixteenth triplets.
constexpr int kDivisions = 12;

/// A written note value: the type (1 whole, 2 half, 4 quarter, 8 eighth, 16 sixteenth) and a dot.
struct NoteValue {
    int type = 4;
    bool dotted = false;
    /// Length in divisions (kDivisions per quarter).
    int Units() const { return (4 * kDivisions / type) * (dotted ? 3 : 2) / 2; }
    bool operator==(const NoteValue&) const = default;
};

struct TimeSignature {
    int beats = 4;
    int beatType = 4;
    bool operator==(const TimeSignature&) const = default;
};

/// The left hand's ways of playing the harmony.
enum class LeftHandPattern { Single, Interval, Broken, Waltz, Alberti, Block };

/// One row of the grade table: what an exercise of that grade may contain.
struct GradeRow {
    int grade = 1;
    std::vector<KeySpec> keys;
    std::vector<TimeSignature> times;
    std::vector<NoteValue> notes;
    std::vector<NoteValue> rests;
    int restPercent = 0;
    int tiePercent = 0;
    int tripletPercent = 0;
    bool handsInTurn = false;
    int positionSpan = 5;  ///< scale steps a hand position covers (5 = five fingers)
    int shiftMeasures = 0; ///< measures between position shifts, 0 = never
    int rhLow = 60, rhHigh = 74, lhLow = 48, lhHigh = 62; ///< MIDI notes, both ends included
    int leap = 3;                                         ///< widest melodic interval (3 = a third)
    int leapPercent = 0;                                  ///< how often the melody leaps wider than a third
    int chordSize = 1;                                    ///< most notes of a right-hand chord
    int chordPercent = 0;
    int accidentalPercent = 0;
    std::vector<int> harmony; ///< chord roots a phrase may use, as scale degrees 0..6
    std::vector<LeftHandPattern> leftHand;
    int leftHandChord = 1; ///< most notes the left hand holds at once
    std::vector<std::string> dynamics;
    std::vector<std::string> articulations; ///< staccato, accent, tenuto, slur
    int measuresMin = 4, measuresMax = 4;
    int tempoMin = 60, tempoMax = 80;

    bool AllowsNote(const NoteValue& v) const;
    bool AllowsRest(const NoteValue& v) const;
    bool AllowsArticulation(std::string_view name) const;
};

/// Reads a grade table: tab-separated, a header row naming the columns, '#' comment lines, one row
/// per grade, grades 1.. in order. On error returns false with a message naming the line.
bool ParseGradeTable(std::string_view text, std::vector<GradeRow>& grades, std::string& error);

/// Reads the table from a file; false with a message when it cannot be read or parsed.
bool LoadGradeTable(const std::string& path, std::vector<GradeRow>& grades, std::string& error);

/// The table built into the program (the data file as it was at build time).
const std::vector<GradeRow>& BuiltInGrades();

/// The grade table of an application folder: its "data/grades.tsv" when present, else the built-in
/// copy. A present but malformed file is an error (it is someone's tuning, not to be ignored).
bool GradesForAppFolder(const std::string& appFolder, std::vector<GradeRow>& grades, std::string& error);

/// Reads "B/T" (beats 1..16, beat type 2, 4, 8 or 16).
bool ParseTimeSignature(std::string_view text, TimeSignature& time);

} // namespace scorvia::generate
