#pragma once

#include "layout/score_model.h"
#include "layout/spacing.h"

#include <vector>

namespace scorvia::layout {

/// Groups the eighths and shorter notes of every voice into beams by the beat of the time
/// signature (compound meters by the dotted beat) and writes the `beam` elements. Only for a
/// score that has no beams at all. Returns the number of groups.
int AddBeams(ScoreModel& model);

/// Writes stem directions where notes have no `stem`, and, when lengths are wanted, stem
/// `default-y` where stems have none: 3.5 spaces from the outermost head, reaching the middle
/// line from ledger notes, and for a beamed group ending on one straight beam. Returns the
/// number of stems written.
/// A beamed group whose notes change staff gets its stems towards a level beam between the staves,
/// which stand staffDistance apart (score units; 0 when the file gives none).
int SetStems(ScoreModel& model, double scale, double staffDistance, bool lengths);

/// Puts on the other side of the stem each head of a chord that stands a second from a head on
/// the stem's usual side (right of an up stem, left of a down stem), for chords whose notes the file
/// leaves unplaced. Run after the stem directions are written.
void PlaceSeconds(ScoreModel& model);

/// Places the rests of staves with two or more voices above (first voice) or below (second voice)
/// the other voice's notes, by `display-step` and `display-octave`. Returns the number placed.
int PlaceRests(ScoreModel& model, const std::vector<MeasureSpacing>& spacing);

} // namespace scorvia::layout
