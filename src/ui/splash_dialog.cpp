/*
 * Builds the splash window from three stacked labels: the picture, the version text near the
 * bottom, and a transparent cover on top that catches the click. The window size comes from twips.
 * Showing the window centres it on the owner, and a mouse release on the cover accepts the dialog.
 */
#include "ui/splash_dialog.h"

#include "ui/image_list.h"
#include "ui/twips.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace scorvia {

namespace {

constexpr int kSplashWidth = 8430; // twips
constexpr int kSplashHeight = 5610;

} // namespace

SplashDialog::SplashDialog(QWidget* owner, int twipsPerPixel, const QString& versionText)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_picture(new QLabel(this)),
      m_version(new QLabel(versionText, this)), m_cover(new QLabel(this)) {
    setObjectName("frmSplash");
    setModal(true);
    // The dialog is not deleted on close, so the caller keeps it and can read its result.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    const QSize size(TwipsToPx(kSplashWidth, twipsPerPixel), TwipsToPx(kSplashHeight, twipsPerPixel));
    setFixedSize(size);

    m_picture->setObjectName("imgSplash");
    m_picture->setGeometry(rect());
    // The SVG is rendered at device pixels and tagged with the ratio, so it stays sharp on
    // high-density screens.
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(ImageList::RenderSvg(ImageList::SplashPath(), size * dpr));
    pixmap.setDevicePixelRatio(dpr);
    m_picture->setPixmap(pixmap);

    m_version->setObjectName("lblVersion");
    m_version->setAlignment(Qt::AlignCenter);
    QFont font("Arial", 10);
    font.setBold(true);
    m_version->setFont(font);
    m_version->setStyleSheet("color: #9AA3AF; background: transparent;");
    m_version->setGeometry(0, size.height() - 50, size.width(), 24);

    // The transparent label over everything: clicking it closes the splash.
    m_cover->setObjectName("lblClose");
    m_cover->setGeometry(rect());
    m_cover->setStyleSheet("background: transparent;");
    m_cover->setToolTip(tr("Click to continue"));
    // The dialog filters the cover's events itself; the cover is created last, so it lies above
    // the other labels.
    m_cover->installEventFilter(this);
}

void SplashDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        QRect frame = owner->frameGeometry();
        // Runs after the base showEvent and centres the dialog on the owner's frame.
        move(frame.center() - rect().center());
    }
}

bool SplashDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_cover && event->type() == QEvent::MouseButtonRelease) {
        accept();
        // Returning true consumes the release, so the label does not handle it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace scorvia
