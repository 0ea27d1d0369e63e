/*
 * Draws the statistics views onto a canvas: a rhythm graph of a run's timing samples over a
 * measure time line, a note roll of the score's written and held lengths, and the keyboard beside
 * the roll. Each drawing is laid out in its own pixels and drawn through a Strip, which shifts it
 * by the scroll offset and skips what lies outside the visible width, so a wide drawing is painted
 * one strip at a time. The width functions give the full drawing width for scrolling, never less
 * than the view.
 */
#include "stats/time_views.h"
#include "state/colours.h"

#include "model/nearest.h"
#include "state/draw_command.h"

#include <algorithm>
#include <string>

namespace scorvia {

using namespace colours;

using namespace time_view;

namespace {

/// Draws in the drawing's pixels, shifted so the strip starts at the canvas's left edge, and skips
/// what lies wholly outside the strip.
class Strip {
public:
    Strip(Canvas& canvas, std::int32_t offsetX, std::int32_t width)
        : m_canvas(canvas), m_offset(offsetX), m_width(width) {}

    // A one-pixel margin on each side keeps lines that touch the strip's edges.
    bool Visible(double x1, double x2) const {
        return std::max(x1, x2) >= m_offset - 1 && std::min(x1, x2) <= m_offset + m_width + 1;
    }
    void Line(double x1, double y1, double x2, double y2, std::int32_t colour, std::int32_t mode) {
        if (Visible(x1, x2)) {
            m_canvas.Line(x1 - m_offset, y1, x2 - m_offset, y2, colour, mode);
        }
    }
    void Label(std::int32_t measure, double x, double y) {
        const std::string text = std::to_string(measure) + "m";
        if (Visible(x, x + 8.0 * static_cast<double>(text.size()))) {
            m_canvas.Print(text, x - m_offset, y);
        }
    }

private:
    Canvas& m_canvas;
    std::int32_t m_offset, m_width;
};

// Every view starts from a cleared black canvas with plain 8-point Arial in yellow, whichever view
// painted last.
void Begin(Canvas& canvas) {
    canvas.SetBackColour(kBlack);
    canvas.Clear();
    canvas.SetFontName("Arial");
    canvas.SetFontSize(8);
    canvas.SetBold(false);
    canvas.SetItalic(false);
    canvas.SetForeColour(kYellow);
}

/// The last sample index with a positive sample, 0 when there is none.
std::int32_t LastPositiveSample(const RunTiming& run) {
    for (std::size_t k = run.TimeIntervals.size(); k-- > 0;) {
        if (run.TimeIntervals[k] > 0) {
            // The clamp keeps 10 * k + 25 in TimeLineEnd within int32.
            return static_cast<std::int32_t>(std::min<std::size_t>(k, INT32_MAX / 20));
        }
    }
    return 0;
}

void DrawTimeLine(Strip& s, const RunTiming& run, const ScoreTables& score, std::int32_t y0) {
    const std::int32_t first = GetTimeMeas(run, score, 0);
    // When the first sample maps to measure 0, no label is drawn at the line's start and labelling
    // waits for measure 1.
    std::int32_t m = first == 0 ? 1 : first;
    const std::int32_t n = LastPositiveSample(run);
    const std::int32_t end = TimeLineEnd(run);
    s.Line(15, y0, end, y0, kMagenta, kLinePlain);
    s.Line(15, 10, 15, 320, kMeasureRed, kLineBox);
    if (first == m) {
        s.Label(m, 10, 350);
        m++;
    }
    std::int32_t h = first;
    for (std::int32_t i = 0; i <= n; ++i) {
        const double x = 10.0 * i + 25;
        if (i < n) {
            h = GetTimeMeas(run, score, i);
            if (h < m - 1) {
                m = h; // the run went back, at a repeat: label the measures again from there
            }
        }
        // Example: samples in measures 1, 1, 2 label 1 at x 10 before the loop and 2 with a bar at
        // x 45 (i = 2); a drop from 3 back to 1 resets m to 1, so measure 1 is labelled again.
        // When i equals n, h keeps the measure of sample n - 1.
        if (h >= m) {
            m = h;
            s.Line(x, 10, x, 320, kMeasureRed, kLineBox);
            s.Label(m, x - 5, 350);
            m++;
        }
        s.Line(x, y0, x, y0 - 3, kMagenta, kLinePlain);
    }
    s.Line(end, 10, end, 320, kMeasureRed, kLineBox);
}

/// x of a tick time on the note roll.
double RollX(std::int64_t ticks, std::int32_t u) {
    // With u = 4 units per division, tick 8 lands at 8 / 4 * 10 + 30 = 50.
    return static_cast<double>(ticks) / u * 10.0 + 30.0;
}

} // namespace

std::int32_t time_view::Baseline(std::int32_t height) {
    // A height of 300 gives a baseline of 198.
    return toInt16(nearest(height * 0.66), 0);
}

std::int32_t TimeLineEnd(const RunTiming& run) {
    return 10 * LastPositiveSample(run) + 25;
}

std::int32_t RhythmGraphWidth(const RunTiming& run, std::int32_t viewWidth) {
    return std::max(viewWidth, TimeLineEnd(run) + 25);
}

std::int32_t NoteRollWidth(const ScoreTables& score, std::int32_t viewWidth) {
    const std::int32_t u = std::max<std::int32_t>(1, score.UnitsPerDivision);
    // Only the first NoteCount notes count, a negative count as none, and never more than the
    // table holds.
    const std::size_t n =
        std::min(score.Notes.size(), static_cast<std::size_t>(std::max(0, score.NoteCount)));
    double end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const NoteRecord& r = score.Notes[i];
        end = std::max(end, RollX(static_cast<std::int64_t>(r.StartTime) + r.Duration, u));
    }
    // Start plus duration is summed in 64 bits, and the end is capped at 2e9 so the rounded width
    // stays within int32.
    return std::max(viewWidth, nearest(std::min(end + 25, 2.0e9)));
}

