#include "ui/picture_box.h"

#include "engrave/replay.h"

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

namespace {

bool IsBlackKey(int key) {
    static const bool kBlack[12] = {false, true,  false, false, true,  false,
                                    true,  false, false, true,  false, true};
    return kBlack[key % 12]; // key 0 is A0
}

} // namespace

PianoView::PianoView(QWidget* parent) : QWidget(parent) {
    setObjectName("key");
    for (int k = 0; k < 88; ++k) {
        m_keys[k].isBlack = IsBlackKey(k);
        m_keys[k].backColour = m_keys[k].isBlack ? 0x000000 : 0xFFFFFF;
        m_keys[k].foreColour = m_keys[k].backColour;
    }
}

void PianoView::SetKeys(const std::array<PianoKeyState, 88>& keys) {
    bool changed = false;
    for (int k = 0; k < 88; ++k) {
        const PianoKeyState& a = m_keys[k];
        const PianoKeyState& b = keys[k];
        changed |= a.backColour != b.backColour || a.foreColour != b.foreColour || a.value != b.value;
    }
    if (changed) {
        m_keys = keys;
        for (int k = 0; k < 88; ++k) {
            m_keys[k].isBlack = IsBlackKey(k);
        }
        update();
    }
}

void PianoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x16, 0x18, 0x1C));
    const qreal whiteW = width() / 52.0;
    const qreal h = height();
    auto dot = [&](qreal cx, qreal cy, qreal r, std::uint32_t colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColourFromBgr(colour));
        painter.drawEllipse(QPointF(cx, cy), r, r);
    };
    int white = 0;
    for (int k = 0; k < 88; ++k) {
        if (m_keys[k].isBlack) {
            continue;
        }
        QRectF r(white * whiteW + 0.5, 0, whiteW - 1, h - 1);
        painter.setPen(QPen(QColor(0x50, 0x54, 0x5A), 1));
        painter.setBrush(ColourFromBgr(m_keys[k].backColour));
        painter.drawRoundedRect(r, 2, 2);
        dot(r.center().x(), h * 0.82, whiteW * 0.22, m_keys[k].foreColour);
        ++white;
    }
    white = 0;
    for (int k = 0; k < 88; ++k) {
        if (!m_keys[k].isBlack) {
            ++white;
            continue;
        }
        // A black key sits over the boundary before the next white key.
        QRectF r(white * whiteW - whiteW * 0.32, 0, whiteW * 0.64, h * 0.6);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        painter.setBrush(ColourFromBgr(m_keys[k].backColour));
        painter.drawRoundedRect(r, 1.5, 1.5);
        dot(r.center().x(), h * 0.48, whiteW * 0.2, m_keys[k].foreColour);
    }
}

} // namespace scorvia
