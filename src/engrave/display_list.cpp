/*
 * Records drawing commands into a display list split into bands, one band per system. The list
 * keeps the index of the band being recorded (CurrentBand) and a running count for it
 * (BandCommandCount). Each Record function rounds its coordinates with nearest and hands a typed
 * command to AppendDrawCommand. CloseBand stores the running count and a height in the current
 * band, and StartNextBand does that before opening a fresh band. ResetDisplayList must run first,
 * because every other function indexes Bands by CurrentBand without a check.
 */
#include "engrave/display_list.h"

#include "model/nearest.h"

#include <utility>
#include <vector>

namespace scorvia {

namespace {

// Only a capacity hint for each new band's command vector; a band still grows past it.
constexpr std::size_t kBandRoom = 101;

SystemBand NewBand() {
    SystemBand band;
    band.commands.reserve(kBandRoom);
    return band;
}

// Rounds with nearest, then narrows to 16 bits through toInt16; RecordFontSize(…, 30) stores 30.
std::int16_t Short(double d) {
    return toInt16(nearest(d), 0);
}

// Each of the eight values is rounded on its own, so a point's x and y never influence each other.
std::array<std::int32_t, 8> Rounded(const std::array<double, 8>& points) {
    std::array<std::int32_t, 8> p{};
    for (std::size_t i = 0; i < 8; ++i) {
        p[i] = nearest(points[i]);
    }
    return p;
}

} // namespace

void ResetDisplayList(DisplayList& view) {
    view.Bands.clear();
    view.Bands.push_back(NewBand());
    view.CurrentBand = 0;
    view.BandCommandCount = 0;
}

// The running counter is left as it is; StartNextBand zeroes it, so CloseBand alone can be called
// again for the same band with a newer count.
void CloseBand(DisplayList& view, std::int32_t y) {
    SystemBand& band = view.Bands[static_cast<std::size_t>(view.CurrentBand)];
    band.count = view.BandCommandCount;
    band.y = y;
}

// CloseBand has to run before CurrentBand moves, so the count and y go to the band being finished;
// the pushed band is the one CurrentBand then names, as long as CurrentBand was the last index.
void StartNextBand(DisplayList& view, std::int32_t y) {
    CloseBand(view, y);
    view.BandCommandCount = 0;
    view.CurrentBand += 1;
    view.Bands.push_back(NewBand());
}

void AppendDrawCommand(DisplayList& view, DrawCommand command) {
    std::vector<DrawCommand>& commands = view.Bands[static_cast<std::size_t>(view.CurrentBand)].commands;
    // The band's array always holds exactly the recorded commands; growing keeps what is there.
    commands.resize(static_cast<std::size_t>(view.BandCommandCount));
    commands.push_back(std::move(command));
    view.BandCommandCount += 1;
}

void RecordLine(DisplayList& view, double x1, double y1, double x2, double y2, std::int32_t colour,
                std::int32_t mode, std::int32_t note) {
    AppendDrawCommand(view,
                      LineCommand{nearest(x1), nearest(y1), nearest(x2), nearest(y2), colour, mode, note});
}

void RecordBezier(DisplayList& view, const std::array<double, 8>& points) {
    AppendDrawCommand(view, BezierCommand{Rounded(points)});
}
void RecordPolygon(DisplayList& view, const std::array<double, 8>& points) {
    AppendDrawCommand(view, PolygonCommand{Rounded(points)});
}

void RecordForeColour(DisplayList& view, std::int32_t colour) {
    AppendDrawCommand(view, ForeColourCommand{colour});
}
void RecordBackColour(DisplayList& view, std::int32_t colour) {
    AppendDrawCommand(view, BackColourCommand{colour});
}

void RecordFontName(DisplayList& view, const std::string& name) {
    AppendDrawCommand(view, FontNameCommand{name});
}

void RecordFontSize(DisplayList& view, double points) {
    AppendDrawCommand(view, FontSizeCommand{Short(points)});
}

void RecordText(DisplayList& view, const std::string& text, double x, double y, std::int32_t note) {
    AppendDrawCommand(view, TextCommand{text, nearest(x), nearest(y), note});
}

void RecordPicture(DisplayList& view, std::int16_t kind, double x, double y, double width, double height,
                   std::int32_t rasterOp) {
    AppendDrawCommand(
        view, PictureCommand{kind, nearest(x), nearest(y), nearest(width), nearest(height), rasterOp});
}

void RecordBold(DisplayList& view, bool on) {
    AppendDrawCommand(view, BoldCommand{on});
}
void RecordItalic(DisplayList& view, bool on) {
    AppendDrawCommand(view, ItalicCommand{on});
}

void RecordFillStyle(DisplayList& view, std::int32_t style) {
    AppendDrawCommand(view, FillStyleCommand{style});
}
void RecordFillColour(DisplayList& view, std::int32_t colour) {
    AppendDrawCommand(view, FillColourCommand{colour});
}

// The current band's stored count is only as fresh as its last close, so the live BandCommandCount
// stands in for it: closed bands of 5 and 3 plus 4 commands recorded in band 2 give 12.
std::int64_t CommandTotal(const DisplayList& view) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < view.Bands.size(); ++i) {
        total +=
            static_cast<std::int32_t>(i) == view.CurrentBand ? view.BandCommandCount : view.Bands[i].count;
    }
    return total;
}

} // namespace scorvia
