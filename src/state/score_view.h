#pragma once

#include "state/device_mapping.h"
#include "state/draw_command.h"

#include <array>
#include <cstdint>
#include <vector>

namespace scorvia {

class Canvas;

/// A note the progress display has repainted in a highlight colour.
struct MarkedNote {
    std::int32_t note = -1; ///< note index, -1 = empty
    std::int32_t colour = 0;
};

constexpr int kMarkedNoteSlots = 11;

/// The commands an engraving records, in bands, one per system. Data only; the procedures are in
/// display_list.h.
struct DisplayList {
    std::vector<SystemBand> Bands = std::vector<SystemBand>(1);
    std::int32_t CurrentBand = 0;      ///< band being recorded
    std::int32_t BandCommandCount = 0; ///< index of the next command in the current band
};

/// The score view of the main window: the display list of the last engraving, the two view
/// offsets, the notes painted over the list, and the picture the list is replayed onto.
/// Data only; the procedures are in display_list.h and replay.h.
struct ScoreView : DisplayList {
    std::int32_t LastDrawnOffset = 0; ///< whole-unit view offset of the last replay

    // --- view offsets (score units) -------------------------------------------------------
    /// Moved by the progress display and the run timer. 32-bit: long scores run past 32767 units.
    std::int32_t FollowOffset = 0;
    float ScrollOffset = 0; ///< moved by the slider and by dragging

    std::array<MarkedNote, kMarkedNoteSlots> MarkedNotes{};

    // --- mappings of Picture1 -------------------------------------------------------------
    bool DefaultMappingSaved = false;
    DeviceMapping SavedDefaultMapping; ///< the main window's own (pixel) mapping
    DeviceMapping Mapping;             ///< the mapping now in force on Picture1
    /// The file's staff size against the usual 7.2319 mm (its millimetres / 7.2319): the score
    /// mapping shows 1 / Zoom times as many score units, so a page of a smaller staff still fits.
    double Zoom = 1;

    // --- the pictures ---------------------------------------------------------------------
    /// The surface Picture1 paints on; not owned. Null without a window: engraving still records
    /// and replays then only update the offsets.
    Canvas* Picture1 = nullptr;
};

} // namespace scorvia
