/*
 * Implements the Canvas drawing calls on a QImage, turning score coordinates into pixels and
 * stored pen, text and fill state into QPainter calls. The setters only store state, and each
 * drawing method reads that state when called, so a replay sets state before it draws. All drawing
 * goes through one lazily opened painter on Picture1. EndPainting closes that painter before the
 * image is resized, cleared, read or copied into Picture2. Music-font text is laid out glyph by
 * glyph from the Brevant glyph table, using Bravura loaded from resources and cached per pixel
 * size.
 */
#include "ui/qt_canvas.h"

#include "engrave/brevant_glyphs.h"
#include "model/nearest.h"
#include "state/draw_command.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace scorvia {

namespace {

constexpr double kUnitsPerPoint = 4.0 / 3.0; // 30 points make an em of 40 score units
constexpr int kDotsPerMeter96 = 3780;        // 96 dots per inch: one point is 4/3 of a unit

// Colours arrive with red in the low byte and blue in the high byte, so 0x0000FF is red and
// 0xFF0000 is blue.
QColor ColourOf(std::int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Sizes below 1 are raised to 1, so a zero or negative size still gives a usable image. The
// dots-per-meter setting makes text measured in points use 96 dpi on it.
QImage NewImage(std::int32_t w, std::int32_t h) {
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    return image;
}

// Read on first use only. When the resource cannot be opened, the empty array is kept and every
// later call returns it; MusicFontAvailable reports this case.
const QByteArray& MusicFontData() {
    static const QByteArray data = [] {
        QFile file(QStringLiteral(":/fonts/Brevant.otf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return data;
}

// Outline of the brace glyph in em units, taken once.
const QPainterPath& BracePath() {
    // Taken at 100 pixels and kept as a path. PaintPicture scales it to its box from the bounding
    // rectangle, so this size does not fix the drawn size. The path is empty when the glyph is not
    // found.
    static const QPainterPath path = [] {
        QRawFont font = QtCanvas::MusicFont(100);
        QList<quint32> idx = font.glyphIndexesForString(QString(QChar(0xE000)));
        return idx.isEmpty() ? QPainterPath() : font.pathForGlyph(idx.front());
    }();
    return path;
}

} // namespace

QRawFont QtCanvas::MusicFont(double pixelSize) {
    // One loaded font per size in use; a score uses a handful of sizes.
    static auto* cache = new std::map<int, QRawFont>(); // never destroyed: it outlives the application object
    // Sizes are keyed in steps of 1/64 pixel, so 12.0 and 12.005 both give key 768 and share one
    // font.
    const int key = static_cast<int>(std::lround(pixelSize * 64));
    auto it = cache->find(key);
    if (it == cache->end()) {
        // A font built from missing data is invalid but is still cached, so each size is only
        // tried once.
        QRawFont font(MusicFontData(), pixelSize, QFont::PreferNoHinting);
        it = cache->emplace(key, font).first;
    }
    return it->second;
}

bool QtCanvas::MusicFontAvailable() {
    // Checks both that the bytes were read and that Qt could build a font from them at 40 pixels.
    return !MusicFontData().isEmpty() && MusicFont(40).isValid();
}

QtCanvas::QtCanvas(std::int32_t widthPx, std::int32_t heightPx)
    : m_image(NewImage(widthPx, heightPx)), m_shown(m_image) {
    // Picture1 starts white; Clear later fills with m_back.
    m_image.fill(Qt::white);
}

QtCanvas::~QtCanvas() {
    EndPainting();
}

QPainter& QtCanvas::Painter(bool antialias) {
    // One painter serves a whole replay: opening one per command costs more than most commands.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(&m_image);
    }
    // The hints are set on every call because Line asks for no antialiasing while text, curves and
    // pictures ask for it, all on the same painter.
    m_painter->setRenderHint(QPainter::Antialiasing, antialias);
    m_painter->setRenderHint(QPainter::TextAntialiasing, antialias);
    return *m_painter;
}

void QtCanvas::EndPainting() const {
    m_painter.reset();
}

void QtCanvas::Resize(std::int32_t widthPx, std::int32_t heightPx) {
    // Compares against the clamped size NewImage would make, so asking again for 0x0 on a 1x1
    // image keeps the picture.
    if (m_image.width() == std::max(1, widthPx) && m_image.height() == std::max(1, heightPx)) {
        return;
    }
    // The painter must close before m_image is replaced, or it would keep painting on the old
    // image.
    EndPainting();
    m_image = NewImage(widthPx, heightPx);
    Clear();
}

void QtCanvas::Clear() {
    EndPainting();
    if (!m_image.isDetached()) {
        // Picture2 shares these pixels: a fresh image saves copying them only to paint them over.
        m_image = NewImage(m_image.width(), m_image.height());
    }
    // Fills with the back colour, unlike the constructor's fixed white.
    m_image.fill(ColourOf(m_back));
}

void QtCanvas::SetMapping(const DeviceMapping& mapping) {
    m_mapping = mapping;
    // The scale is cached because most drawing calls multiply score coordinates by it; Line
    // instead maps through the DeviceMapping.
    m_scale = mapping.Scale();
}

void QtCanvas::SetFontName(const std::string& name) {
    m_fontName = name;
    // Only the exact name kMusicFont switches Print and TextWidth to the glyph table; any other
    // name is treated as a system text font.
    m_musicFont = name == kMusicFont;
}

void QtCanvas::SetFontSize(double points) {
    m_fontSize = points;
}
void QtCanvas::SetBold(bool on) {
    m_bold = on;
}
void QtCanvas::SetItalic(bool on) {
    m_italic = on;
}

int QtCanvas::LineWidthPx() const {
    // Line width follows the scale, rounded and never below 1 pixel, so a scale of 0.4 gives 1 and
    // 2.6 gives 3.
    return std::max(1, static_cast<int>(std::lround(m_scale)));
}

QFont QtCanvas::TextFont(double scale) const {
    QFont font(QString::fromStdString(m_fontName));
    // The size is kept at 0.1 points or more because QFont does not accept a point size of zero or
    // less.
    font.setPointSizeF(std::max(0.1, m_fontSize * scale));
    font.setBold(m_bold);
    font.setItalic(m_italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void QtCanvas::Line(double x1, double y1, double x2, double y2, std::int32_t colour, std::int32_t mode) {
    // Line uses the mapping's integer device coordinates, while the other calls scale doubles, so
    // box edges land on whole pixels.
    const int ax = m_mapping.LogicalToDeviceX(x1), ay = m_mapping.LogicalToDeviceY(y1);
    const int bx = m_mapping.LogicalToDeviceX(x2), by = m_mapping.LogicalToDeviceY(y2);
    const int w = LineWidthPx();
    QPainter& p = Painter(false);
    const QColor c = ColourOf(colour);
    switch (mode) {
    case kLinePlain: {
        QPen pen(c, w, Qt::SolidLine, Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(ax, ay, bx, by);
        break;
    }
    case kLineBox: {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // A QRect built from two corners includes both, so the outline covers the mapped points
        // whichever order they came in.
        p.drawRect(
            QRect(QPoint(std::min(ax, bx), std::min(ay, by)), QPoint(std::max(ax, bx), std::max(ay, by))));
        break;
    }
    case kLineFilledBox: {
        // Both corners are inside the box, so a box of zero width still covers a line's width.
        const QRect r(QPoint(std::min(ax, bx), std::min(ay, by)),
                      QPoint(std::max(ax, bx) + w - 1, std::max(ay, by) + (ay == by ? w - 1 : 0)));
        p.fillRect(r, c);
        break;
    }
    // Other modes draw nothing.
    default:
        break;
    }
}

void QtCanvas::Print(const std::string& text, double x, double y) {
    if (IsMusicFont()) {
        PrintMusic(text, x, y);
        return;
    }
    QPainter& p = Painter(true);
    const QFont font = TextFont(m_scale);
    p.setFont(font);
    p.setPen(ColourOf(m_fore));
    // Metrics are taken on m_image so they use its 96-dpi resolution; adding the ascent turns y
    // from the top of the text into the baseline that drawText expects.
    const QFontMetricsF fm(font, &m_image);
    p.drawText(QPointF(x * m_scale, y * m_scale + fm.ascent()), QString::fromStdString(text));
}

void QtCanvas::PrintMusic(const std::string& text, double x, double y) {
    const double k = m_fontSize / 30.0;            // glyph offsets are given at 30 points
    const double em = m_fontSize * kUnitsPerPoint; // score units
    QPainter& p = Painter(true);
    p.setPen(ColourOf(m_fore));
    double pen = x; // running x in score units
    for (std::size_t i = 0; i < text.size();) {
        // NextCodePoint advances i itself, so every branch that continues still moves forward.
        const char32_t ch = NextCodePoint(text, i);
        const BrevantGlyph* g = FindBrevantGlyph(ch);
        if (g == nullptr) {
            pen += em * 0.25; // unknown characters (spaces) advance a quarter em
            continue;
        }
        // Glyphs marked fixedOffsets keep their table offsets at any size; the others scale with
        // the font. At 15 points k is 0.5, so a table dx of 4 moves the glyph 2 units.
        const double ko = g->fixedOffsets ? 1.0 : k;
        const double ox = (pen + g->dx * ko) * m_scale;
        const double oy = (y + g->baseline * ko) * m_scale;
        // The glyph's em in pixels: the font size in units, times the glyph's own scale, times the
        // device scale.
        const double px = em * g->scale * m_scale;
        // These glyphs are drawn by their code from a system text font, and the pen advances by
        // that font's width converted back to score units.
        if (g->fromTextFont) {
            QFont font(QStringLiteral("Times New Roman"));
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
            p.setFont(font);
            const QString s(QChar(static_cast<char16_t>(g->smufl)));
            p.drawText(QPointF(ox, oy), s);
            pen += QFontMetricsF(font, &m_image).horizontalAdvance(s) / m_scale;
            continue;
        }
        QRawFont font = MusicFont(px);
        const QList<quint32> idx = font.glyphIndexesForString(QString::fromUcs4(&g->smufl, 1));
        // Glyph index 0 means the font has no such glyph; it is skipped and the pen does not
        // advance.
        if (idx.isEmpty() || idx.front() == 0) {
            continue;
        }
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(idx);
        run.setPositions({QPointF(0, 0)});
        // save and restore keep the translate and rotate from carrying over into later drawing on
        // the shared painter.
        p.save();
        p.translate(ox, oy);
        if (g->rotate != 0) {
            p.rotate(g->rotate);
        }
        p.drawGlyphRun(QPointF(0, 0), run);
        p.restore();
        const QList<QPointF> adv = font.advancesForGlyphIndexes(idx);
        // Advances come in pixels and are divided by the scale so pen stays in score units.
        pen += (adv.isEmpty() ? 0 : adv.front().x()) / m_scale;
    }
}

void QtCanvas::PaintPicture(PictureId picture, double x, double y, double width, double height) {
    const QRectF box(x * m_scale, y * m_scale, width * m_scale, height * m_scale);
    // Empty or inverted boxes draw nothing.
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    QPainter& p = Painter(true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The pictures are black on white and painted with AND: only their black shapes reach the
    // surface, so drawing just the shapes is the same thing.
    if (picture == PictureId::Brace) {
        const QPainterPath& brace = BracePath();
        const QRectF b = brace.boundingRect();
        if (b.isEmpty()) {
            return;
        }
        QTransform t;
        t.translate(box.left(), box.top());
        // Maps the glyph's bounding rectangle onto the box, stretching each axis separately, so
        // the brace fills the box whatever its shape.
        t.scale(box.width() / b.width(), box.height() / b.height());
        t.translate(-b.left(), -b.top());
        p.drawPath(t.map(brace));
        return;
    }
    // A tie: a crescent across the box, thick in the middle, pointed at the ends. The down arc
    // has its ends at the top of the box, the up arc at the bottom.
    const bool down = picture == PictureId::TieDown;
    const double l = box.left(), r = box.right();
    const double endY = down ? box.top() : box.bottom();
    const double farY = down ? box.bottom() : box.top();
    // Thickness is at most 35% of the box height and at most 2.2 units times the scale. At scale
    // 1, a 20-pixel-tall box gets 2.2 pixels rather than 7.
    const double thick = std::min(box.height() * 0.35, 2.2 * m_scale);
    const double innerY = down ? farY - thick : farY + thick;
    QPainterPath path;
    path.moveTo(l, endY);
    // The outer curve's control points lie a third of the height beyond farY, and the return
    // curve's lie the same proportion beyond innerY. The two arcs therefore meet only at the ends
    // and enclose the crescent.
    path.cubicTo(l + (r - l) * 0.25, farY + (farY - endY) * 0.33, r - (r - l) * 0.25,
                 farY + (farY - endY) * 0.33, r, endY);
    path.cubicTo(r - (r - l) * 0.25, innerY + (innerY - endY) * 0.33, l + (r - l) * 0.25,
                 innerY + (innerY - endY) * 0.33, l, endY);
    path.closeSubpath();
    p.drawPath(path);
}

void QtCanvas::Bezier(const std::array<double, 8>& pts) {
    // pts holds four x,y pairs in score units: the start, two control points and the end.
    QPainterPath path(QPointF(pts[0] * m_scale, pts[1] * m_scale));
    path.cubicTo(pts[2] * m_scale, pts[3] * m_scale, pts[4] * m_scale, pts[5] * m_scale, pts[6] * m_scale,
                 pts[7] * m_scale);
    QPainter& p = Painter(true);
    p.setPen(QPen(ColourOf(m_fore), LineWidthPx()));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void QtCanvas::Polygon(const std::array<double, 8>& pts) {
    QPolygonF poly;
    for (std::size_t i = 0; i < 8; i += 2) {
        poly << QPointF(pts[i] * m_scale, pts[i + 1] * m_scale);
    }
    QPainter& p = Painter(true);
    p.setPen(QPen(ColourOf(m_fore), 1));
    // Fill style 0 fills with the fill colour; any other style leaves only the outline.
    p.setBrush(m_fillStyle == 0 ? QBrush(ColourOf(m_fillColour)) : QBrush(Qt::NoBrush));
    p.drawPolygon(poly);
}

double QtCanvas::TextWidth(const std::string& text) {
    if (!IsMusicFont()) {
        // Plain text is measured with the font at scale 1, so the width is in score units rather
        // than pixels.
        return QFontMetricsF(TextFont(1.0), &m_image).horizontalAdvance(QString::fromStdString(text));
    }
    const double em = m_fontSize * kUnitsPerPoint;
    double width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const BrevantGlyph* g = FindBrevantGlyph(NextCodePoint(text, i));
        // Unknown characters and glyphs drawn from the text font both count as a quarter em here.
        if (g == nullptr || g->fromTextFont) {
            width += em * 0.25;
            continue;
        }
        // Built at the unscaled em size, so the advance is already in score units.
        QRawFont font = MusicFont(em * g->scale);
        const QList<quint32> idx = font.glyphIndexesForString(QString::fromUcs4(&g->smufl, 1));
        const QList<QPointF> adv = font.advancesForGlyphIndexes(idx);
        width += adv.isEmpty() ? 0 : adv.front().x();
    }
    return width;
}

void QtCanvas::CopyToPicture2() {
    // Ends painting first so the copy holds every finished stroke. The assignment shares the
    // pixels, so the next Clear makes a fresh image instead of copying them.
    EndPainting();
    m_shown = m_image;
}

} // namespace scorvia
