#pragma once

#include "engrave/canvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <map>
#include <memory>

namespace scorvia {

/// The Canvas on a QImage: the score picture Picture1, painted only by the replay of the display
/// list, and Picture2, the copy the user sees. The music font `Brevant` is drawn with Bravura
/// glyphs placed by the glyph table; the text fonts come from the system (fontconfig maps
/// "Times New Roman" and "Arial" to the metric-compatible Liberation fonts). Needs a
/// QGuiApplication. Not thread-safe: use it on the thread that owns it.
class QtCanvas : public Canvas {
public:
    QtCanvas(std::int32_t widthPx = 981, std::int32_t heightPx = 496);
    ~QtCanvas() override;
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void Resize(std::int32_t widthPx, std::int32_t heightPx) override;
    void Clear() override;
    void SetMapping(const DeviceMapping& mapping) override;
    void SetForeColour(std::int32_t colour) override { m_fore = colour; }
    std::int32_t ForeColour() const override { return m_fore; }
    void SetBackColour(std::int32_t colour) override { m_back = colour; }
    void SetFontName(const std::string& name) override;
    void SetFontSize(double points) override;
    void SetBold(bool on) override;
    void SetItalic(bool on) override;
    void SetFillStyle(std::int32_t style) override { m_fillStyle = style; }
    void SetFillColour(std::int32_t colour) override { m_fillColour = colour; }
    void Line(double x1, double y1, double x2, double y2, std::int32_t colour, std::int32_t mode) override;
    void Print(const std::string& text, double x, double y) override;
    void PaintPicture(PictureId picture, double x, double y, double width, double height) override;
    void Bezier(const std::array<double, 8>& points) override;
    void Polygon(const std::array<double, 8>& points) override;
    double TextWidth(const std::string& text) override;
    void CopyToPicture2() override;

    /// Picture1: the image the replay paints.
    const QImage& Picture1() const {
        EndPainting();
        return m_image;
    }
    /// Picture2: what the user sees, the last image copied from Picture1.
    const QImage& Picture2() const { return m_shown; }
    /// Picture1 for painting that is not recorded in the display list (the title picture).
    QImage& Picture1Image() {
        EndPainting();
        return m_image;
    }

    /// Bravura from the program's resources at the given pixel size (em); invalid when the
    /// resource is missing.
    static QRawFont MusicFont(double pixelSize);
    /// True when the music font resource could be loaded.
    static bool MusicFontAvailable();

private:
    bool IsMusicFont() const { return m_musicFont; }
    QFont TextFont(double scale) const;
    void PrintMusic(const std::string& text, double x, double y);
    int LineWidthPx() const;
    /// The painter on Picture1, opened on first use with the given antialiasing.
    QPainter& Painter(bool antialias);
    /// Finishes painting so the image can be read, copied or replaced.
    void EndPainting() const;

    QImage m_image;
    QImage m_shown;
    // Declared after the image it paints on, so it is gone first. Reading Picture1 ends it.
    mutable std::unique_ptr<QPainter> m_painter;
    DeviceMapping m_mapping;
    double m_scale = 1;
    std::int32_t m_fore = 0, m_back = 0xFFFFFF, m_fillStyle = 1, m_fillColour = 0;
    std::string m_fontName = "Times New Roman";
    bool m_musicFont = false;
    double m_fontSize = 12;
    bool m_bold = false, m_italic = false;
};

} // namespace scorvia
