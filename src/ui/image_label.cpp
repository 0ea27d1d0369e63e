/*
 * Paints one image-list picture across its whole rectangle and emits clicked on a left-button
 * release inside it. SetPicture repaints only when the key changes. Each paint renders the picture
 * afresh at the widget's size and pixel ratio, faded while the widget is disabled.
 */
#include "ui/image_label.h"

#include "ui/image_list.h"

#include <QMouseEvent>
#include <QPainter>

namespace scorvia {

ImageLabel::ImageLabel(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageLabel::SetPicture(const std::string& key) {
    if (key != m_key) {
        m_key = key;
        update();
    }
}

void ImageLabel::paintEvent(QPaintEvent*) {
    if (m_key.empty()) {
        return;
    }
    QPixmap pixmap = ImageList::Pixmap(m_key, size(), devicePixelRatioF());
    QPainter painter(this);
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    painter.drawPixmap(0, 0, pixmap);
}

void ImageLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press inside followed by a release outside emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

} // namespace scorvia
