/*
 * Paints the score picture and the vertical slider for the Qt window. PictureBox fills its
 * background, draws the image it was given at the origin, and then runs an optional overlay
 * painter. It passes left-button presses, releases, every move and wheel turns to the handlers the
 * window set, skipping any handler that is empty. SliderPicture draws the track from
 * DrawSliderTrack and owns a SliderThumb child. The thumb reports each drag as a new top, in track
 * pixels, through the callback given to SetDragged.
 */
#include "ui/picture_box.h"

#include "engrave/replay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace scorvia {

// Red is the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor ColourFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// --- Picture2 ---------------------------------------------------------------------------------

PictureBox::PictureBox(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    // Safe to declare opaque because paintEvent fills the whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The hand over notes and ornament signs needs the pointer's moves without a button down.
    setMouseTracking(true);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored; only the left one reaches the handler.
    if (event->button() == Qt::LeftButton && m_mouse.press) {
        m_mouse.press(event->position().toPoint());
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_mouse.move) {
        // With mouse tracking on, this runs for every move, with the left button's state passed
        // along.
        m_mouse.move(event->position().toPoint(), (event->buttons() & Qt::LeftButton) != 0);
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_mouse.release) {
        m_mouse.release();
    }
}

void PictureBox::wheelEvent(QWheelEvent* event) {
    if (m_mouse.wheel) {
        // One wheel notch is usually 120 (15 degrees). The event is accepted only when handled;
        // otherwise it goes on to the parent.
        m_mouse.wheel(event->angleDelta().y());
        event->accept();
    }
}

void PictureBox::SetImage(const QImage* image) {
    m_image = image;
    update();
}

void PictureBox::SetBackColour(QColor colour) {
    // An equal colour causes no repaint.
    if (colour != m_back) {
        m_back = colour;
        update();
    }
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_back);
    // With no image, or an empty one, only the background is painted.
    if (m_image != nullptr && !m_image->isNull()) {
        painter.drawImage(0, 0, *m_image);
    }
    // The overlay is painted last, so it lies on top of the image.
    if (m_overlay) {
        m_overlay(painter);
    }
}

// --- PictureSlide and its thumb -----------------------------------------------------------------

namespace {

class SliderThumb : public QWidget {
public:
    explicit SliderThumb(QWidget* parent) : QWidget(parent) {
        setObjectName("imgVSlide");
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::SizeVerCursor);
    }
    std::function<void(int)> dragged;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            // The grab offset keeps the same spot of the thumb under the pointer while dragging.
            m_grabY = qRound(event->position().y());
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if ((event->buttons() & Qt::LeftButton) != 0 && dragged) {
            // The pointer's y in the track minus the grab offset is the thumb's new top: grabbed
            // at 6, pointer at 50 gives 44. The thumb itself is not moved here.
            dragged(mapToParent(event->position().toPoint()).y() - m_grabY);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(0xB0, 0x6C, 0xD8));
        g.setColorAt(1, QColor(0x6A, 0x2C, 0x8E));
        painter.setPen(QPen(QColor(0xE2, 0xC8, 0xF2), 1));
        painter.setBrush(g);
        painter.drawRoundedRect(r, r.width() / 3, r.width() / 3);
        painter.setPen(QPen(QColor(0xF4, 0xEA, 0xFA, 170), 1.2));
        for (int i = -1; i <= 1; ++i) {
            qreal y = r.center().y() + i * 4;
            painter.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
        }
    }

private:
    int m_grabY = 0;
};

} // namespace

SliderPicture::SliderPicture(QWidget* parent) : QWidget(parent), m_thumb(new SliderThumb(this)) {
    setObjectName("PictureSlide");
    // Forwards through m_dragged, so SetDragged can be called at any time after construction.
    static_cast<SliderThumb*>(m_thumb)->dragged = [this](int topPx) {
        if (m_dragged) {
            m_dragged(topPx);
        }
    };
}

void SliderPicture::paintEvent(QPaintEvent*) {
    // The track as the view draws it: a centre line with a cap at each end.
    const SliderTrack track = DrawSliderTrack(width(), height());
    QPainter painter(this);
    // The track colour comes as BGR and goes through ColourFromBgr.
    painter.setPen(QPen(ColourFromBgr(static_cast<std::uint32_t>(track.colour)), 1));
    painter.setBrush(Qt::NoBrush);
    for (const auto& o : track.outlines) {
        // normalized accepts the outline corners in either order.
        painter.drawRect(QRect(QPoint(o[0], o[1]), QPoint(o[2], o[3])).normalized());
    }
}

} // namespace scorvia
