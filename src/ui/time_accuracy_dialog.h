#pragma once

#include "state/form1.h"
#include "stats/time_window.h"
#include "stats/timing_analysis.h"
#include "ui/time_pictures.h"

#include <QDialog>
#include <QTimer>

class QLabel;

namespace scorvia {

class ImageLabel;

/// The time accuracy window `frmTime`: the rhythm graph or the note roll of the last run in a view
/// that scrolls sideways (slider, drag, 10 ms slider timer), and the figures below it. Opening it
/// rates the run on the main window. The views are drawn at the view's size in device pixels,
/// only the strip in sight, so they stay sharp on a high-density screen and cheap on long runs.
class TimeAccuracyDialog : public QDialog {
    Q_OBJECT
public:
    TimeAccuracyDialog(Form1& form, QWidget* owner);

    const TimingFigures& Figures() const { return m_figures; }
    TimeViewKind View() const { return m_view; }
    /// `imgGraph` / `imgMidi` Click: that view from its left end.
    void ShowView(TimeViewKind kind);
    TimeWindowScroll& Scroll() { return m_scroll; }
    /// Shows the thumb and the view where the scroll state has them.
    void ScrollChanged();

    /// Paints the view's strip into a painter's device at the device's pixel ratio.
    void PaintView(QPainter& painter, const QSize& size, qreal dpr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddFigure(const char* caption, const char* captionName, const char* valueName, int leftTw, int topTw,
                   int valueLeftTw, const QString& value);

    Form1& m_form;
    TimingFigures m_figures;
    TimeViewData m_data;
    TimeViewKind m_view = TimeViewKind::RhythmGraph;
    TimeWindowScroll m_scroll;
    QWidget* m_picture2;
    QWidget* m_slide;
    QWidget* m_thumb;
    QTimer m_timer1;
};

} // namespace scorvia
