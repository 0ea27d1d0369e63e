#pragma once

#include "model/document_source.h"
#include "model/practice_range.h"
#include "model/score_tables.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace scorvia {

/// What the note reader needs to know beyond the document.
struct ReaderSettings {
    /// Folder or http(s) address above "/xml/" where ornament realizations are looked up.
    std::string ServerBase;
    /// The application folder, where the trace log lives.
    std::string AppPath;
    bool TraceEnabled = false;
    /// Vertical twips per screen pixel, for ScoreHeightTwips.
    std::int32_t TwipsPerPixel = 15;
};

/// The window effects of a read: the window layer disables itself, stops its timers and shows the
/// progress bar through this interface. All calls come from the reader's own thread; every default
/// does nothing.
class ReaderObserver {
public:
    virtual ~ReaderObserver() = default;
    /// Reading starts: disable the window, busy pointer, stop Timer1 and Timer2, reset the
    /// metronome mark's beat unit to a plain quarter.
    virtual void ReaderStarted() {}
    /// The grouping pass is about to run over positions 0..last (last is -1 for an empty score).
    virtual void ProgressRange(std::int32_t /*last*/) {}
    /// Position p has been grouped; the window may run pending events here.
    virtual void ProgressStep(std::int32_t /*position*/) {}
    /// Reading ended: hide the progress bar, start Timer1 and Timer2, enable the window, normal
    /// pointer.
    virtual void ReaderFinished() {}
};

/// The note reader: turns a loaded score-partwise document into the note table and its companion
/// tables, and fetches the ornament realizations that "XML ..." words directions name (one path
/// segment below ServerBase + "/xml/"; other names are skipped). It never throws: an element or
/// number it cannot use is skipped and the reader goes on. RangeEndOrdinal and ScoreLastOrdinal
/// are raised to the last start time, never lowered.
///
/// Time is exact: one position per part shared by all its voices (backup and forward move it,
/// a measure ends at the furthest point reached, every part starts at 0, hidden notes and rests
/// keep their time); StartTime is that position rounded to the nearest tick. The reader also
/// writes each note's KeyIndex, Duration (a tied chain's whole length on its first note),
/// MeasureNumber and IsGrace, so nothing that judges needs an engraving pass first.
///
/// Notes are counted in document order (parts, measures, notes; inserted realization notes at
/// their direction), skipping rests and notes with print-object="no" and nothing else; the
/// engraving pass must count the same way. An InsertRecord's InsertKey is the words text with
/// surrounding white space removed.
void SortNotesEX(const pugi::xml_document& document, ScoreTables& tables, PracticeRange& range,
                 const ReaderSettings& settings, DocumentSource& source, ReaderObserver* observer = nullptr);

} // namespace scorvia
