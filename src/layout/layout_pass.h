#pragma once

#include <pugixml.hpp>

namespace scorvia {

/// What the layout pass filled in (counts are for tests and diagnostics).
struct LayoutSummary {
    bool defaultsAdded = false; ///< something was added to `defaults` (or `defaults` itself)
    int measuresLaidOut = 0;    ///< measures whose notes or width the pass placed
    int systems = 0;            ///< systems of the score after the pass
    int printsAdded = 0;        ///< `print` elements added (first system and breaks)
    int beamGroups = 0;         ///< beam groups added (only for a score without beams)
    int stemsAdded = 0;         ///< `stem` elements added
    int restsPlaced = 0;        ///< rests given a display position
};

/// Computes the layout a MusicXML score leaves out and writes it into the document, so that the
/// engraving, which places everything where the file says, can draw any well-formed score:
/// defaults (scaling, page, system and staff distances), note default-x and measure widths from
/// duration-based spacing, system breaks filling the page width, stem directions and lengths,
/// beams for a score without any, and the rests of multi-voice staves. Every value the file gives
/// is left as it is; a score with full layout comes out unchanged. A pure function of the
/// document: it reads no clock, file or setting. document may be the document or its
/// `score-partwise` element.
LayoutSummary LayOutScore(pugi::xml_node document);

} // namespace scorvia
