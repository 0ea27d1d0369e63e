#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scorvia {

/// Command types of the display list. The values are the stored kinds; anything outside 1..15 is
/// recorded but never painted.
enum CommandKind : std::int16_t {
    kCmdLine = 1,        ///< line (mode 0), box outline (1) or filled box (2)
    kCmdBezier = 2,      ///< one cubic segment through points, score units
    kCmdForeColour = 3,  ///< pen and text colour
    kCmdBackColour = 4,  ///< background colour
    kCmdFontName = 5,    ///< font name in text
    kCmdFontSize = 6,    ///< font size in points
    kCmdText = 7,        ///< print text with the cell's top-left corner at (x1, y1)
    kCmdBrace = 8,       ///< picture of Image2 (brace) stretched into the box
    kCmdTieDown = 9,     ///< picture of Image3 (tie bending down)
    kCmdTieUp = 10,      ///< picture of Image4 (tie bending up)
    kCmdBold = 11,       ///< bold on/off
    kCmdItalic = 12,     ///< italic on/off
    kCmdFillStyle = 13,  ///< 0 solid, 1 transparent
    kCmdFillColour = 14, ///< fill colour in mode
    kCmdPolygon = 15,    ///< filled four-point polygon, score units
};

/// Line modes of a kCmdLine command.
enum LineMode : std::int32_t { kLinePlain = 0, kLineBox = 1, kLineFilledBox = 2 };

/// The raster operation every picture command passes: source AND destination, so white never
/// erases what lies under it.
constexpr std::int32_t kSrcAnd = 0x8800C6;

/// The music font's name in the display list.
inline constexpr const char* kMusicFont = "Brevant";
inline constexpr const char* kTextFont = "Times New Roman";

/// One recorded drawing command. Lines, texts and pictures hold twips (15 per score unit); Bezier
/// and polygon points hold score units. Fields a kind does not use stay 0.
struct DrawCommand {
    std::int16_t kind = 0;
    std::string text;            ///< font name (5) or text to print (7)
    std::int16_t fontSize = 0;   ///< points (6)
    std::int32_t x1 = 0, y1 = 0; ///< first point, text position or picture position
    std::int32_t x2 = 0, y2 = 0; ///< second point of a line; width and height of a picture
    std::int32_t colour = 0;     ///< kinds 1, 3, 4
    std::int32_t mode = 0;       ///< line mode (1), fill style (13), fill colour (14), raster op (8..10)
    bool flag = false;           ///< bold (11) or italic (12)
    std::array<std::int32_t, 8> points{}; ///< x0, y0 .. x3, y3 (2, 15)
    std::int32_t note = -1;               ///< note index the line or text belongs to, or -1
};

/// The commands of one system of the score.
struct SystemBand {
    std::int32_t y = 0;     ///< score units: running page height when the band was closed
    std::int32_t count = 0; ///< commands recorded in the band
    std::vector<DrawCommand> commands;
};

} // namespace scorvia
