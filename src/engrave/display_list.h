#pragma once

#include "state/score_view.h"

#include <array>
#include <cstdint>
#include <string>

namespace scorvia {

/// Starts a new list: one band with room for 101 commands, nothing recorded.
void ResetDisplayList(DisplayList& view);
/// Closes the current band at running height y (its count becomes BandCommandCount).
void CloseBand(DisplayList& view, std::int32_t y);
/// Closes the current band and opens the next one.
void StartNextBand(DisplayList& view, std::int32_t y);

/// Appends a command built elsewhere.
void AppendDrawCommand(DisplayList& view, DrawCommand command);

// Typed recording, one function per kind. Line and text coordinates are twips, points are score
// units, exactly as stored.
void RecordLine(DisplayList& view, double x1, double y1, double x2, double y2, std::int32_t colour,
                std::int32_t mode = kLinePlain, std::int32_t note = -1);
void RecordBezier(DisplayList& view, const std::array<double, 8>& points);
void RecordPolygon(DisplayList& view, const std::array<double, 8>& points);
void RecordForeColour(DisplayList& view, std::int32_t colour);
void RecordBackColour(DisplayList& view, std::int32_t colour);
void RecordFontName(DisplayList& view, const std::string& name);
void RecordFontSize(DisplayList& view, double points);
void RecordText(DisplayList& view, const std::string& text, double x, double y, std::int32_t note = -1);
void RecordPicture(DisplayList& view, std::int16_t kind, double x, double y, double width, double height,
                   std::int32_t rasterOp = kSrcAnd);
void RecordBold(DisplayList& view, bool on);
void RecordItalic(DisplayList& view, bool on);
void RecordFillStyle(DisplayList& view, std::int32_t style);
void RecordFillColour(DisplayList& view, std::int32_t colour);

/// Total number of commands in the closed bands and the one being recorded.
std::int64_t CommandTotal(const DisplayList& view);

} // namespace scorvia
