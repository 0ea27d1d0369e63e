#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scorvia {

/// One playable note: a printed pitched note of the score (chord members included) or a note of an
/// inserted ornament realization. The reader fills the musical fields, the engraving the picture
/// fields (twips of the score picture), the judges the marks and held-time ratios.
/// Note indexes are 32-bit: the table grows as needed.
struct NoteRecord {
    std::int16_t KeyIndex = 0; ///< piano key 0..87, MIDI note - 21
    std::int32_t HeadX = 0, HeadY = 0;
    std::int32_t FlagX = 0, FlagY = 0;
    std::int32_t ExtraX1 = 0, ExtraY1 = 0, ExtraX2 = 0, ExtraY2 = 0, ExtraX3 = 0, ExtraY3 = 0;
    std::string TypeName;
    std::int32_t Duration = 0; ///< written duration in ticks (48 per quarter)
    std::string HeadGlyph;
    std::string FlagGlyph;
    std::string ExtraGlyph1, ExtraGlyph2, ExtraGlyph3;
    std::int32_t DotX = 0, DotY = 0;
    bool IsTieStop = false;
    std::string TieType;
    std::int32_t StemX = 0, StemY1 = 0, StemY2 = 0;
    std::int32_t SystemTop = 0; ///< score units
    std::int16_t MeasureNumber = 0;
    std::int32_t HeldRatioPass1 = 0, HeldRatioPass2 = 0;
    std::int16_t MarkPass1 = 0, MarkPass2 = 0; ///< 0 not judged, 1 correct, 2 wrong, 3 provisionally wrong
    std::int32_t StartTime = 0;                ///< onset in ticks
    std::int16_t SignKind = 0;
    bool IsGrace = false;
    std::int32_t TieStartX = -1, TieStopX = -1;
    std::int16_t Voice = 0;
    std::string TieOrientation;
    std::int16_t Staff = 0;
    bool StemUp = false;
    bool IsInserted = false;
    std::int32_t OrnamentOwner = 0; ///< note index of the score note carrying the ornament sign
    std::int32_t OrnamentX = 0, OrnamentY = 0;
    std::int16_t OrnamentKind = 0;
    std::array<std::string, 6> BeamTypes;
    bool IsBeamed = false;
    std::int16_t StemDefaultY = 0;
    std::string AccidentalGlyph;
    std::int32_t StaffStep = 0;
    bool HasInvertedMordent = false;
    std::int16_t Dynamics = 0;
    std::int32_t HitLeft = 0, HitRight = 0, HitTop = 0, HitBottom = 0; ///< device pixels, point-in-box order
    std::string Step;
    std::int16_t Alter = 0;
    bool ReplacedByOrnament = false;
    bool IsRest = false;
    bool IsChordMember = false;
};

/// One ornament realization named by a score direction ("XML ..." words), with its close-up notes.
struct InsertRecord {
    std::string InsertKey;
    std::int32_t InsertNoteCount = 0; ///< 0: the record is still free
    std::int32_t BoxLeft = 0, BoxRight = 0, BoxTop = 0, BoxBottom = 0;
    std::vector<NoteRecord> InsertNotes = std::vector<NoteRecord>(1);
    std::string ClefSign;
    std::int16_t KeyFifths = 0;
    std::int32_t InsertWidth = 0;
    std::int32_t InsertTopDistance = 0;
};

using NoteTable = std::vector<NoteRecord>;
using InsertTable = std::vector<InsertRecord>;

} // namespace scorvia
