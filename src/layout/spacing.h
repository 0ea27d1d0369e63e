#pragma once

#include "layout/score_model.h"

#include <vector>

namespace scorvia::layout {

/// One onset of a measure, shared by every part, staff and voice that has a note there.
struct Column {
    Rational onset;
    double leftNeed = 0;  ///< room left of the heads: accidentals, grace notes, a clef change
    double rightNeed = 0; ///< room right of the heads' x: head, dots, flags
    double ideal = 0;     ///< duration space to the next onset (or the barline) at stretch 1
    double x = 0;         ///< placed x from the measure's left edge, score units
};

/// How the layout treats one measure (the same measure of every part).
enum class MeasureMode {
    Given,      ///< the file places every note and gives the width: left alone
    FixedWidth, ///< the file gives the width but not the notes' places: fitted into it
    Computed,   ///< the pass gives the width and places the notes
};

/// The horizontal layout of one measure across the parts, in score units.
struct MeasureSpacing {
    MeasureMode mode = MeasureMode::Computed;
    std::vector<Column> columns;
    Rational end;
    double givenWidth = 0; ///< Given and FixedWidth: the file's width, scaled
    double minWidth = 0;   ///< Computed: no narrower than this (notes the file places, empty measures)
    double leftPad = 12;   ///< barline to the first column's left room
    double header = 0;     ///< clef, key and time when the measure starts a system
    double trailing = 0;   ///< room before the closing barline (courtesy signs, a clef change)
    double endIdeal = 0;   ///< duration space after the last onset at stretch 1
    bool systemStart = false;
    bool covered = false;   ///< stands under a multi-measure rest begun before it: drawn with no room
    int keyAccidentals = 0; ///< the key in force at the start, in accidentals
    bool timeAtStart = false;
    bool keyChangeAtStart = false;
    bool clefChangeAtStart = false;
    double stretch = 1; ///< set by the justification of the measure's system

    /// Width at a stretch factor, placing the columns (x) as a side effect.
    double Place(double stretch);
    /// Width at a stretch factor without the fixed-width rule (what the music needs).
    double Width(double stretch) const;
    /// The width the measure takes in its system at a stretch factor.
    double SystemWidth(double stretch) const;
    bool Stretches() const { return mode == MeasureMode::Computed && !covered; }
};

/// The duration space after an onset: grows with the logarithm of the time to the next onset.
double IdealSpace(const Rational& quarters);

/// Builds the spacing of every measure from the model. scale turns the file's tenths into
/// score units.
std::vector<MeasureSpacing> BuildSpacing(const ScoreModel& model, double scale);

/// Gives every printed note its column and the columns their room on either side.
void AssignColumns(ScoreModel& model, std::vector<MeasureSpacing>& spacing);

/// Writes the default-x of the notes the file leaves unplaced, from the placed columns. scale
/// turns score units back into tenths.
void WriteSpacing(ScoreModel& model, std::vector<MeasureSpacing>& spacing, double scale);

} // namespace scorvia::layout
