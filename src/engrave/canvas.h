#pragma once

#include "state/device_mapping.h"

#include <array>
#include <cstdint>
#include <string>

namespace scorvia {

/// The pictures a picture command stretches into its box.
enum class PictureId : std::int16_t {
    Brace,   ///< Image2: the brace joining the two staves of a system
    TieDown, ///< Image3: a tie arc bending down
    TieUp,   ///< Image4: a tie arc bending up
};

/// A drawing surface with a persistent image: the only thing that paints. The replay of the
/// display list drives it; engraving only asks it for text widths. Coordinates are logical units
/// (score units under the score mapping, pixels under the default mapping); colours are 0x00BBGGRR.
/// Text positions are the top-left corner of the character cell. Implementations keep the current
/// colours, font and fill style as state, like a picture box does.
class Canvas {
public:
    virtual ~Canvas() = default;

    /// Size of the surface in device pixels; the image is cleared when it changes.
    virtual void Resize(std::int32_t widthPx, std::int32_t heightPx) = 0;
    /// Fills the whole surface with the background colour.
    virtual void Clear() = 0;
    virtual void SetMapping(const DeviceMapping& mapping) = 0;

    virtual void SetForeColour(std::int32_t colour) = 0;
    virtual std::int32_t ForeColour() const = 0;
    virtual void SetBackColour(std::int32_t colour) = 0;
    virtual void SetFontName(const std::string& name) = 0;
    virtual void SetFontSize(double points) = 0;
    virtual void SetBold(bool on) = 0;
    virtual void SetItalic(bool on) = 0;
    /// 0 solid, 1 transparent (the only two styles the engraving uses).
    virtual void SetFillStyle(std::int32_t style) = 0;
    virtual void SetFillColour(std::int32_t colour) = 0;

    /// A line (mode 0), a box outline (1) or a filled box (2) with these corners, one device pixel
    /// wide, both corners included. Other modes draw nothing.
    virtual void Line(double x1, double y1, double x2, double y2, std::int32_t colour, std::int32_t mode) = 0;
    /// Prints text in the current font and fore colour with the cell's top-left corner at (x, y).
    virtual void Print(const std::string& text, double x, double y) = 0;
    /// Stretches a picture into the box; its white parts leave the surface untouched.
    virtual void PaintPicture(PictureId picture, double x, double y, double width, double height) = 0;
    /// One cubic Bezier segment in the fore colour; points x0, y0 .. x3, y3.
    virtual void Bezier(const std::array<double, 8>& points) = 0;
    /// A four-point polygon outlined in the fore colour and filled per fill style and colour.
    virtual void Polygon(const std::array<double, 8>& points) = 0;

    /// Width of text in the current font, logical units.
    virtual double TextWidth(const std::string& text) = 0;

    /// Makes the finished image the visible one (Picture2 shows Picture1's image).
    virtual void CopyToPicture2() = 0;
};

} // namespace scorvia
