#pragma once

#include "engrave/canvas.h"

#include <string>
#include <vector>

namespace scorvia {

/// A canvas without pixels: it keeps its state like a real one and writes every drawing call as
/// one line of text, so tests can read what a replay painted. Text widths come from a fixed rule
/// (half the font's em per character) so results do not depend on installed fonts.
class RecordingCanvas : public Canvas {
public:
    void Resize(std::int32_t widthPx, std::int32_t heightPx) override;
    void Clear() override;
    void SetMapping(const DeviceMapping& mapping) override;
    void SetForeColour(std::int32_t colour) override { m_fore = colour; }
    std::int32_t ForeColour() const override { return m_fore; }
    void SetBackColour(std::int32_t colour) override { m_back = colour; }
    void SetFontName(const std::string& name) override { m_font = name; }
    void SetFontSize(double points) override { m_size = points; }
    void SetBold(bool on) override { m_bold = on; }
    void SetItalic(bool on) override { m_italic = on; }
    void SetFillStyle(std::int32_t style) override { m_fillStyle = style; }
    void SetFillColour(std::int32_t colour) override { m_fillColour = colour; }
    void Line(double x1, double y1, double x2, double y2, std::int32_t colour, std::int32_t mode) override;
    void Print(const std::string& text, double x, double y) override;
    void PaintPicture(PictureId picture, double x, double y, double width, double height) override;
    void Bezier(const std::array<double, 8>& points) override;
    void Polygon(const std::array<double, 8>& points) override;
    double TextWidth(const std::string& text) override;
    void CopyToPicture2() override;

    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    const DeviceMapping& Mapping() const { return m_mapping; }
    const std::string& FontName() const { return m_font; }
    double FontSize() const { return m_size; }

private:
    std::vector<std::string> m_calls;
    DeviceMapping m_mapping;
    std::int32_t m_fore = 0, m_back = 0xFFFFFF, m_fillStyle = 1, m_fillColour = 0;
    std::string m_font = "Times New Roman";
    double m_size = 12;
    bool m_bold = false, m_italic = false;
};

} // namespace scorvia
