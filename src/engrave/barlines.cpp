// Barlines of a measure: bar styles, endings and repeats, and the repeat table that playback and
// the practice run follow.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "state/colours.h"

#include <cmath>
#include <cstdlib>

namespace scorvia {

using namespace colours;

namespace {

// Unit coordinates are multiplied by 15 when recorded, so x 100 becomes 1500. The box runs from T
// + 40 down to BarBottom. With x1 == x2 it draws a thin line; with a 3-unit spread it draws a
// heavy bar.
void FilledBox(WalkState& ws, double x1, double x2) {
    RecordLine(ws.view, x1 * 15, (ws.T + 40) * 15.0, x2 * 15, ws.BarBottom() * 15.0, kBlack, kLineFilledBox);
}

// Returns the key cancel count from an attributes element directly after the barline, or 0 when
// the next element is anything else.
std::int32_t KeyCancelAfter(pugi::xml_node barline) {
    pugi::xml_node next = NextElement(barline);
    if (BaseName(next) != "attributes") {
        return 0;
    }
    return nearest(ValueOf(next.child("key").child("cancel")));
}

// Draws four dots when a second staff exists (S > 0), the lower pair offset by S + 40; otherwise
// only the top two are drawn.
void RepeatDots(WalkState& ws, double x) {
    const std::int32_t ys[] = {ws.T + 4, ws.T + 14, ws.T + ws.S + 44, ws.T + ws.S + 54};
    for (int i = 0; i < (ws.S > 0 ? 4 : 2); ++i) {
        RecordText(ws.view, ".", x * 15, ys[i] * 15.0);
    }
}

// Narrows a measure number to the repeat table's 16-bit fields through toInt16.
std::int16_t Short(std::int32_t v) {
    return toInt16(v, 0);
}

// Light-heavy and light-light bars are drawn at the measure's right edge, and heavy-light at its
// left. Any other style only records its name. heavyLightOffset passes the left bar's position to
// DrawRepeat so forward dots follow it.
void DrawBarStyle(WalkState& ws, pugi::xml_node style, pugi::xml_node barline, double& heavyLightOffset) {
    const std::string text = style.child_value();
    ws.signs.measureBarStyle = text;
    const double right = ws.M + ws.ScaledWidth();
    if (text == "light-heavy") {
        FilledBox(ws, right - 6, right - 6);
        FilledBox(ws, right - 3, right);
    } else if (text == "light-light") {
        FilledBox(ws, right - 3, right - 3);
    } else if (text == "heavy-light") {
        double a = -3;
        if (ws.M == ws.L) {
            // At a system start the bar follows the key signature.
            a = (std::abs(ws.signs.keyFifths) - std::abs(KeyCancelAfter(barline))) * 8 + 60;
        }
        heavyLightOffset = a;
        FilledBox(ws, ws.M + a, ws.M + a + 3);
        FilledBox(ws, ws.M + a + 6, ws.M + a + 6);
    }
}

void DrawEnding(WalkState& ws, pugi::xml_node ending, bool& stoppedHere) {
    ws.results.HasRepeatSigns = true;
    const std::string type = ending.attribute("type").value();
    if (type.empty()) {
        return;
    }
    // Unscaled. A stop or discontinue without its own height stands at its start's height
    // instead of on the top staff line.
    std::int32_t dy = ws.lastEndingY;
    if (pugi::xml_attribute y = ending.attribute("default-y")) {
        dy = nearest(ValueOf(y));
    } else if (type == "start") {
        dy = 0;
    }
    ws.lastEndingY = dy;
    // At a system start the bracket begins past the key signature, so 2 fifths give 2 * 8 + 55 =
    // 71. Elsewhere it begins 3 units left of M.
    const double a = ws.M == ws.L ? std::abs(ws.signs.keyFifths) * 8 + 55 : -3;
    auto& table = ws.results.RepeatTable;
    if (type == "start") {
        // If an ending starts in measure 9, openEndingMeasure is 8; that value later becomes
        // SkipFrom.
        ws.openEndingMeasure = ws.measureNumber - 1;
        ws.endingOpen = true;
    } else if (type == "stop" && ws.endingOpen) {
        table.back().SkipFrom = Short(ws.openEndingMeasure);
        table.back().SkipTo = Short(ws.measureNumber);
        // A backward repeat in the same barline still belongs to this ending; the ending closes
        // when the barline has been read.
        stoppedHere = true;
    }
    // The bracket: its line over every measure it spans, a hook at its start and, unless it is
    // discontinued, one at its stop; the number once, at the start.
    const double left = ws.M + a, right = ws.M + ws.ScaledWidth();
    const double top = ws.T + 40 - dy;
    RecordLine(ws.view, left * 15, top * 15, right * 15, top * 15, kBlack, kLineFilledBox);
    ws.endingInMeasure = true;
    if (type == "start") {
        ws.endingBracketOpen = true;
        RecordLine(ws.view, left * 15, top * 15, left * 15, (top + 30) * 15, kBlack, kLineFilledBox);
        RecordFontName(ws.view, kTextFont);
        RecordFontSize(ws.view, 12);
        RecordText(ws.view, std::string(ending.attribute("number").value()) + ".", (left + 15) * 15,
                   (ws.T + 47 - dy) * 15.0);
        RecordFontName(ws.view, kMusicFont);
        RecordFontSize(ws.view, 30);
    } else {
        ws.endingBracketOpen = false;
        if (type == "stop") {
            RecordLine(ws.view, right * 15, top * 15, right * 15, (top + 30) * 15, kBlack, kLineFilledBox);
        }
    }
}

void DrawRepeat(WalkState& ws, pugi::xml_node repeat, double heavyLightOffset) {
    Engraving& e = ws.results;
    e.HasRepeatSigns = true;
    const std::string direction = repeat.attribute("direction").value();
    if (direction.empty()) {
        return;
    }
    auto& table = e.RepeatTable;
    // Example with an ending opened in measure 9 (openEndingMeasure 8) and a backward repeat in
    // measure 10: SkipFrom becomes 8 and SkipTo 11. A new record is then added with LastMeasure 8
    // and FirstMeasure 11. Without an open ending the skip runs from this measure to the next.
    if (direction == "backward") {
        RepeatDots(ws, nearest(ws.M + ws.ScaledWidth() - 15));
        // When the table holds a single record at a backward repeat, that record takes the range's
        // first measure as its start.
        if (table.size() == 1) {
            table[0].FirstMeasure = ws.range.FirstMeasureNumber;
        }
        table.back().LastMeasure = Short(ws.measureNumber);
        if (!ws.endingOpen) {
            table.back().SkipFrom = Short(ws.measureNumber);
            table.back().SkipTo = Short(ws.measureNumber + 1);
        } else {
            table.back().SkipFrom = Short(ws.openEndingMeasure);
            table.back().SkipTo = Short(ws.measureNumber + 1);
            RepeatRecord next;
            next.LastMeasure = Short(ws.openEndingMeasure);
            next.FirstMeasure = Short(ws.measureNumber + 1);
            table.push_back(next);
            ws.endingOpen = false;
            ws.openEndingMeasure = 0;
        }
        // Records the last note's duration and its voice's elapsed time at this barline; a voice
        // outside 0..kVoices-1 gives Elapsed 0.
        table.back().Duration = ws.notes.lastDuration;
        const std::int32_t voice = ws.notes.lastVoice;
        table.back().Elapsed =
            voice >= 0 && voice < kVoices ? ws.voiceTime[static_cast<std::size_t>(voice)] : 0;
    } else {
        // Forward dots sit 12 units right of the heavy-light bar. With no bar-style before the
        // repeat, the offset stays -3, so the dots sit at M + 9.
        RepeatDots(ws, ws.M + heavyLightOffset + 12);
        RepeatRecord next;
        next.FirstMeasure = Short(ws.measureNumber);
        table.push_back(next);
    }
}

} // namespace

// Draws an open bracket's line over a measure with no ending element, at the last ending height.
// Resetting endingInMeasure lets the next measure be judged on its own.
void ContinueEnding(WalkState& ws) {
    if (ws.endingBracketOpen && !ws.endingInMeasure) {
        const double a = ws.M == ws.L ? std::abs(ws.signs.keyFifths) * 8 + 55 : 0;
        const double top = ws.T + 40 - ws.lastEndingY;
        RecordLine(ws.view, (ws.M + a) * 15, top * 15, (ws.M + ws.ScaledWidth()) * 15, top * 15, kBlack,
                   kLineFilledBox);
    }
    ws.endingInMeasure = false;
}

// Children are read in document order, so a bar-style before a repeat sets the offset that the
// forward dots use.
void DrawBarline(WalkState& ws, pugi::xml_node barline) {
    double heavyLightOffset = -3;
    bool endingStopped = false;
    for (pugi::xml_node c : barline.children()) {
        const std::string_view name = BaseName(c);
        if (name == "bar-style") {
            DrawBarStyle(ws, c, barline, heavyLightOffset);
        } else if (name == "ending") {
            DrawEnding(ws, c, endingStopped);
        } else if (name == "repeat") {
            DrawRepeat(ws, c, heavyLightOffset);
        }
    }
    // The ending closes only after every child is read; DrawEnding has already written SkipFrom
    // from openEndingMeasure by this point.
    if (endingStopped) {
        ws.endingOpen = false;
        ws.openEndingMeasure = 0;
    }
}

} // namespace scorvia
