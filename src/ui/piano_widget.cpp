#include "ui/piano_widget.h"

#include "app/computer_keyboard.h"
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
        // The computer key that plays this note, where the player's eye finds it: below the black
        // keys on a white key, near the top of a black key.
        if (const char letter = ComputerKeyboard::KeyOf(m_index + 21, m_form.KeyboardBase); letter != 0) {
            QFont small("Arial");
            small.setPixelSize(std::max(8, width() / 2));
            small.setBold(true);
            painter.setFont(small);
            painter.setPen(key.IsBlack ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x50, 0x50, 0x80));
            const int top = key.IsBlack ? 2 : height() * 6 / 10;
            painter.drawText(QRect(0, top, width(), height() / 4), Qt::AlignHCenter | Qt::AlignTop,
                             QString(QChar(letter)));
        }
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
    // The keys are narrowed to the frame's width when the window is narrower than the piano.
    std::int32_t natural = 0;
    for (const PianoKey& key : m_form.piano.key) {
        natural = std::max(natural, key.left + key.width);
    }
    const double scale = natural > 0 && m_form.fraPiano.width > 0 && m_form.fraPiano.width < natural
                             ? static_cast<double>(m_form.fraPiano.width) / natural
                             : 1.0;
    int width = 0, height = 0;
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const PianoKey& key = m_form.piano.key[k];
        PianoKeyWidget* widget = m_keys[k];
        const int left = static_cast<int>(key.left * scale / twipsPerPixel);
        const int right = static_cast<int>((key.left + key.width) * scale / twipsPerPixel);
        widget->setGeometry(left, key.top / twipsPerPixel, std::max(2, right - left),
                            key.height / twipsPerPixel);
        widget->setEnabled(key.enabled);
        widget->setVisible(key.visible);
        width = std::max(width, widget->geometry().right() + 1);
        height = std::max(height, widget->geometry().bottom() + 1);
        widget->update();
    }
    setMinimumSize(0, 0);
    (void)width;
    (void)height;
}

} // namespace scorvia
