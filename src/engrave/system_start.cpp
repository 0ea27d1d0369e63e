// A `print` element starts a system: a new band of the display list, the system's geometry,
// its staves, brace, left barline and measure number, and the clefs and key it starts with.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "state/colours.h"

#include <string_view>

namespace scorvia {

using namespace colours;

namespace {

// The view-top shift: 0 with the callers' ViewTop of 0; it raises the shift flag when the note
// whose index equals the play position lies below the first system.
std::int32_t ViewTopShift(WalkState& ws) {
    Engraving& e = ws.results;
    const auto& tops = ws.score.PositionSystemTop;
    const std::int32_t pos = ws.options.playPosition;
    std::int32_t y0 = 0;
    if (pos >= 0 && static_cast<std::size_t>(pos) < tops.size()) {
        y0 = tops[static_cast<std::size_t>(pos)];
    }
    if (e.ViewTop < y0) {
        if (!ws.shiftFlag) {
            e.ViewTopPosition = static_cast<std::int16_t>(pos);
        }
        ws.shiftFlag = true;
        return e.ViewTop;
    }
    e.ViewTop = y0;
    return y0;
}

void DrawStaves(WalkState& ws) {
    DisplayList& v = ws.view;
    for (int k = 0; k < 5; ++k) {
        const double y = (ws.T + 40 + 10 * k) * 15.0;
        RecordLine(v, ws.L * 15.0, y, ws.E * 15.0, y, kBlack);
    }
    if (ws.S > 0) {
        for (int k = 0; k < 5; ++k) {
            const double y = (ws.T + 80 + ws.S + 10 * k) * 15.0;
            RecordLine(v, ws.L * 15.0, y, ws.E * 15.0, y, kBlack);
        }
        RecordPicture(v, kCmdBrace, ws.L * 15.0 - 195, (ws.T + 40) * 15.0, 195, ws.S * 15.0 + 1200, kSrcAnd);
    }
    RecordLine(v, ws.L * 15.0, (ws.T + 40) * 15.0, ws.L * 15.0, ws.BarBottom() * 15.0, kBlack);
}

// The element after the print, or the one after that when the first is not attributes.
pugi::xml_node AttributesAfter(pugi::xml_node print) {
    pugi::xml_node next = NextElement(print);
    if (next && BaseName(next) != "attributes") {
        next = NextElement(next);
    }
    return next && BaseName(next) == "attributes" ? next : pugi::xml_node();
}

} // namespace

void StartSystem(WalkState& ws, pugi::xml_node print) {
    DisplayList& v = ws.view;
    PageLayout& lay = ws.layout;
    // A print that says it is not a break (new-system "no" without a new page) continues the
    // system; some programs write one in every measure.
    if (std::string_view(print.attribute("new-system").value()) == "no" &&
        std::string_view(print.attribute("new-page").value()) != "yes" && ws.M > 0) {
        return;
    }
    // Ties and slurs still open end at the right edge of the system just finished, in its band.
    if (ws.M > 0) {
        EndSystemCurves(ws);
    }
    // 1. new-page and page-number have no effect: pages are not shown.
    const bool overlay = ws.overlay && ws.overlayIndex + 1 < static_cast<std::int32_t>(ws.systems.size());
    if (ws.overlay && !overlay) {
        EndOverlay(ws); // more systems than the first part had: go on below as usual
    }
    // 2. a new band for every system after a break
    if (overlay) {
        if (ws.overlayIndex >= 0) {
            v.Bands[static_cast<std::size_t>(v.CurrentBand)].count = v.BandCommandCount;
        }
        ws.overlayIndex += 1;
        v.CurrentBand = ws.systems[static_cast<std::size_t>(ws.overlayIndex)].band;
        v.BandCommandCount = v.Bands[static_cast<std::size_t>(v.CurrentBand)].count;
    } else if (print.attribute("new-system")) {
        StartNextBand(v, ws.R);
    }
    ws.previousT = ws.T;
    ws.previousS = ws.S;
    // 3. staff distance of this system
    lay.staffDistance = lay.defaultStaffDistance;
    lay.staff2Offset = lay.defaultStaffDistance - 20;
    lay.systemRightMargin = 0; // only a system's own print shortens it
    ReadPrintLayout(lay, print);
    if (overlay && lay.staffDistance <= 0) {
        lay.staffDistance = 60; // the lower staff needs a place even when the file gives none
        lay.staff2Offset = 40;
    }
    if (lay.staffDistance > 0 && ws.N < 2) {
        ws.N = 2;
    }
    ws.S = lay.staffDistance;
    // 4. a system after the first continues what is still open
    if (ws.M > 0) {
        ws.laterSystem = true;
    }
    // 5. left edge
    ws.L = lay.systemLeftMargin + 20;
    ws.M = ws.L;
    ws.E = lay.lineWidth - lay.systemRightMargin;
    lay.systemLeftMargin = 0;
    lay.systemRightMargin = 0;
    // 6, 7. vertical place of the system
    const std::int32_t shift = ViewTopShift(ws);
    if (overlay) {
        const SystemRecord& r = ws.systems[static_cast<std::size_t>(ws.overlayIndex)];
        ws.T = r.T;
        ws.L = ws.M = r.L;
    } else {
        ws.T = lay.systemDistance + ws.R - shift;
        ws.R += ws.N * 40 + ws.S + lay.systemDistance;
    }
    ws.Y1 = ws.T;
    ws.Y2 = ws.T + lay.staff2Offset;
    if (ws.Y2 == 0) {
        ws.Y2 = 1;
    }
    ws.partOrigin = ws.partId == "P2" || overlay ? ws.Y2 : ws.Y1;
    if (ws.partIndex == 0) {
        ws.systems.push_back({v.CurrentBand, ws.T, ws.L});
    }
    ws.notes.Y = ws.partOrigin;
    // 8, 9. colour, text font, credits of the first system
    RecordForeColour(v, kBlack);
    RecordFontName(v, kTextFont);
    if (ws.creditsPending) {
        DrawCredits(ws);
        ws.creditsPending = false;
    }
    // 10. measure number
    RecordFontSize(v, 12);
    if (ws.measureNumber > 1) {
        RecordText(v, ws.measure.attribute("number").value(), ws.L * 15.0, ws.T * 15.0);
    }
    RecordFontName(v, kMusicFont);
    RecordFontSize(v, 30);
    // 11..13. staves, brace, left barline
    DrawStaves(ws);
    // 14. clefs, key and time at the system start
    SignState& signs = ws.signs;
    signs.keyOffset1 = 0;
    signs.keyOffset2 = 0;
    signs.startHadTime = false;
    signs.startHadKey = false;
    if (pugi::xml_node attributes = AttributesAfter(print)) {
        CheckSystemStartAttributes(ws, attributes);
        ws.systemStart = true;
    }
    DrawSystemStartSigns(ws);
    // 15. ties, slurs and octave brackets still open go on in this system
    if (ws.laterSystem) {
        ContinueCurves(ws);
        ContinueOctaveShifts(ws);
        ws.laterSystem = false;
    }
}

} // namespace scorvia
