#pragma once

#include "generate/exercise.h"
#include "generate/random.h"
#include "generate/rhythm.h"

#include <vector>

namespace scorvia::generate {

/// Writes the left hand's accompaniment of a measure from its harmony: the bass on the chord's root,
/// the pattern's other notes above it, all inside the left hand's range. It keeps the bass near the
/// previous measure's so the hand does not jump about.
class Accompanist {
public:
    Accompanist(const GradeRow& gradeRow, const Exercise& exercise, const Meter& meter, Random& rng);

    /// One of the grade's patterns that fits the meter and the grade's note values.
    LeftHandPattern ChoosePattern();

    /// The events of measure m; the final measure holds the tonic chord plainly.
    std::vector<MusicEvent> Measure(int m, LeftHandPattern pattern, bool final);

private:
    bool Fits(LeftHandPattern pattern) const;
    bool Slot(LeftHandPattern pattern, int from, int to, int root, bool final, std::vector<MusicEvent>& out);
    std::vector<MusicEvent> Cells(LeftHandPattern pattern, int from, int to, bool final);

    const GradeRow& m_row;
    const Exercise& m_ex;
    Meter m_meter;
    Random& m_rng;
    int m_previousBass = -1; ///< MIDI note of the last bass
    bool m_rootOnly = false; ///< the last resort: the root alone
};

} // namespace scorvia::generate
