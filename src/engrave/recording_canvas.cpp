/*
 * Turns each drawing call into one text line appended to m_calls, with numbers printed by Fmt.
 * Setters only store state, which Print, Polygon and Clear write out with their calls; TextWidth
 * measures text by counting code points.
 */
#include "engrave/recording_canvas.h"

#include <cstdio>

namespace scorvia {

namespace {

// %g keeps six significant digits and drops trailing zeros, so 12 prints as "12" and 0.5 as "0.5".
std::string Fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

} // namespace

void RecordingCanvas::Resize(std::int32_t widthPx, std::int32_t heightPx) {
    m_calls.push_back("resize " + std::to_string(widthPx) + " " + std::to_string(heightPx));
}

void RecordingCanvas::Clear() {
    // Writes the back colour in decimal, so the default 0xFFFFFF shows as 16777215.
    m_calls.push_back("clear " + std::to_string(m_back));
}

// Records no line; tests read the mapping through Mapping().
void RecordingCanvas::SetMapping(const DeviceMapping& mapping) {
    m_mapping = mapping;
}

void RecordingCanvas::Line(double x1, double y1, double x2, double y2, std::int32_t colour,
                           std::int32_t mode) {
    m_calls.push_back("line " + Fmt(x1) + " " + Fmt(y1) + " " + Fmt(x2) + " " + Fmt(y2) + " colour " +
                      std::to_string(colour) + " mode " + std::to_string(mode));
}

void RecordingCanvas::Print(const std::string& text, double x, double y) {
    m_calls.push_back("print " + text + " " + Fmt(x) + " " + Fmt(y) + " colour " + std::to_string(m_fore) +
                      " font " + m_font + " " + Fmt(m_size));
}

void RecordingCanvas::PaintPicture(PictureId picture, double x, double y, double width, double height) {
    m_calls.push_back("picture " + std::to_string(static_cast<int>(picture)) + " " + Fmt(x) + " " + Fmt(y) +
                      " " + Fmt(width) + " " + Fmt(height));
}

void RecordingCanvas::Bezier(const std::array<double, 8>& p) {
    std::string s = "bezier";
    for (double v : p) {
        s += " " + Fmt(v);
    }
    m_calls.push_back(s);
}

void RecordingCanvas::Polygon(const std::array<double, 8>& p) {
    std::string s = "polygon";
    for (double v : p) {
        s += " " + Fmt(v);
    }
    m_calls.push_back(s + " fill " + std::to_string(m_fillStyle) + " " + std::to_string(m_fillColour));
}

// For "ab" at 12 points: 2 × 12 × 4/3 / 2 = 16.
double RecordingCanvas::TextWidth(const std::string& text) {
    // Half an em per character; 1 point = 4/3 units.
    return static_cast<double>(CodePoints(text)) * m_size * 4.0 / 3.0 / 2.0;
}

void RecordingCanvas::CopyToPicture2() {
    m_calls.push_back("show");
}

} // namespace scorvia
