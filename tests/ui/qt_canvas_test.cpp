#include "engrave/brevant_glyphs.h"
#include "state/colours.h"
#include "state/draw_command.h"
#include "ui/qt_canvas.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace scorvia {

using namespace colours;
namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "ui_canvas_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

struct CanvasTest : ::testing::Test {
    void SetUp() override { App(); }
};

// Centre of the dark pixels in a region of the image.
QPointF InkCentre(const QImage& img, QRect r, int* count = nullptr) {
    double sx = 0, sy = 0;
    int n = 0;
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qGray(img.pixel(x, y)) < 128) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    if (count) {
        *count = n;
    }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

TEST_F(CanvasTest, EveryMusicGlyphIsTheNamedSmuflGlyph) {
    ASSERT_TRUE(QtCanvas::MusicFontAvailable());
    QFile file(QStringLiteral(SCORVIA_BRAVURA_DIR "/metadata.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject boxes = QJsonDocument::fromJson(file.readAll()).object()["glyphBBoxes"].toObject();
    QRawFont font = QtCanvas::MusicFont(100); // staff space = 25 pixels
    std::size_t n = 0;
    const BrevantGlyph* table = BrevantGlyphTable(&n);
    for (std::size_t i = 0; i < n; ++i) {
        const BrevantGlyph& g = table[i];
        // The metadata of this package describes the metronome notes with shorter stems than the
        // font draws; their code points are checked by their widths only.
        const bool stemsDiffer = QString::fromLatin1(g.name).startsWith(QStringLiteral("metNote"));
        if (g.fromTextFont) {
            continue;
        }
        const QJsonObject box = boxes[QString::fromLatin1(g.name)].toObject();
        ASSERT_FALSE(box.isEmpty()) << g.name;
        const QList<quint32> idx = font.glyphIndexesForString(QString::fromUcs4(&g.smufl, 1));
        ASSERT_FALSE(idx.isEmpty());
        const QRectF r = font.boundingRect(idx.front());
        const double ne = box["bBoxNE"].toArray()[1].toDouble(); // top, staff spaces up
        const double sw = box["bBoxSW"].toArray()[1].toDouble();
        const double right = box["bBoxNE"].toArray()[0].toDouble();
        EXPECT_NEAR(r.right() / 25.0, right, stemsDiffer ? 0.2 : 0.1) << g.name;
        if (!stemsDiffer) {
            EXPECT_NEAR(-r.top() / 25.0, ne, 0.1) << g.name;
            EXPECT_NEAR(-r.bottom() / 25.0, sw, 0.1) << g.name;
        }
    }
}

TEST_F(CanvasTest, NoteheadAndClefLandWhereTheEngravingExpects) {
    // One pixel per score unit at 14000 / 12 pixels wide.
    QtCanvas canvas(1167, 400);
    canvas.SetMapping(ScoreMappingFor(1167, 4000));
    canvas.Clear();
    canvas.SetFontName(kMusicFont);
    canvas.SetFontSize(30);
    // Head printed at y = 100 - 5P + 38 with P = 2 (a line): centre at 100 - 10 + 90 = 180.
    canvas.Print("\u00CF", 100, 128);
    const QPointF head = InkCentre(canvas.Picture1(), QRect(90, 160, 30, 40));
    EXPECT_NEAR(head.y(), 180 * canvas.Picture1().width() / 1166.67, 1.0);
    EXPECT_NEAR(head.x(), 106, 1.5); // 11.8 units wide, left edge at the text position

    // At 24 points the same head is 0.8 times as large and its offsets shrink with it.
    QtCanvas small(1167, 400);
    small.SetMapping(ScoreMappingFor(1167, 4000));
    small.Clear();
    small.SetFontName(kMusicFont);
    small.SetFontSize(24);
    small.Print("\u00CF", 100, 140); // grace offset 12: 140 + 0.8 * 52 = 181.6
    int inkSmall = 0, inkLarge = 0;
    const QPointF g = InkCentre(small.Picture1(), QRect(90, 160, 30, 40), &inkSmall);
    InkCentre(canvas.Picture1(), QRect(90, 160, 30, 40), &inkLarge);
    EXPECT_NEAR(g.y(), 181.6, 1.0);
    EXPECT_NEAR(static_cast<double>(inkSmall) / inkLarge, 0.64, 0.08);
}

TEST_F(CanvasTest, FilledBoxOfZeroWidthIsAThinLineAndPicturesNeverErase) {
    QtCanvas canvas(200, 200);
    canvas.SetMapping(DeviceMapping{});
    canvas.Clear();
    canvas.Line(50, 10, 50, 150, kBlack, kLineFilledBox);
    int n = 0;
    InkCentre(canvas.Picture1(), QRect(45, 0, 10, 200), &n);
    EXPECT_EQ(n, 141);
    // A horizontal staff line, then the brace and a tie over it: the line stays whole.
    canvas.Line(0, 100, 199, 100, kBlack, kLinePlain);
    canvas.PaintPicture(PictureId::Brace, 90, 20, 15, 160);
    canvas.PaintPicture(PictureId::TieDown, 20, 96, 160, 8);
    for (int x = 0; x < 199; ++x) { // the end point is not drawn
        EXPECT_LT(qGray(canvas.Picture1().pixel(x, 100)), 128) << x;
    }
    int brace = 0;
    InkCentre(canvas.Picture1(), QRect(88, 20, 20, 70), &brace);
    EXPECT_GT(brace, 80);
}

// Painting is batched on Picture1: what Picture2 shows must not change until the next copy, and
// the antialiasing of text and curves must not carry over to the plain lines drawn after them.
TEST_F(CanvasTest, Picture2KeepsTheCopyAndPlainLinesStayCrispAfterText) {
    QtCanvas canvas(200, 100);
    canvas.SetMapping(DeviceMapping{});
    canvas.SetBackColour(kWhite);
    canvas.Clear();
    canvas.Line(0, 20, 199, 20, kBlack, kLinePlain);
    canvas.CopyToPicture2();
    canvas.Clear();
    canvas.SetFontName("Arial");
    canvas.SetFontSize(12);
    canvas.Print("Allegro", 10, 25);
    canvas.Bezier({10, 90, 60, 60, 120, 60, 190, 90});
    canvas.Line(5.5, 50, 195.5, 50, kBlack, kLinePlain);

    const QImage& shown = canvas.Picture2();
    EXPECT_EQ(shown.pixel(100, 20), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(100, 50), qRgb(255, 255, 255));
    const QImage& painted = canvas.Picture1();
    EXPECT_EQ(painted.pixel(100, 20), qRgb(255, 255, 255));
    for (int x = 10; x < 190; ++x) {
        const QRgb px = painted.pixel(x, 50);
        EXPECT_TRUE(px == qRgb(0, 0, 0) || px == qRgb(255, 255, 255)) << x; // no grey edge
    }
    int grey = 0; // the curve and the text do have soft edges
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            grey += qGray(painted.pixel(x, y)) % 255 != 0;
        }
    }
    EXPECT_GT(grey, 20);
}

TEST_F(CanvasTest, TextFontsResolveToMetricCompatibleFamilies) {
    QFont times(QStringLiteral("Times New Roman"));
    QFont arial(QStringLiteral("Arial"));
    EXPECT_EQ(QFontInfo(times).family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));
    QtCanvas canvas;
    canvas.SetFontName("Times New Roman");
    canvas.SetFontSize(12);
    const double w = canvas.TextWidth("Allegro");
    EXPECT_GT(w, 30);
    EXPECT_LT(w, 70);
}

} // namespace
} // namespace scorvia
