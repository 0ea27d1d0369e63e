#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace scorvia {

/// The stored kinds of the display-list commands, as the text forms print them.
enum CommandKind : std::int16_t {
    kCmdLine = 1,        ///< line (mode 0), box outline (1) or filled box (2)
    kCmdBezier = 2,      ///< one cubic segment through points, score units
    kCmdForeColour = 3,  ///< pen and text colour
    kCmdBackColour = 4,  ///< background colour
    kCmdFontName = 5,    ///< font name in text
    kCmdFontSize = 6,    ///< font size in points
    kCmdText = 7,        ///< print text with the cell's top-left corner at (x, y)
    kCmdBrace = 8,       ///< picture of Image2 (brace) stretched into the box
    kCmdTieDown = 9,     ///< picture of Image3 (tie bending down)
    kCmdTieUp = 10,      ///< picture of Image4 (tie bending up)
    kCmdBold = 11,       ///< bold on/off
    kCmdItalic = 12,     ///< italic on/off
    kCmdFillStyle = 13,  ///< 0 solid, 1 transparent
    kCmdFillColour = 14, ///< fill colour in mode
    kCmdPolygon = 15,    ///< filled four-point polygon, score units
};

/// Line modes of a line command.
enum LineMode : std::int32_t { kLinePlain = 0, kLineBox = 1, kLineFilledBox = 2 };

/// The raster operation every picture command passes: source AND destination, so white never
/// erases what lies under it.
constexpr std::int32_t kSrcAnd = 0x8800C6;

/// The music font's name in the display list.
inline constexpr const char* kMusicFont = "Brevant";
inline constexpr const char* kTextFont = "Times New Roman";

// One struct per kind of command. Lines, texts and pictures hold twips (15 per score unit);
// Bezier and polygon points hold score units.

/// A line, box outline or filled box between two corners, in its own colour.
struct LineCommand {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t colour = 0;
    std::int32_t mode = kLinePlain;
    std::int32_t note = -1; ///< note index the line belongs to (a stem), or -1
};
/// Text at the top-left corner of its cell, in the fore colour and font in force.
struct TextCommand {
    std::string text;
    std::int32_t x = 0, y = 0;
    std::int32_t note = -1; ///< note index the text belongs to (a head), or -1
};
/// A picture (brace or tie) stretched into a box.
struct PictureCommand {
    std::int16_t kind = kCmdBrace; ///< kCmdBrace, kCmdTieDown or kCmdTieUp
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t rasterOp = kSrcAnd;
};
struct BezierCommand {
    std::array<std::int32_t, 8> points{}; ///< x0, y0 .. x3, y3
};
struct PolygonCommand {
    std::array<std::int32_t, 8> points{}; ///< x0, y0 .. x3, y3, filled
};
struct ForeColourCommand {
    std::int32_t colour = 0;
};
struct BackColourCommand {
    std::int32_t colour = 0;
};
struct FontNameCommand {
    std::string name;
};
struct FontSizeCommand {
    std::int16_t points = 0;
};
struct BoldCommand {
    bool on = false;
};
struct ItalicCommand {
    bool on = false;
};
struct FillStyleCommand {
    std::int32_t style = 0; ///< 0 solid, 1 transparent
};
struct FillColourCommand {
    std::int32_t colour = 0;
};

/// One recorded drawing command.
using DrawCommand = std::variant<LineCommand, TextCommand, PictureCommand, BezierCommand, PolygonCommand,
                                 ForeColourCommand, BackColourCommand, FontNameCommand, FontSizeCommand,
                                 BoldCommand, ItalicCommand, FillStyleCommand, FillColourCommand>;

/// The stored kind of a command (1..15).
inline std::int16_t KindOf(const DrawCommand& command) {
    struct Kind {
        std::int16_t operator()(const LineCommand&) const { return kCmdLine; }
        std::int16_t operator()(const TextCommand&) const { return kCmdText; }
        std::int16_t operator()(const PictureCommand& c) const { return c.kind; }
        std::int16_t operator()(const BezierCommand&) const { return kCmdBezier; }
        std::int16_t operator()(const PolygonCommand&) const { return kCmdPolygon; }
        std::int16_t operator()(const ForeColourCommand&) const { return kCmdForeColour; }
        std::int16_t operator()(const BackColourCommand&) const { return kCmdBackColour; }
        std::int16_t operator()(const FontNameCommand&) const { return kCmdFontName; }
        std::int16_t operator()(const FontSizeCommand&) const { return kCmdFontSize; }
        std::int16_t operator()(const BoldCommand&) const { return kCmdBold; }
        std::int16_t operator()(const ItalicCommand&) const { return kCmdItalic; }
        std::int16_t operator()(const FillStyleCommand&) const { return kCmdFillStyle; }
        std::int16_t operator()(const FillColourCommand&) const { return kCmdFillColour; }
    };
    return std::visit(Kind{}, command);
}

/// The commands of one system of the score.
struct SystemBand {
    std::int32_t y = 0;     ///< score units: running page height when the band was closed
    std::int32_t count = 0; ///< commands recorded in the band
    std::vector<DrawCommand> commands;
};

} // namespace scorvia
