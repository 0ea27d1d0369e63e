#pragma once

#include "model/practice_range.h"
#include "model/score_tables.h"

#include <memory>

namespace pugi {
class xml_document;
}

namespace scorvia {

/// The loaded score: the document the reader and the engraving walk, the note table with the
/// tables derived from it, and the practice range. Replaced by every load; between loads only the
/// range (pointing) and the run's marks in the note table change. Derives from the tables so the
/// many readers of `Notes` and the position tables reach them directly.
struct Score : ScoreTables {
    /// Null before a load.
    std::shared_ptr<pugi::xml_document> Document;
    PracticeRange range;
};

} // namespace scorvia
