#pragma once

// Working state shared by the note reader's per-element readers; not part of the model's API.

#include "model/document_source.h"
#include "model/note_reader.h"
#include "model/score_tables.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scorvia {

/// One note the reader has created, before the tables are built from it.
struct NoteEntry {
    std::int32_t StartTime = 0;
    std::int32_t Duration = 0; ///< inserted notes only; the engraving writes it for score notes
    std::int32_t SystemTop = 0;
    std::int32_t TieStartX = -1, TieStopX = -1;
    std::int16_t KeyIndex = 0;
    std::int16_t MeasureNumber = 0; ///< inserted notes only
    std::int16_t Dynamics = 0;      ///< inserted notes only
    std::int16_t Voice = 0, Staff = 0;
    bool UpperStaff = false;
    bool TieStop = false;
    bool Accidental = false;
    bool Chord = false;
    bool OpenString = false;
    bool Inserted = false;
    bool InvertedMordent = false;
    bool Rest = false;
    std::string StemText;
    std::string Orientation;
};

constexpr int kVoiceSlots = 9; ///< voices 0..8 have clocks; other voice numbers have none

/// Everything the reader keeps while it walks one document. Page lengths are score units, times
/// ticks; both are 32-bit, and an operation whose result would not fit is skipped.
struct ReaderState {
    ReaderState(ScoreTables& t, const ReaderSettings& s, DocumentSource& src)
        : tables(t), settings(s), source(src) {}

    ScoreTables& tables;
    const ReaderSettings& settings;
    DocumentSource& source;

    double Scale = 0;
    std::int32_t LeftMargin = 0;
    std::int32_t SystemDistance = 0;
    std::int32_t StaffDistance = 0;
    std::int32_t DefaultStaffDistance = 0;
    std::int32_t SystemTopY = 0;
    std::int32_t LayoutBottom = 0;
    std::int32_t MeasureX = 0;
    std::int16_t UnitsPerDivision = 0;
    std::array<std::int32_t, kVoiceSlots> VoiceClock{};
    std::array<std::int32_t, kVoiceSlots> SpacedTime{};
    std::array<std::int32_t, kVoiceSlots> UnspacedTime{};
    std::int16_t CurrentVoice = 0;
    std::int16_t CurrentStaff = 0;
    bool UpperStaffFlag = false;
    std::int16_t CurrentDynamics = 80;
    std::string StemText;
    std::string TieOrientationText;
    std::string StepText; ///< the last pitch step read; notes without one keep it
    std::int32_t FirstMeasureLength = 0;

    std::vector<NoteEntry> events;
    /// Realizations already fetched in this read, by address (null: the fetch failed).
    std::map<std::string, std::shared_ptr<pugi::xml_document>> realizations;

    /// The voice's slot in the clock tables, or -1 when the voice has none.
    static int Slot(std::int32_t voice) { return voice >= 0 && voice < kVoiceSlots ? voice : -1; }

    /// Adds d to the voice clock and to its spaced or unspaced time (a rest, or a note that is not
    /// a chord member).
    void AdvanceVoice(std::int32_t d, bool spaced);
};

// One reader per element; each takes the element and changes the state.
void ReadDefaults(ReaderState& st, const pugi::xml_node& defaults);
void ReadPrint(ReaderState& st, const pugi::xml_node& print);
void ReadAttributes(ReaderState& st, const pugi::xml_node& attributes);
void ReadForward(ReaderState& st, const pugi::xml_node& forward);
void ReadDirection(ReaderState& st, const pugi::xml_node& direction, const pugi::xml_node& measure);
void ReadScoreNote(ReaderState& st, const pugi::xml_node& note);
void ReadMeasureEnd(ReaderState& st, const pugi::xml_node& measure);
void ReadRealization(ReaderState& st, std::string_view words, const pugi::xml_node& directionType,
                     const pugi::xml_node& direction, const pugi::xml_node& measure);
void BuildTables(ReaderState& st, PracticeRange& range, ReaderObserver& observer);

/// The grouping pass over filled tables (Notes, PositionStart, PositionNote, RightHandPosition):
/// AccidentalOrdinal, ChordOnsets and tie orientations, in O(N log N) with the results of a walk
/// that visits every group once per member. accidentalAt is by position.
void GroupPositions(ScoreTables& t, const std::vector<bool>& accidentalAt, ReaderObserver& observer);

} // namespace scorvia
