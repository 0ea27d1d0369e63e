#pragma once

#include "generate/exercise.h"

#include <string>

namespace scorvia::generate {

/// Writes an exercise as a MusicXML score-partwise document for piano (one part, treble and bass
/// staves): notes, rests, ties, triplets, beams by the beat, accidentals as the measure needs them,
/// articulations, slurs, dynamics and the metronome mark. It writes no positions: spacing, stems
/// and system breaks are left to the layout pass.
std::string WriteMusicXml(const Exercise& exercise);

} // namespace scorvia::generate
