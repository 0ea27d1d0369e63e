#pragma once

#include "layout/score_model.h"
#include "layout/spacing.h"

#include <vector>

namespace scorvia::layout {

/// The page as the engraving reads it from `defaults`, in score units.
struct PageGeometry {
    double scale = 1;          ///< score units per tenth
    double systemWidth = 0;    ///< from the system's left edge to the end of its staff lines
    double systemLeft = 0;     ///< the defaults' system left margin
    double systemDistance = 0; ///< between systems, from the defaults
    double staffDistance = 0;  ///< between the two staves of a system, from the defaults
};

/// Adds to the document's `defaults` (creating it when missing) whatever of scaling, page size
/// and margins, system distance and (for two staves) staff distance it lacks. Returns whether
/// anything was added.
bool FillDefaults(ScoreModel& model);

/// Reads the page geometry from the document's `defaults`.
PageGeometry ReadPageGeometry(const ScoreModel& model);

/// Decides where systems start (the file's breaks, or breaks that fill each system to the page
/// width when the file has none and its measures need the pass or overflow), justifies the
/// measures the pass lays out, writes their widths, and adds the `print` elements the breaks
/// need. Returns the number of systems.
int LayOutSystems(ScoreModel& model, std::vector<MeasureSpacing>& spacing, const PageGeometry& page);

/// Gives the systems that start at prints the pass added the distances their notes and stems
/// need: below the system before, and between the two staves. Run after the stems are set.
void SetSystemDistances(ScoreModel& model, const std::vector<MeasureSpacing>& spacing,
                        const PageGeometry& page);

} // namespace scorvia::layout
