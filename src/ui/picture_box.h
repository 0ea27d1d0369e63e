#pragma once

#include <cstdint>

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

    /// What happens to the mouse: press, move (with the left button's state) and release at a
    /// point in pixels; the wheel in eighths of a degree.
    struct MouseHandlers {
        std::function<void(QPoint)> press;
        std::function<void(QPoint, bool)> move;
        std::function<void()> release;
        std::function<void(int)> wheel;
    };
    void SetMouseHandlers(MouseHandlers handlers) { m_mouse = std::move(handlers); }
    /// Paints over the image (the pointed note, the measure outline, the close-up, the help page).
    void SetOverlayPainter(std::function<void(QPainter&)> painter) { m_overlay = std::move(painter); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const QImage* m_image = nullptr;
    QColor m_back = Qt::black;
    MouseHandlers m_mouse;
    std::function<void(QPainter&)> m_overlay;
};

/// The slider picture `PictureSlide`: the track (a centre line with a cap at each end) and, as a
/// child, the thumb `imgVSlide`.
class SliderPicture : public QWidget {
    Q_OBJECT
public:
    explicit SliderPicture(QWidget* parent);
    QWidget* Thumb() const { return m_thumb; }
    /// Called while the thumb is dragged, with the top it would have (pixels of the track).
    void SetDragged(std::function<void(int)> dragged) { m_dragged = std::move(dragged); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_thumb;
    std::function<void(int)> m_dragged;
};

/// 0x00BBGGRR to a QColor.
QColor ColourFromBgr(std::uint32_t bgr);

} // namespace scorvia
