/*
 * Builds the modal time accuracy window: it rates the last run, keeps the figures and timing data,
 * and lays out a painted view, a slider track with its thumb, the figure labels and two picture
 * buttons, all sized in twips converted to pixels. Both buttons go through ShowView, which resets
 * the scroll state for the chosen view's full width. Every change to that state ends in
 * ScrollChanged, which moves the thumb and repaints. Mouse input reaches the scroll state through
 * eventFilter, and PaintView draws only the visible strip at the screen's pixel ratio.
 */
#include "ui/time_accuracy_dialog.h"

#include "app/time_accuracy.h"
#include "state/device_mapping.h"
#include "ui/image_label.h"
#include "ui/qt_canvas.h"
#include "ui/twips.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace scorvia {

namespace {

// Sizes in twips as the window is laid out.
constexpr int kFormWidth = 13200, kFormHeight = 7050;
// At 15 twips per pixel the view is 881 × 369 px, one pixel wider than the 880 px form.
constexpr int kViewWidth = 13215, kViewHeight = 5535;
// The track starts at 368 px, one pixel above the view's bottom edge at 369, and is 21 px high at
// 15 twips per pixel.
constexpr int kSlideTop = 5520, kSlideHeight = 315;
// At 15 twips per pixel the thumb starts 24 px into the track and is 8 × 16 px.
constexpr int kThumbLeft = 360, kThumbWidth = 120, kThumbHeight = 240;
// The size of each square picture button: 24 px at 15 twips per pixel.
constexpr int kButtonSize = 360;
// The width of a figure's value box. AddFigure also uses it to stretch the caption to the right
// edge of that box.
constexpr int kValueWidth = 900;

// The track fill. TimeViewsImage in time_pictures.cpp uses the same colour as a literal for the
// gap between its two views.
const QColor kTrackColour(0x40, 0x00, 0x40);
const QColor kTrackLines(0x80, 0x00, 0x80);

// Formats a figure through FigureText and adds a percent sign.
QString Percent(double value) {
    return QString::fromStdString(FigureText(value)) + "%";
}

// An empty optional, meaning no tempo could be measured, shows as a dash instead of a number.
QString OrDash(const std::optional<std::int32_t>& value) {
    return value ? QString::number(*value) : QStringLiteral("\u2013");
}

/// Forwards painting to the dialog: Picture2 and the slider track draw through it.
class PaintedArea : public QWidget {
public:
    // The callback runs on every paint event, so a lambda may read widget pointers that are
    // assigned after this constructor returns.
    PaintedArea(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    // All drawing is left to the callback. The widget itself paints nothing, not even a
    // background.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

} // namespace

// The hints give a fixed-size dialog with only a title and a close button.
TimeAccuracyDialog::TimeAccuracyDialog(Form1& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_form(form) {
    setObjectName("frmTime");
    setWindowTitle(tr("Time Accuracy"));
    setModal(true);
    // Black window background. The figure labels set transparent backgrounds so this shows through
    // them.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // Twips per pixel is clamped to at least 1. For example, 13200 × 7050 twips gives an 880 × 470
    // px form at 15.
    const int tpp = std::max<int>(1, form.TwipsPerPixel);
    setFixedSize(TwipsToPx(kFormWidth, tpp), TwipsToPx(kFormHeight, tpp));

    // Load: the figures, and with them the rating on the main window.
    m_figures = RateLastRun(form);
    m_data = TimeViewData{LastRunTiming(form), &form.score, m_figures.pulse};

    // The lambda reads m_picture2 only when painting, and by then the assignment on this line is
    // done.
    m_picture2 = new PaintedArea(
        this, [this](QPainter& p) { PaintView(p, m_picture2->size(), m_picture2->devicePixelRatioF()); });
    m_picture2->setObjectName("Picture2");
    m_picture2->setGeometry(0, 0, TwipsToPx(kViewWidth, tpp), TwipsToPx(kViewHeight, tpp));
    m_picture2->setCursor(Qt::OpenHandCursor);
    // The dialog filters the view's mouse events, which turns a press, move or release into a drag
    // of the scroll state.
    m_picture2->installEventFilter(this);

    // Draws the track: a filled box with a centre line and a one-pixel mark at each end.
    m_slide = new PaintedArea(this, [this](QPainter& p) {
        const int w = m_slide->width(), h = m_slide->height();
        p.fillRect(m_slide->rect(), kTrackColour);
        p.setPen(kTrackLines);
        p.drawLine(0, h / 2, w - 1, h / 2);
        p.drawLine(0, 0, 0, h - 1);
        p.drawLine(w - 1, 0, w - 1, h - 1);
    });
    m_slide->setObjectName("PictureSlide");
    m_slide->setGeometry(0, TwipsToPx(kSlideTop, tpp), TwipsToPx(kViewWidth, tpp),
                         TwipsToPx(kSlideHeight, tpp));
    // The thumb is a child of the track, so its x position is in track coordinates. eventFilter
    // depends on this when it adds the mouse x.
    m_thumb = new PaintedArea(m_slide, [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0xE0, 0xB0, 0xF0));
        p.setBrush(QColor(0xB0, 0x60, 0xC8));
        p.drawRoundedRect(QRectF(m_thumb->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    });
    m_thumb->setObjectName("imgVSlide");
    m_thumb->setGeometry(TwipsToPx(kThumbLeft, tpp), 0, TwipsToPx(kThumbWidth, tpp),
                         TwipsToPx(kThumbHeight, tpp));
    m_thumb->setCursor(Qt::SizeHorCursor);
    // The thumb's mouse events go to eventFilter, which drives the slider through the scroll state
    // and Timer1.
    m_thumb->installEventFilter(this);
    // The scroll state gets the track and thumb widths in pixels. This must happen before
    // ShowView, which places the thumb from them.
    m_scroll.trackWidth = m_slide->width();
    m_scroll.thumbWidth = m_thumb->width();

    const auto& f = m_figures;
    // Each call passes the caption's left edge, its top and the value box's left edge, all in
    // twips, then the formatted value.
    AddFigure("Rhythmic Accuracy", "Label1", "lblAccuracy", 60, 5880, 1680, Percent(f.rhythmAccuracy));
    AddFigure("Note Value Accuracy", "Label2", "lblNoteAccuracy", 60, 6180, 1680,
              Percent(std::floor(f.noteValues.accuracy * 100.0) / 100.0));
    AddFigure("Staccato Hit", "Label3", "lblStaccato", 2760, 5880, 3840,
              f.noteValues.staccatoHitRate ? Percent(*f.noteValues.staccatoHitRate) : QString());
    AddFigure("Tempo Goal", "Label4", "lblTempoGoal", 4920, 5880, 6240, QString::number(f.tempo.goalTempo));
    AddFigure("Tempo Played", "Label5", "lblTempo", 4920, 6180, 6240, OrDash(f.tempo.tempoPlayed));
    AddFigure("Tempo Diff", "Label6", "lblTempoDiff", 4920, 6480, 6240, OrDash(f.tempo.tempoDifference));
    AddFigure("Tempo Accuracy", "Label8", "lblTempoAccuracy", 4920, 6780, 6180,
              Percent(f.tempo.tempoAccuracy));

    auto* graph = new ImageLabel("imgGraph", this);
    graph->SetPicture("TIMEGRAPH");
    graph->setToolTip(tr("Rhythm"));
    // At 15 twips per pixel the two buttons are 24 px squares at x 768 and x 796.
    graph->setGeometry(TwipsToPx(11520, tpp), TwipsToPx(5880, tpp), TwipsToPx(kButtonSize, tpp),
                       TwipsToPx(kButtonSize, tpp));
    // Each button switches the view and restarts it from its left end.
    connect(graph, &ImageLabel::clicked, this, [this] { ShowView(TimeViewKind::RhythmGraph); });
    auto* roll = new ImageLabel("imgMidi", this);
    roll->SetPicture("TIMEROLL");
    roll->setToolTip(tr("Note Values"));
    roll->setGeometry(TwipsToPx(11940, tpp), TwipsToPx(5880, tpp), TwipsToPx(kButtonSize, tpp),
                      TwipsToPx(kButtonSize, tpp));
    connect(roll, &ImageLabel::clicked, this, [this] { ShowView(TimeViewKind::NoteRoll); });

    m_timer1.setObjectName("Timer1");
    // Every 10 ms tick while the thumb is held applies the slider position through SliderTick,
    // then moves the thumb and repaints the view.
    m_timer1.setInterval(10);
    connect(&m_timer1, &QTimer::timeout, this, [this] {
        m_scroll.SliderTick();
        ScrollChanged();
    });
    // The window opens on the rhythm graph. This call also sets up the scroll range, which the
    // constructor has not set before.
    ShowView(TimeViewKind::RhythmGraph);
}

// Adds a yellow caption and a white, right-aligned value box at the same top, both in Arial 8 on
// the dialog's black background.
void TimeAccuracyDialog::AddFigure(const char* caption, const char* captionName, const char* valueName,
                                   int leftTw, int topTw, int valueLeftTw, const QString& value) {
    // Uses the same clamp as the constructor, so labels and the rest of the layout scale alike.
    const int tpp = std::max<int>(1, m_form.TwipsPerPixel);
    QFont font("Arial", 8);
    auto* c = new QLabel(tr(caption), this);
    c->setObjectName(captionName);
    c->setFont(font);
    c->setStyleSheet("color: #FFFF00; background: transparent;");
    // The caption may run under its value's box: the value is right-aligned within it.
    c->setGeometry(TwipsToPx(leftTw, tpp), TwipsToPx(topTw, tpp),
                   TwipsToPx(valueLeftTw + kValueWidth - leftTw, tpp), TwipsToPx(240, tpp));
    // The value label is created after its caption, so it stacks above the caption where the two
    // overlap.
    auto* v = new QLabel(value, this);
    v->setObjectName(valueName);
    v->setFont(font);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setStyleSheet("color: #FFFFFF; background: transparent;");
    // The value box is 900 × 240 twips, which is 60 × 16 px at 15 twips per pixel.
    v->setGeometry(TwipsToPx(valueLeftTw, tpp), TwipsToPx(topTw, tpp), TwipsToPx(900, tpp),
                   TwipsToPx(240, tpp));
}

// Any earlier scroll position is dropped: Reset takes the new view's whole width against the
// visible width, and ScrollChanged then shows the thumb and strip in their new places.
void TimeAccuracyDialog::ShowView(TimeViewKind kind) {
    m_view = kind;
    // TimeViewWidth returns at least the visible width, and returns exactly that width when there
    // is no score.
    m_scroll.Reset(TimeViewWidth(m_data, kind, m_picture2->width()), m_picture2->width());
    ScrollChanged();
}

// The thumb keeps its y and takes ThumbLeft from the scroll state. Both the view and the track are
// repainted, because the view strip depends on ViewOffset.
void TimeAccuracyDialog::ScrollChanged() {
    // ThumbLeft is in track coordinates, which is why the thumb is a child of the track.
    m_thumb->move(m_scroll.ThumbLeft, m_thumb->y());
    m_picture2->update();
    m_slide->update();
}

void TimeAccuracyDialog::PaintView(QPainter& painter, const QSize& size, qreal dpr) {
    // The strip in sight, drawn in device pixels: the drawing's pixels scaled by the pixel ratio.
    const int w = size.width(), h = size.height();
    // The canvas is sized in device pixels, rounded up and at least 1. For example, a view 881 px
    // wide at a pixel ratio of 1.5 needs ceil(1321.5) = 1322 px.
    QtCanvas canvas(std::max(1, static_cast<int>(std::ceil(w * dpr))),
                    std::max(1, static_cast<int>(std::ceil(h * dpr))));
    DeviceMapping mapping;
    // The isotropic mapping lets drawing code work in the view's logical pixels while the canvas
    // scales them to device pixels. The extents are clamped to 1 so a zero-sized view never gives
    // a zero extent.
    mapping.mode = DeviceMapping::Mode::Isotropic;
    mapping.windowExtX = std::max(1, w);
    mapping.windowExtY = std::max(1, h);
    mapping.viewportExtX = std::max(1, static_cast<int>(std::lround(w * dpr)));
    mapping.viewportExtY = std::max(1, static_cast<int>(std::lround(h * dpr)));
    canvas.SetMapping(mapping);
    // Draws the strip that begins at the scroll offset. It is 5 logical pixels wider than the view
    // and as high as the view.
    PaintTimeView(canvas, m_data, m_view, m_scroll.ViewOffset, w + 5, h);
    QImage image = canvas.Picture1();
    // Marking the image with the pixel ratio makes drawImage place it at the view's logical size
    // rather than its device size.
    image.setDevicePixelRatio(dpr);
    painter.drawImage(0, 0, image);
}

// Centres the dialog on the owner's frame once the dialog has its size, and only when it has a
// parent widget.
void TimeAccuracyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        move(owner->frameGeometry().center() - rect().center());
    }
}

bool TimeAccuracyDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Only presses, moves and releases are handled here. Every other event, including
    // double-clicks, goes to QDialog.
    const bool mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if (!mouse) {
        return QDialog::eventFilter(watched, event);
    }
    auto* e = static_cast<QMouseEvent*>(event);
    // The mouse x is rounded to whole pixels, relative to the watched widget.
    const int x = static_cast<int>(std::lround(e->position().x()));
    if (watched == m_thumb) {
        // A release no longer reports the left button as held, so the release itself counts as
        // pressed. This lets the final tick below still apply the slider position.
        m_scroll.SliderButton = (e->buttons() & Qt::LeftButton) || type == QEvent::MouseButtonRelease ? 1 : 0;
        // Adding the thumb's own x turns the mouse x into a position on the track.
        m_scroll.SliderPos = m_thumb->x() + x;
        if (type == QEvent::MouseButtonPress) {
            m_timer1.start();
        } else if (type == QEvent::MouseButtonRelease) {
            m_timer1.stop();
            // The timer stops first, then one more tick applies the last position so the view
            // matches where the thumb was let go.
            m_scroll.SliderTick();
            ScrollChanged();
        }
        // Thumb mouse events are consumed here and never reach the thumb widget itself.
        return true;
    }
    if (watched == m_picture2) {
        if (type == QEvent::MouseButtonPress) {
            m_scroll.DragStart();
            m_picture2->setCursor(Qt::ClosedHandCursor);
        } else if (type == QEvent::MouseMove) {
            // The view is repainted only when DragMove reports that the offset changed.
            if (m_scroll.DragMove(x)) {
                ScrollChanged();
            }
        } else {
            // Any other mouse event on the view, which here means a release, ends the drag and
            // restores the open-hand cursor.
            m_scroll.DragEnd();
            m_picture2->setCursor(Qt::OpenHandCursor);
            ScrollChanged();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace scorvia
