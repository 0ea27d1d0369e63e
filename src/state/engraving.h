#pragma once

#include "model/note_record.h"
#include "model/practice_range.h"
#include "state/score_view.h"

#include <algorithm>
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

/// What the engraving finds out about one note of the table while it draws it: where its parts
/// stand on the picture (twips, hit box in device pixels) and the key its written position shows.
struct NotePicture {
    bool drawn = false; ///< the walk drew the note; nothing else here is set otherwise
    std::int32_t HeadX = 0, HeadY = 0;
    std::string HeadGlyph;
    std::string TypeName;
    std::int32_t SystemTop = 0; ///< score units
    bool IsGrace = false;
    std::int16_t Dynamics = 0;
    std::int32_t HitLeft = 0, HitRight = 0, HitTop = 0, HitBottom = 0;
    std::string Step;
    std::int16_t Alter = 0;
    std::string FlagGlyph;
    std::int32_t FlagX = 0, FlagY = 0;
    std::string ExtraGlyph1;
    std::int32_t ExtraX1 = 0, ExtraY1 = 0;
    std::int32_t StemX = 0, StemY1 = 0, StemY2 = 0;
    std::int32_t DotX = 0, DotY = 0;
    std::int16_t SignKind = 0;
    std::int16_t OrnamentKind = 0;
    std::int32_t OrnamentX = 0, OrnamentY = 0;
    /// The key of the written position (an octave-shift passage shows, and expects, the key
    /// without its shift); -1 when not drawn.
    std::int32_t WrittenKey = -1;
    /// For a note of an ornament realization: the score note carrying the sign, or -1.
    std::int32_t OrnamentOwner = -1;
};

/// Everything one engraving pass produces from the score. The window keeps `engraving`, moves the
/// list into its view and the note pictures into its note table.
struct EngraveResult {
    DisplayList list;
    Engraving engraving;
    std::vector<NotePicture> notes; ///< by note index, as long as the note table
    InsertTable inserts;            ///< the score's insert records, boxes in device pixels
    PracticeRange range;            ///< the practice range with the measures the walk found
    std::vector<MeasureBox> measureBoxes = std::vector<MeasureBox>(kMaxMeasureNumber + 1);
    /// The tempo box the score's last tempo gives in the beat of its time signature, 0 for none.
    std::int32_t tempoBox = 0;
    bool viewTopShifted = false; ///< the play position's system lies below the view top
};

/// Copies the pictures of the drawn notes (and the owners of ornament notes) into the note table.
void ApplyNotePictures(NoteTable& notes, const std::vector<NotePicture>& pictures);

} // namespace scorvia
