/*
 * Checks that the picture list serves every key the main window and the toolbar handlers ask for.
 * Each must render with visible ink at device pixel ratios 1, 1.5 and 2, unknown keys must give an
 * empty path and a null pixmap, and the title and splash SVGs must render. InkPixels, which counts
 * pixels that are not fully transparent, serves as the blankness measure throughout. Each test
 * calls App() first, so one offscreen QGuiApplication exists before any pixmap is made. The last
 * test only writes a contact sheet for viewing.
 */
#include "app/toolbar.h"
#include "state/form1.h"
#include "state/form1_controls.h"
#include "ui/image_list.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace scorvia {
namespace {

// The function-static pointer creates the application once per process. Forcing the offscreen
// platform means no display is needed.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "ui_image_list_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

int InkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return n;
}

// Every picture the window state can ask for, by key and by number.
std::set<std::string> KeysTheWindowUses() {
    // The named keys and the numbers below are the two ways the window state refers to a picture,
    // and the set removes any duplicates.
    std::set<std::string> keys = {"START", "STARTDIS",  "STOP",       "PLAY",        "PLAYDIS",
                                  "PIANO", "PIANODIS",  "STATS",      "STATSDIS",    "MIDI",
                                  "HELP",  "DIRECTORY", "OPENTOTALS", "CLOSETOTALS", "PIANOCLOSE"};
    for (int n : {5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23, 24, 25, 26,
                  27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 46, 47, 48, 53}) {
        keys.insert(std::to_string(n));
    }
    return keys;
}

TEST(ImageList, EveryPictureOfTheWindowRendersAtEveryScale) {
    App();
    for (const std::string& key : KeysTheWindowUses()) {
        ASSERT_FALSE(ImageList::PathFor(key).isEmpty()) << key;
        for (qreal dpr : {1.0, 1.5, 2.0}) {
            // The requested size is in logical pixels, so the width is 24 × dpr rounded: 36 at
            // 1.5.
            QPixmap p = ImageList::Pixmap(key, QSize(24, 24), dpr);
            ASSERT_FALSE(p.isNull()) << key;
            EXPECT_EQ(p.width(), qRound(24 * dpr)) << key;
            // Drawn, not blank: an unreadable SVG renders nothing.
            EXPECT_GT(InkPixels(p.toImage()), p.width() * p.height() / 20) << key << " at " << dpr;
        }
    }
    EXPECT_TRUE(ImageList::PathFor("NOSUCH").isEmpty());
    EXPECT_TRUE(ImageList::Pixmap("NOSUCH", QSize(24, 24), 1).isNull());
}

TEST(ImageList, EveryToolbarStateHasAPicture) {
    // Walk the option handlers through their states: every image they set must exist.
    App();
    Form1 f;
    InitToolbar(f);
    // Each round clicks every option handler once more, so the toolbar images they set are checked
    // in four successive states, not just the initial one. Separators carry no picture and are
    // skipped.
    for (int i = 0; i < 4; ++i) {
        imgSession_Click(f);
        imgHand_Click(f);
        imgOrnament_Click(f);
        imgRepeat_Click(f);
        imgBuzzVol_Click(f);
        KeysButton_Click(f);
        for (const ToolbarButton& b : f.ToolbarMus) {
            if (!b.separator) {
                EXPECT_FALSE(ImageList::PathFor(b.image).isEmpty()) << b.key << " " << b.image;
            }
        }
    }
}

TEST(ImageList, TitleAndSplashPicturesRender) {
    App();
    for (const QString& path : {ImageList::TitlePath(), ImageList::SplashPath()}) {
        // The threshold is a twentieth of 490 × 210, which is 5145 pixels.
        QImage image = ImageList::RenderSvg(path, QSize(490, 210));
        EXPECT_GT(InkPixels(image), 490 * 210 / 20) << path.toStdString();
    }
}

// Not a check: a sheet of every picture at two sizes on the toolbar's black, for looking at.
TEST(ImageList, WritesAContactSheet) {
    App();
    const auto& keys = ImageList::Keys();
    const int cols = 10;
    const int cell = 90;
    // The row count rounds up, so a partial last row still gets its cells.
    QImage sheet(cols * cell, int((keys.size() + cols - 1) / cols) * cell, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    painter.setPen(QColor(0x9A, 0xA3, 0xAF));
    QFont font("Arial", 7);
    painter.setFont(font);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int x = int(i % cols) * cell;
        const int y = int(i / cols) * cell;
        // Each cell holds the 48 px picture at (4, 4), the 24 px one to its right at x + 58, and
        // the key's name in a strip 56 px down.
        painter.drawPixmap(x + 4, y + 4, ImageList::Pixmap(keys[i], QSize(48, 48), 1));
        painter.drawPixmap(x + 58, y + 4, ImageList::Pixmap(keys[i], QSize(24, 24), 1));
        painter.drawText(QRect(x, y + 56, cell, 20), Qt::AlignCenter, QString::fromStdString(keys[i]));
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QStringLiteral(SCORVIA_BINARY_DIR "/icons-sheet.png")));
}

} // namespace
} // namespace scorvia