void DrawRhythmGraph(Canvas& canvas, const RunTiming& run, const ScoreTables& score, std::int32_t pulse,
                     std::int32_t height, std::int32_t offsetX, std::int32_t stripWidth) {
    Begin(canvas);
    Strip s(canvas, offsetX, stripWidth);
    const std::int32_t y0 = Baseline(height);
    DrawTimeLine(s, run, score, y0);
    s.Line(15, y0, 25, y0, kWhite, kLineFilledBox);
    double x = 25;
    // A sample of zero or less draws nothing and does not advance x.
    for (std::int32_t sample : run.TimeIntervals) {
        if (sample > 0) {
            // A sample slower than the pulse rises above the baseline: a pixel per 8 ms per tick.
            s.Line(x, y0, x + 10, y0 - SampleDeviation(sample, pulse), kWhite, kLineFilledBox);
            x += 10;
        }
    }
    s.Line(25, y0, x + 2, y0, kYellow, kLinePlain);
}

void DrawNoteRoll(Canvas& canvas, const ScoreTables& score, std::int32_t pulse, std::int32_t offsetX,
                  std::int32_t stripWidth) {
    Begin(canvas);
    Strip s(canvas, offsetX, stripWidth);
    const std::int32_t u = std::max<std::int32_t>(1, score.UnitsPerDivision);
    const double m = std::max(1, pulse);
    const std::size_t n =
        std::min(score.Notes.size(), static_cast<std::size_t>(std::max(0, score.NoteCount)));
    // Key index 0 sits at y 315 and each key up is 3.5 pixels higher.
    auto row = [](const NoteRecord& r) { return 315.0 - 3.5 * r.KeyIndex; };
    // The length actually held, under the written one.
    for (std::size_t i = 0; i < n; ++i) {
        const NoteRecord& r = score.Notes[i];
        const double written = static_cast<double>(r.Duration) / u;
        if (r.HeldRatioPass1 <= 0 || written <= 0 || r.IsRest) {
            continue;
        }
        // The held value is capped at twice the note's Duration; the bar runs held * written /
        // pulse * 10 pixels, yellow for SignKind 1 and magenta otherwise.
        const double held = std::min<double>(r.HeldRatioPass1, 2.0 * r.Duration);
        const double x = RollX(r.StartTime, u), y = row(r);
        s.Line(x, y - 1, x + held * written / m * 10.0, y + 5, r.SignKind == 1 ? kYellow : kMagenta,
               kLineFilledBox);
    }
    std::int32_t measure = 1;
    double lastEnd = 30;
    for (std::size_t i = 0; i < n; ++i) {
        const NoteRecord& r = score.Notes[i];
        const double x = RollX(r.StartTime, u);
        lastEnd = RollX(static_cast<std::int64_t>(r.StartTime) + r.Duration, u);
        // A note draws a measure bar only when its MeasureNumber equals the counter's next value
        // 1, 2, 3 and so on, so each measure's first note draws it once.
        if (r.MeasureNumber == measure) {
            s.Line(x, 10, x, 320, kMeasureRed, kLineBox);
            s.Label(measure, x - 5, 350);
            measure++;
        }
        // Rests still place measure bars and move lastEnd, so the closing bar follows the last
        // note even when it is a rest.
        if (r.IsRest) {
            continue;
        }
        const double y = row(r);
        s.Line(x, y, lastEnd, y + 2, kWhite, kLineFilledBox);
        s.Line(x, y - 1, x, y + 6, kBlack, kLinePlain);
    }
    s.Line(lastEnd, 10, lastEnd, 320, kMeasureRed, kLineBox);
}

void DrawKeyboard(Canvas& canvas, std::int32_t width) {
    // 52 white stripes, 6 pixels apart from y 10.
    for (std::int32_t i = 0; i <= 51; ++i) {
        canvas.Line(1, 6 * i + 10, width, 6 * i + 14, kWhite, kLineFilledBox);
    }
    // Black keys come in groups of three and two from the top (B-flat, A-flat, G-flat, then E-flat,
    // D-flat); a gap of one white key follows each group.
    std::int32_t a = 1;
    std::int32_t inGroup = 0;
    bool groupOfThree = true;
    for (std::int32_t j = 0; j <= 35; ++j) {
        canvas.Line(1, 6 * (a + j) + 13, width - 10, 6 * (a + j) + 17, kBlack, kLineFilledBox);
        inGroup++;
        if (inGroup == (groupOfThree ? 3 : 2)) {
            // Example: j 0..2 draw at y 19, 25, 31; a then becomes 2, so j 3 draws at 43 and
            // leaves the slot at 37 as the gap. 36 black and 52 white make 88 keys.
            a++;
            inGroup = 0;
            groupOfThree = !groupOfThree;
        }
    }
}

} // namespace scorvia
