#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <string>

namespace scorvia {

/// The image list `imgListMode`: every picture the toolbar and the panel show, by image key
/// ("START", "STOPDIS", ...) or by picture number. The pictures are SVG resources drawn at the size
/// asked for, so they stay sharp at any screen scale.
class ImageList {
public:
    /// The resource path of a key or picture number given as text; empty when the list has no such
    /// picture.
    static QString PathFor(const std::string& key);
    static QString PathFor(int picture) { return PathFor(std::to_string(picture)); }

    /// The picture rendered at a logical size for a device pixel ratio; a null pixmap for an unknown
    /// key.
    static QPixmap Pixmap(const std::string& key, QSize logicalSize, qreal devicePixelRatio);

    /// A toolbar icon. A disabled image ("...DIS") is also used as is for the disabled state so it is
    /// not greyed twice.
    static QIcon Icon(const std::string& key, int logicalSize, qreal devicePixelRatio);

    /// Every key the list knows, for tests and the contact sheet.
    static const std::vector<std::string>& Keys();

    /// The title picture `imgTitle` and the splash picture.
    static QString TitlePath() { return QStringLiteral(":/pictures/title.svg"); }
    static QString SplashPath() { return QStringLiteral(":/pictures/splash.svg"); }

    /// Renders an SVG resource into a transparent image of this pixel size, keeping its aspect
    /// ratio and centring it.
    static QImage RenderSvg(const QString& path, QSize pixelSize);
};

} // namespace scorvia
