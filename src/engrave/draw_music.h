#pragma once

#include "model/practice_range.h"
#include "model/score_tables.h"
#include "state/device_mapping.h"
#include "state/engraving.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace scorvia {

class Canvas;

/// How to engrave: the whole score or the practice range, and the view the result is for.
struct EngraveOptions {
    /// False: notes outside the practice range are drawn in light red and the measures the walk
    /// finds leave the range as it is.
    bool wholeScore = true;
    /// The play position the view starts at, and the view top (score units) it is scrolled to.
    std::int32_t playPosition = 0;
    std::int32_t viewTop = 0;
    /// The score mapping of the picture: measure boxes, note hit boxes and ornament boxes come out
    /// in its device pixels.
    DeviceMapping mapping;
    /// Measures text widths (already in the score mapping); null measures by a fixed rule.
    Canvas* measure = nullptr;
    std::int32_t backColour = 0xFFFFFF; ///< the picture's background, for what a sign blanks out
    bool trace = false;                 ///< write the walk's steps to the trace log...
    std::string tracePath;              ///< ...in this folder
};

/// Engraves a MusicXML score (the first `score-partwise` under document) read into score and
/// range: the display list, one band per system, the picture fields of the notes (the reader's
/// numbering: rests and notes with print-object "no" are skipped), the repeat table, the measure
/// boxes and the score's tempo. Writes nothing else. Never fails on bad input: what cannot be read
/// is skipped.
EngraveResult DrawMusic(const ScoreTables& score, const PracticeRange& range, const pugi::xml_node& document,
                        const EngraveOptions& options);

/// The file's staff size as a zoom of the view: 1 without a scaling.
double FileZoom(const pugi::xml_node& document);

} // namespace scorvia
