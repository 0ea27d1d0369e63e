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

/// 0x00BBGGRR to a QColor.
QColor ColourFromBgr(std::uint32_t bgr);

} // namespace scorvia
