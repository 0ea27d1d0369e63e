#pragma once

// The ranges the program accepts for the numbers a score gives. A score is untrusted input (it
// comes from the web and the directory server), and every layer reads numbers from the same
// document, so the numbers are brought into these ranges once, as the document is loaded, and no
// later sum, product or allocation sized by them can run away.

#include <pugixml.hpp>

namespace scorvia {

/// Layout values in tenths (positions, widths, distances, margins, page size): |value| at most
/// this. A0 paper is about 7,000 tenths at the usual staff size.
constexpr double kMaxTenths = 20000;
/// `scaling`: `millimeters` for its `tenths`, each at most these, and a staff (40 tenths) at most
/// kMaxStaffMillimeters high. A scaling outside is dropped and the layout pass puts the usual one
/// in its place.
constexpr double kMaxScalingMillimeters = 1000;
constexpr double kMaxScalingTenths = 10000;
constexpr double kMaxStaffMillimeters = 50;
/// `divisions` per quarter note: 1 to this; others are dropped (the part keeps its divisions).
constexpr double kMaxDivisions = 1 << 20;
/// Longest `duration` of a note, `backup` or `forward`, in quarter notes: a longer one is dropped;
/// negative is 0.
constexpr double kMaxDurationQuarters = 1024;
/// `octave` 0 to 9; `alter` in semitones within +-3.
constexpr double kMaxOctave = 9;
constexpr double kMaxAlter = 3;
/// Key `fifths` and `cancel` within +-7; a key with any other fifths is dropped (no key signature).
constexpr double kMaxFifths = 7;
/// Time signature `beats` (each summand of "3+2") and `beat-type`: 1 to this, else no time
/// signature.
constexpr double kMaxBeats = 128;
constexpr double kMaxBeatType = 1024;
/// `staves` of a part and a note's `staff`: at most this.
constexpr double kMaxStaves = 64;
/// Tuplet `actual-notes` and `normal-notes`: 1 to this, else the note is read without its tuplet.
constexpr double kMaxTupletNotes = 1000;
/// `sound` `tempo` in quarters a minute: above 0 up to this.
constexpr double kMaxSoundTempo = 1000;
/// Text `font-size` in points.
constexpr double kMaxFontPoints = 400;

/// Notes of one ornament realization: a longer document is not read as one.
constexpr long kMaxRealizationNotes = 256;
/// Notes read from realizations in one score: references past this are read without theirs.
constexpr long kMaxInsertedNotes = 100000;

/// The engraving stops at this height or width in score units (a tenth each): a page strip of
/// hundreds of metres.
constexpr int kMaxScoreUnits = 10000000;
/// What the engraving can add past that before it stops: one more system (every staff at the
/// largest staff distance, the largest system distance with a top system distance on it) or one
/// more measure of the largest width, each with a place at the largest offset in it. The layout
/// pass writes widths that follow the notes rather than these limits; a measure as wide as the
/// largest document's notes make it (about 10^7 units) still fits.
constexpr double kMaxSystemUnits = kMaxStaves * (40 + kMaxTenths) + 2 * kMaxTenths + 2 * kMaxTenths;
/// Every coordinate is then within 32 bits in twips (15 to a score unit), with room for the
/// differences and sums of two of them.
static_assert((kMaxScoreUnits + kMaxSystemUnits + 1e7) * 15 * 2 < 2147483647.0,
              "score limits let engraving coordinates overflow 32-bit twips");

/// Brings every number of a loaded score (the document or its `score-partwise`) into the ranges
/// above: an out-of-range number is clamped where a nearest value is meaningful (layout, octave,
/// alter, negative durations, staff counts, font sizes) and otherwise removed with what it belongs to, as
/// if the file had not given it (`divisions`, a long `duration`, a `key` or `time`, a tuplet ratio, an
/// octave-shift `size` other than 8, 15 or 22). Numbers are read as the readers read them: a text that starts
/// with a number counts as that number.
void BoundScoreValues(pugi::xml_node document);

} // namespace scorvia
