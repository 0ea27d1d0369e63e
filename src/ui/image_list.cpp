/*
 * Maps image keys and picture numbers to SVG files in the compiled-in resources and renders them
 * on demand. The key-to-path table is built once, on first use, from kEntries, and building it
 * also registers the resources. For that reason RenderSvg calls Paths() first, even though it is
 * given a ready path. Pixmap turns a logical size into device pixels and hands it to RenderSvg,
 * and Icon wraps the result for the toolbar. Nothing is cached here, so each call renders again.
 */
#include "ui/image_list.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <vector>

// The pictures are compiled into this static library; naming their initialiser here makes every
// program that uses the image list link them in.
static void InitPictureResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this helper sits at file
    // scope.
    Q_INIT_RESOURCE(icons);
}

namespace scorvia {

namespace {

// One row of the table: the key as callers look it up, and the file's base name under :/icons/
// without the .svg suffix.
struct Entry {
    const char* key;
    const char* file;
};

// Keys and picture numbers of the image list with the picture each shows. Several numbers share a
// picture where the window uses the same image in two places.
constexpr Entry kEntries[] = {
    // toolbar images by key
    {"START", "start"},
    {"STARTDIS", "start_dis"},
    {"STOP", "stop"},
    {"PLAY", "play"},
    {"PLAYDIS", "play_dis"},
    {"PIANO", "piano"},
    {"PIANODIS", "piano_dis"},
    {"STATS", "stats"},
    {"STATSDIS", "stats_dis"},
    {"TIMEGRAPH", "time_graph"},
    {"TIMEROLL", "time_roll"},
    {"MIDI", "midi"},
    {"HELP", "help"},
    {"DIRECTORY", "directory"},
    {"OPENTOTALS", "totals_open"},
    {"CLOSETOTALS", "totals_close"},
    {"PIANOCLOSE", "piano_close"},
    // option pictures by number
    {"5", "mode"},
    {"6", "mode_busy"},
    {"7", "stats_dis"},
    {"8", "stats"},
    {"9", "stop_dis"},
    {"10", "stop"},
    {"11", "metronome_left"},
    {"12", "metronome_centre"},
    {"13", "metronome_right"},
    {"14", "repeats_play"},
    {"15", "repeats_ignore"},
    {"16", "repeats_locked"},
    {"17", "hands_together"},
    {"18", "hand_left"},
    {"19", "hand_right"},
    {"23", "mode_learn"},
    {"24", "mode_play"},
    {"25", "start"},
    {"26", "start_dis"},
    {"27", "ornaments_play"},
    {"28", "ornaments_ignore"},
    {"29", "options"},
    {"30", "options_dis"},
    {"31", "keys_only"},
    {"32", "played_only"},
    {"33", "keys_neither"},
    {"34", "piano"},
    {"35", "piano_dis"},
    {"36", "volume_0"},
    {"37", "volume_1"},
    {"38", "volume_2"},
    {"39", "volume_3"},
    {"40", "range_clear"},
    {"41", "range_set"},
    {"46", "mode_guide"},
    {"47", "play"},
    {"48", "play_dis"},
    {"53", "keys_and_played"},
};

const std::map<std::string, QString>& Paths() {
    // A function-local static is initialised once, on the first call, and C++11 makes that
    // initialisation thread-safe.
    static const std::map<std::string, QString> paths = [] {
        InitPictureResources();
        std::map<std::string, QString> m;
        for (const Entry& e : kEntries) {
            // For example, {"12", "metronome_centre"} becomes ":/icons/metronome_centre.svg". If a
            // key were repeated, its last row would win.
            m[e.key] = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(e.file));
        }
        return m;
    }();
    return paths;
}

} // namespace

QString ImageList::PathFor(const std::string& key) {
    auto it = Paths().find(key);
    // An unknown key gives an empty QString, which Pixmap tests with isEmpty.
    return it == Paths().end() ? QString() : it->second;
}

const std::vector<std::string>& ImageList::Keys() {
    // This is kept apart from the map so the keys stay in table order; the map would sort "10"
    // before "5".
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const Entry& e : kEntries) {
            k.emplace_back(e.key);
        }
        return k;
    }();
    return keys;
}

QImage ImageList::RenderSvg(const QString& path, QSize pixelSize) {
    Paths(); // the resources are registered with the table
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    // The image is cleared first, so it is returned transparent when the SVG fails to load or the
    // size is empty.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || pixelSize.isEmpty()) {
        return image;
    }
    QSizeF natural = renderer.defaultSize();
    // Example: a 100x50 SVG asked for at 24x24 fits as 24x12 and is placed at (0, 6), leaving six
    // transparent rows above and below.
    QSizeF fitted = natural.scaled(QSizeF(pixelSize), Qt::KeepAspectRatio);
    QRectF target((pixelSize.width() - fitted.width()) / 2, (pixelSize.height() - fitted.height()) / 2,
                  fitted.width(), fitted.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    return image;
}

QPixmap ImageList::Pixmap(const std::string& key, QSize logicalSize, qreal devicePixelRatio) {
    QString path = PathFor(key);
    if (path.isEmpty() || logicalSize.isEmpty()) {
        return {};
    }
    // Example: 24x24 logical at ratio 1.5 renders 36x36 pixels. Setting the ratio on the pixmap
    // makes it paint back at 24x24 logical.
    QSize px(qRound(logicalSize.width() * devicePixelRatio), qRound(logicalSize.height() * devicePixelRatio));
    QPixmap pixmap = QPixmap::fromImage(RenderSvg(path, px));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon ImageList::Icon(const std::string& key, int logicalSize, qreal devicePixelRatio) {
    QPixmap pixmap = Pixmap(key, QSize(logicalSize, logicalSize), devicePixelRatio);
    QIcon icon;
    if (pixmap.isNull()) {
        return icon;
    }
    icon.addPixmap(pixmap, QIcon::Normal);
    // Only keys longer than three characters that end in DIS get an explicit Disabled pixmap.
    // Other keys leave Qt to derive a greyed disabled state from the Normal one.
    if (key.size() > 3 && key.compare(key.size() - 3, 3, "DIS") == 0) {
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}

} // namespace scorvia
