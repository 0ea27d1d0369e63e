/*
 * Provides the drawing helpers shared by the time accuracy window and by picture-file output.
 * TimeViewWidth gives a view's full drawing width, and PaintTimeView draws one strip of either
 * view onto a canvas. TimeViewsImage combines both to stack the two views in one image. All three
 * accept data without a score.
 */
#include "ui/time_pictures.h"

#include "stats/time_views.h"
#include "ui/qt_canvas.h"

#include <QPainter>

#include <algorithm>

namespace scorvia {

// Without a score the drawing is exactly as wide as the visible view, so there is nothing to
// scroll.
std::int32_t TimeViewWidth(const TimeViewData& data, TimeViewKind kind, std::int32_t viewWidth) {
    if (data.score == nullptr) {
        return viewWidth;
    }
    return kind == TimeViewKind::RhythmGraph ? RhythmGraphWidth(data.run, viewWidth)
                                             : NoteRollWidth(*data.score, viewWidth);
}

void PaintTimeView(QtCanvas& canvas, const TimeViewData& data, TimeViewKind kind, std::int32_t offsetX,
                   std::int32_t stripWidth, std::int32_t height) {
    // When there is no score, an empty function-local table stands in, so the draw calls always
    // receive a reference.
    static const ScoreTables kEmpty;
    const ScoreTables& score = data.score ? *data.score : kEmpty;
    if (kind == TimeViewKind::RhythmGraph) {
        DrawRhythmGraph(canvas, data.run, score, data.pulse, height, offsetX, stripWidth);
    } else {
        // The roll is drawn at the scroll offset, then the keyboard is drawn on top at the left
        // edge. Because the keyboard ignores the offset, it stays fixed while the roll scrolls.
        DrawNoteRoll(canvas, score, data.pulse, offsetX, stripWidth);
        DrawKeyboard(canvas, time_view::kKeyboardWidth);
    }
}

QImage TimeViewsImage(const TimeViewData& data, std::int32_t viewWidth, std::int32_t height,
                      std::int32_t maxWidth) {
    // The image is as wide as the wider of the two views, capped at maxWidth.
    const std::int32_t width =
        std::min(maxWidth, std::max(TimeViewWidth(data, TimeViewKind::RhythmGraph, viewWidth),
                                    TimeViewWidth(data, TimeViewKind::NoteRoll, viewWidth)));
    constexpr int kGap = 4;
    // For example, a height of 369 gives an image 742 px tall, and the second view starts at y
    // 373.
    QImage image(width, 2 * height + kGap, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x00, 0x40)); // the slider track's colour between the two views
    QPainter painter(&image);
    int y = 0;
    for (TimeViewKind kind : {TimeViewKind::RhythmGraph, TimeViewKind::NoteRoll}) {
        // Each view gets its own canvas with no mapping set, so its drawing pixels are the image's
        // pixels, and each starts at offset 0.
        QtCanvas canvas(width, height);
        PaintTimeView(canvas, data, kind, 0, width, height);
        painter.drawImage(0, y, canvas.Picture1());
        y += height + kGap;
    }
    return image;
}

} // namespace scorvia
