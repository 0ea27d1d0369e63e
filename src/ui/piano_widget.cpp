#include "ui/piano_widget.h"

#include "midi/sounding_notes.h"
#include "state/form1.h"

#include <QMouseEvent>
#include <QPainter>

namespace scorvia {

namespace {

QColor FromBgr(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

/// One key: a flat graphical check box that paints the key's state.
class PianoKeyWidget : public QWidget {
public:
    PianoKeyWidget(Form1& form, std::int16_t index, QWidget* parent)
        : QWidget(parent), m_form(form), m_index(index) {
        setObjectName("key");
        setProperty("Index", static_cast<int>(index));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const PianoKey& key = m_form.piano.key[static_cast<std::size_t>(m_index)];
        QPainter painter(this);
        QColor back = FromBgr(key.backColour);
        if (key.Value != 0) {
            back = back.darker(125); // held down by the mouse
        }
        painter.fillRect(rect(), back);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QFont font(QString::fromStdString(key.FontName));
        font.setPointSize(key.FontSize > 0 ? key.FontSize : 24);
        painter.setFont(font);
        // A caption in the back colour is hidden, pressed or not.
        painter.setPen(key.foreColour == key.backColour ? back : FromBgr(key.foreColour));
        // Centred like a check box's caption: the empty lines before the dot push it down to the
        // key's lower end.
        QString caption = QString::fromStdString(key.text);
        caption.replace("\r\n", "\n");
        painter.drawText(rect(), Qt::AlignCenter, caption);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            key_MouseDown(m_form, m_index);
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            key_MouseUp(m_form, m_index);
            update();
        }
    }

private:
    Form1& m_form;
    std::int16_t m_index;
};

PianoWidget::PianoWidget(Form1& form, QWidget* parent) : QWidget(parent), m_form(form) {
    setObjectName("fraPiano");
    for (std::int16_t k = 0; k < 88; ++k) {
        m_keys.push_back(new PianoKeyWidget(form, k, this));
    }
    // Black keys in front of the white ones they overlap.
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        if (form.piano.key[k].IsBlack) {
            m_keys[k]->raise();
        }
    }
    Refresh();
}

void PianoWidget::Refresh() {
    const int twipsPerPixel = m_form.TwipsPerPixel > 0 ? m_form.TwipsPerPixel : 15;
    int width = 0, height = 0;
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const PianoKey& key = m_form.piano.key[k];
        PianoKeyWidget* widget = m_keys[k];
        widget->setGeometry(key.left / twipsPerPixel, key.top / twipsPerPixel, key.width / twipsPerPixel,
                            key.height / twipsPerPixel);
        widget->setEnabled(key.enabled);
        widget->setVisible(key.visible);
        width = std::max(width, widget->geometry().right() + 1);
        height = std::max(height, widget->geometry().bottom() + 1);
        widget->update();
    }
    setMinimumSize(width, height);
}

} // namespace scorvia
