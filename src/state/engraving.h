#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scorvia {

/// One repeated section as the engraving finds it: playback and the chord advance follow it.
struct RepeatRecord {
    std::int16_t FirstMeasure = 0; ///< first measure of the repeated section
    std::int16_t LastMeasure = 0;  ///< the measure with the backward repeat
    std::int16_t SkipFrom = 0;     ///< the second pass leaves the music after this measure...
    std::int16_t SkipTo = 0;       ///< ...and goes on at this one
    std::int16_t Unused = 0;
    std::int32_t Duration = 0; ///< ticks of the note drawn last before the repeat sign
    std::int32_t Elapsed = 0;  ///< elapsed ticks of that note's voice
};

/// A measure's box in device pixels of Picture1, in point-in-box order.
struct MeasureBox {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
};

constexpr int kMaxMeasureNumber = 1000;

/// What an engraving pass leaves on the main window besides the display list and the note
/// table's picture fields. Data only.
struct Engraving {
    std::vector<RepeatRecord> RepeatTable = std::vector<RepeatRecord>(1);
    bool HasRepeatSigns = false;
    /// By measure number 0 .. RangeEndMeasure (at most 1000); filled by an engraving of the whole score.
    std::vector<MeasureBox> MeasureBoxes;
    std::int32_t ViewTop = 0;         ///< score units; the callers keep it 0
    std::int16_t ViewTopPosition = 0; ///< play position at the first view-top shift
    std::string TimeBeats;            ///< time signature in force: beats text
    std::string TimeBeatType;         ///< and beat-type text
    std::int16_t ScoreTempo = 0;      ///< last sound tempo of the score
    std::string BeatUnit = "q";       ///< metronome beat unit glyph: "e", "q" or "h"
    bool BeatUnitDotted = false;
    /// The note counter at the end of the last engraving: equals the reader's note count when
    /// both passes skipped the same elements.
    std::int32_t NotesCounted = 0;
};

} // namespace scorvia
