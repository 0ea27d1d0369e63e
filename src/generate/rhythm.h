#pragma once

#include "generate/exercise.h"
#include "generate/random.h"

#include <vector>

namespace scorvia::generate {

/// How a time signature divides a measure, in divisions.
struct Meter {
    int measureUnits = 48;
    int beatUnits = 12;
    bool compound = false; ///< beats of three (6/8, 9/8, 12/8, 3/8)
    int beats = 4;
};

Meter MakeMeter(const TimeSignature& time);

/// True when a note of value v may start at position p of the measure: shorter than a beat it stays
/// inside its beat, a beat or longer it starts on a beat (and in an even meter a note of two beats
/// or more starts on a strong half), in compound time it lasts whole beats.
bool PlacementFits(const Meter& meter, int p, const NoteValue& v);

/// The notes of one stretch of a measure, in order, exactly filling [from, to).
struct RhythmRequest {
    int from = 0;
    int to = 0;
    std::vector<NoteValue> values; ///< the values that may be used
    int tripletPercent = 0;        ///< chance that a beat becomes a triplet
    bool longEnd = false;          ///< end on a value of a beat or more
    bool minBeat = false;          ///< use only values of a beat or more (falls back when none fit)
    int grade = 1;                 ///< higher grades move in shorter notes more often
};

/// Returns an empty list when the values cannot fill the stretch.
std::vector<MusicEvent> MakeRhythm(Random& rng, const Meter& meter, const RhythmRequest& request);

/// True when the values can fill a whole measure of the meter.
bool CanFillMeasure(const Meter& meter, const std::vector<NoteValue>& values);

} // namespace scorvia::generate
