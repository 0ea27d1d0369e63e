#pragma once

#include "midi/midi_state.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

namespace scorvia {

/// The visible score picture `Picture2`: paints the image it is given (the copy of `Picture1`) at
/// its top-left corner on its background colour. Mouse events go to the handlers the window sets.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString& objectName, QWidget* parent);

    /// The image to show; not owned, must outlive the widget or be replaced.
    void SetImage(const QImage* image);
    void SetBackColour(QColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* m_image = nullptr;
    QColor m_back = Qt::black;
};

/// The slider picture `PictureSlide`: the track (a centre line with a cap at each end) and, as a
/// child, the thumb `imgVSlide`.
class SliderPicture : public QWidget {
    Q_OBJECT
public:
    explicit SliderPicture(QWidget* parent);
    QWidget* Thumb() const { return m_thumb; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_thumb;
};

/// The on-screen keyboard inside `fraPiano`: the 88 keys `key` painted where the piano state
/// places them, in their colours, with the dot caption in the key's text colour. Presses and
/// releases go to the handlers the window sets, with the key's index.
class PianoView : public QWidget {
    Q_OBJECT
public:
    explicit PianoView(QWidget* parent);
    void SetKeys(const std::array<PianoKey, 88>& keys, int twipsPerPixel);
    void SetHandlers(std::function<void(int)> down, std::function<void(int)> up);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// The key under a point: black keys lie over the white ones. -1 for none.
    int KeyAt(QPoint point) const;
    QRect KeyRect(int k) const;

    std::array<PianoKey, 88> m_keys{};
    int m_tpp = 15;
    int m_pressed = -1;
    std::function<void(int)> m_down, m_up;
};

/// 0x00BBGGRR to a QColor.
QColor ColourFromBgr(std::uint32_t bgr);

} // namespace scorvia
