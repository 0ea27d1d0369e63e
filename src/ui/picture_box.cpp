#include "ui/picture_box.h"

#include "engrave/replay.h"

#include "ui/twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace scorvia {

QColor ColourFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// --- Picture2 ---------------------------------------------------------------------------------

PictureBox::PictureBox(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::SetImage(const QImage* image) {
    m_image = image;
    update();
}

void PictureBox::SetBackColour(QColor colour) {
    if (colour != m_back) {
        m_back = colour;
        update();
    }
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_back);
    if (m_image != nullptr && !m_image->isNull()) {
        painter.drawImage(0, 0, *m_image);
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

protected:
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
};

} // namespace

SliderPicture::SliderPicture(QWidget* parent) : QWidget(parent), m_thumb(new SliderThumb(this)) {
    setObjectName("PictureSlide");
}

void SliderPicture::paintEvent(QPaintEvent*) {
    // The track as the view draws it: a centre line with a cap at each end.
    const SliderTrack track = DrawSliderTrack(width(), height());
    QPainter painter(this);
    painter.setPen(QPen(ColourFromBgr(static_cast<std::uint32_t>(track.colour)), 1));
    painter.setBrush(Qt::NoBrush);
    for (const auto& o : track.outlines) {
        painter.drawRect(QRect(QPoint(o[0], o[1]), QPoint(o[2], o[3])).normalized());
    }
}

// --- the keyboard -------------------------------------------------------------------------------

PianoView::PianoView(QWidget* parent) : QWidget(parent) {
    setObjectName("key");
}

void PianoView::SetKeys(const std::array<PianoKey, 88>& keys, int twipsPerPixel) {
    bool changed = twipsPerPixel != m_tpp;
    for (std::size_t k = 0; k < keys.size() && !changed; ++k) {
        const PianoKey& a = m_keys[k];
        const PianoKey& b = keys[k];
        changed = a.backColour != b.backColour || a.foreColour != b.foreColour || a.Value != b.Value ||
                  a.left != b.left || a.width != b.width || a.height != b.height || a.IsBlack != b.IsBlack;
    }
    if (changed) {
        m_keys = keys;
        m_tpp = twipsPerPixel;
        update();
    }
}

void PianoView::SetHandlers(std::function<void(int)> down, std::function<void(int)> up) {
    m_down = std::move(down);
    m_up = std::move(up);
}

QRect PianoView::KeyRect(int k) const {
    return ControlRectPx(m_keys[static_cast<std::size_t>(k)], m_tpp);
}

int PianoView::KeyAt(QPoint point) const {
    for (bool black : {true, false}) {
        for (int k = 0; k < 88; ++k) {
            if (m_keys[static_cast<std::size_t>(k)].IsBlack == black && KeyRect(k).contains(point)) {
                return k;
            }
        }
    }
    return -1;
}

void PianoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x0E, 0x10, 0x13));
    for (bool black : {false, true}) {
        for (int k = 0; k < 88; ++k) {
            const PianoKey& key = m_keys[static_cast<std::size_t>(k)];
            if (key.IsBlack != black || !key.visible) {
                continue;
            }
            QRectF r = QRectF(KeyRect(k)).adjusted(0.5, 0.5, -0.5, -0.5);
            if (r.isEmpty()) {
                continue;
            }
            // A pressed key sinks a little.
            if (key.Value != 0) {
                r.adjust(0, 1.5, 0, 0);
            }
            painter.setPen(QPen(black ? QColor(0x30, 0x30, 0x30) : QColor(0x5A, 0x5E, 0x66), 1));
            painter.setBrush(ColourFromBgr(key.backColour));
            painter.drawRoundedRect(r, 2, 2);
            // The caption's dot near the key's lower end, seen once its colour differs.
            if (key.foreColour != key.backColour) {
                const qreal radius = std::max(2.0, r.width() * 0.2);
                painter.setPen(Qt::NoPen);
                painter.setBrush(ColourFromBgr(key.foreColour));
                painter.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * (black ? 0.22 : 0.16)),
                                    radius, radius);
            }
        }
    }
}

void PianoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = KeyAt(event->position().toPoint());
    if (m_pressed >= 0 && m_down) {
        m_down(m_pressed);
    }
}

void PianoView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_pressed < 0) {
        return;
    }
    const int key = m_pressed;
    m_pressed = -1;
    if (m_up) {
        m_up(key);
    }
}

} // namespace scorvia
