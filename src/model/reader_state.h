#pragma once

// Working state shared by the note reader's per-element readers; not part of the model's API.

#include "model/document_source.h"
#include "model/exact_time.h"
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
    std::int32_t StartTime = 0; ///< ticks: the exact start rounded to the nearest tick
    /// ticks: the rounded end less the rounded start; a tied chain's first note holds the whole
    /// chain and the notes that continue it 0
    std::int32_t Duration = 0;
    std::int32_t SystemTop = 0;
    std::int32_t TieStartX = -1, TieStopX = -1;
    std::int16_t KeyIndex = 0;
    std::int16_t MeasureNumber = 0;
    std::int16_t Dynamics = 0; ///< inserted notes only
    std::int16_t Voice = 0, Staff = 0;
    bool UpperStaff = false;
    bool TieStop = false;
    bool Accidental = false;
    bool Chord = false;
    bool OpenString = false;
    bool Inserted = false;
    bool InvertedMordent = false;
    bool Rest = false;
    bool Grace = false;
    std::string StemText;
    std::string Orientation;
};

constexpr int kChainKeys = 89; ///< tied chains are followed per key index 0..88

/// The notes of one key joined by ties so far.
struct TiedChain {
    std::int32_t first = -1; ///< the entry that starts the chain; -1 when no chain is open
    std::int16_t voice = 0;  ///< voice of the chain's last note
};

/// Everything the reader keeps while it walks one document. Page lengths are score units (32-bit;
/// an operation whose result would not fit is skipped). Musical time is exact (quarter notes as
/// fractions) and becomes ticks only in the note entries.
///
/// Time: each part has one cursor that all its voices share. A note or rest starts at the cursor
/// and moves it on by its duration; a chord member starts with the note before it; a grace note
/// takes no time; backup and forward move the cursor whatever voice they name, a backup no further
/// back than the measure's start. A measure ends at the furthest point reached in it, and the next
/// one starts there. Every part starts at 0.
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
    Decimal Divisions{1, 1}; ///< divisions per quarter in force (1 until a score gives them)
    ExactTime Cursor;
    ExactTime MeasureStart;
    ExactTime MeasureEnd; ///< the furthest point the cursor reached in this measure
    ExactTime LastStart;  ///< start of the part's previous note or rest: where a chord member starts
    std::int16_t MeasureNumber = 0;
    /// Per key index, the open tied chain on that key.
    std::array<TiedChain, kChainKeys> Chains{};
    std::int16_t CurrentVoice = 0;
    std::int16_t CurrentStaff = 0;
    bool UpperStaffFlag = false;
    std::int16_t CurrentDynamics = 80;
    std::string StemText;
    std::string TieOrientationText;
    std::int32_t FirstMeasureLength = 0;

    std::vector<NoteEntry> events;
    /// Realizations already fetched in this read, by address (null: the fetch failed).
    std::map<std::string, std::shared_ptr<pugi::xml_document>> realizations;
    std::int64_t insertedNotes = 0; ///< notes read from realizations so far

    /// The time a `duration` element takes at the divisions in force; 0 when it has no usable
    /// value (missing, not a number, negative, or beyond the 32-bit tick range).
    ExactTime DurationOf(const pugi::xml_node& duration) const;
    /// Moves the cursor on by d; a move past the 32-bit tick range is skipped.
    void Advance(ExactTime d);
    /// Moves the cursor back by d, not before the measure's start.
    void Backup(ExactTime d);
};

// One reader per element; each takes the element and changes the state.
void ReadDefaults(ReaderState& st, const pugi::xml_node& defaults);
void ReadPrint(ReaderState& st, const pugi::xml_node& print);
void ReadAttributes(ReaderState& st, const pugi::xml_node& attributes);
void ReadForward(ReaderState& st, const pugi::xml_node& forward);
void ReadBackup(ReaderState& st, const pugi::xml_node& backup);
void ReadMeasureStart(ReaderState& st, const pugi::xml_node& measure);
void ReadDirection(ReaderState& st, const pugi::xml_node& direction);
void ReadScoreNote(ReaderState& st, const pugi::xml_node& note);
void ReadMeasureEnd(ReaderState& st, const pugi::xml_node& measure);
void ReadRealization(ReaderState& st, std::string_view words, const pugi::xml_node& directionType,
                     const pugi::xml_node& direction);
void BuildTables(ReaderState& st, PracticeRange& range, ReaderObserver& observer);

/// The grouping pass over filled tables (Notes, PositionStart, PositionNote, RightHandPosition):
/// AccidentalOrdinal, ChordOnsets and tie orientations, in O(N log N) with the results of a walk
/// that visits every group once per member. accidentalAt is by position.
void GroupPositions(ScoreTables& t, const std::vector<bool>& accidentalAt, ReaderObserver& observer);

} // namespace scorvia
