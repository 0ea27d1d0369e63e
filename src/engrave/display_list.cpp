#include "engrave/display_list.h"

#include "model/nearest.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace scorvia {

namespace {

constexpr std::size_t kBandRoom = 101;

SystemBand NewBand() {
    SystemBand band;
    band.commands.reserve(kBandRoom);
    return band;
}

double Number(const std::vector<const CommandValue*>& v, std::size_t i) {
    if (i >= v.size()) {
        return 0;
    }
    if (const double* d = std::get_if<double>(v[i])) {
        return *d;
    }
    // A text where a number belongs converts the way a lenient number parse would.
    const std::string& s = std::get<std::string>(*v[i]);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    return end == s.c_str() ? 0 : d;
}

std::string Text(const std::vector<const CommandValue*>& v, std::size_t i) {
    if (i >= v.size()) {
        return {};
    }
    if (const std::string* s = std::get_if<std::string>(v[i])) {
        return *s;
    }
    double d = std::get<double>(*v[i]);
    std::string s = std::to_string(d);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

std::int16_t Short(double d) {
    return toInt16(nearest(d), 0);
}

} // namespace

void ResetDisplayList(DisplayList& view) {
    view.Bands.clear();
    view.Bands.push_back(NewBand());
    view.CurrentBand = 0;
    view.BandCommandCount = 0;
}

void CloseBand(DisplayList& view, std::int32_t y) {
    SystemBand& band = view.Bands[static_cast<std::size_t>(view.CurrentBand)];
    band.count = view.BandCommandCount;
    band.y = y;
}

void StartNextBand(DisplayList& view, std::int32_t y) {
    CloseBand(view, y);
    view.BandCommandCount = 0;
    view.CurrentBand += 1;
    view.Bands.push_back(NewBand());
}

void AppendDrawCommand(DisplayList& view, DrawCommand command) {
    std::vector<DrawCommand>& commands = view.Bands[static_cast<std::size_t>(view.CurrentBand)].commands;
    // The band's array always holds exactly the recorded commands; growing keeps what is there.
    commands.resize(static_cast<std::size_t>(view.BandCommandCount));
    commands.push_back(std::move(command));
    view.BandCommandCount += 1;
}

void AppendDrawCommand(DisplayList& view, std::int16_t kind, std::initializer_list<CommandValue> values) {
    std::vector<const CommandValue*> v;
    for (const CommandValue& value : values) {
        v.push_back(&value);
    }
    DrawCommand c;
    c.kind = kind;
    switch (kind) {
    case kCmdLine:
        c.x1 = nearest(Number(v, 0));
        c.y1 = nearest(Number(v, 1));
        c.x2 = nearest(Number(v, 2));
        c.y2 = nearest(Number(v, 3));
        c.colour = nearest(Number(v, 4));
        c.mode = nearest(Number(v, 5));
        c.note = v.size() > 6 ? nearest(Number(v, 6)) : -1;
        break;
    case kCmdBezier:
    case kCmdPolygon:
        for (std::size_t i = 0; i < 8; ++i) {
            c.points[i] = nearest(Number(v, i));
        }
        break;
    case kCmdForeColour:
    case kCmdBackColour:
        c.colour = nearest(Number(v, 0));
        break;
    case kCmdFontName:
        c.text = Text(v, 0);
        break;
    case kCmdFontSize:
        c.fontSize = Short(Number(v, 0));
        break;
    case kCmdText:
        c.text = Text(v, 0);
        c.x1 = nearest(Number(v, 1));
        c.y1 = nearest(Number(v, 2));
        c.note = v.size() > 3 ? nearest(Number(v, 3)) : -1;
        break;
    case kCmdBrace:
    case kCmdTieDown:
    case kCmdTieUp:
        c.x1 = nearest(Number(v, 0));
        c.y1 = nearest(Number(v, 1));
        c.x2 = nearest(Number(v, 2));
        c.y2 = nearest(Number(v, 3));
        c.mode = nearest(Number(v, 8));
        break;
    case kCmdBold:
    case kCmdItalic:
        c.flag = Number(v, 0) != 0;
        break;
    case kCmdFillStyle:
    case kCmdFillColour:
        c.mode = nearest(Number(v, 0));
        break;
    default:
        break;
    }
    AppendDrawCommand(view, std::move(c));
}

void RecordLine(DisplayList& view, double x1, double y1, double x2, double y2, std::int32_t colour,
                std::int32_t mode, std::int32_t note) {
    DrawCommand c;
    c.kind = kCmdLine;
    c.x1 = nearest(x1);
    c.y1 = nearest(y1);
    c.x2 = nearest(x2);
    c.y2 = nearest(y2);
    c.colour = colour;
    c.mode = mode;
    c.note = note;
    AppendDrawCommand(view, std::move(c));
}

static void RecordPoints(DisplayList& view, std::int16_t kind, const std::array<double, 8>& points) {
    DrawCommand c;
    c.kind = kind;
    for (std::size_t i = 0; i < 8; ++i) {
        c.points[i] = nearest(points[i]);
    }
    AppendDrawCommand(view, std::move(c));
}

void RecordBezier(DisplayList& view, const std::array<double, 8>& points) {
    RecordPoints(view, kCmdBezier, points);
}
void RecordPolygon(DisplayList& view, const std::array<double, 8>& points) {
    RecordPoints(view, kCmdPolygon, points);
}

static void RecordColour(DisplayList& view, std::int16_t kind, std::int32_t colour) {
    DrawCommand c;
    c.kind = kind;
    c.colour = colour;
    AppendDrawCommand(view, std::move(c));
}

void RecordForeColour(DisplayList& view, std::int32_t colour) {
    RecordColour(view, kCmdForeColour, colour);
}
void RecordBackColour(DisplayList& view, std::int32_t colour) {
    RecordColour(view, kCmdBackColour, colour);
}

void RecordFontName(DisplayList& view, const std::string& name) {
    DrawCommand c;
    c.kind = kCmdFontName;
    c.text = name;
    AppendDrawCommand(view, std::move(c));
}

void RecordFontSize(DisplayList& view, double points) {
    DrawCommand c;
    c.kind = kCmdFontSize;
    c.fontSize = Short(points);
    AppendDrawCommand(view, std::move(c));
}

void RecordText(DisplayList& view, const std::string& text, double x, double y, std::int32_t note) {
    DrawCommand c;
    c.kind = kCmdText;
    c.text = text;
    c.x1 = nearest(x);
    c.y1 = nearest(y);
    c.note = note;
    AppendDrawCommand(view, std::move(c));
}

void RecordPicture(DisplayList& view, std::int16_t kind, double x, double y, double width, double height,
                   std::int32_t rasterOp) {
    DrawCommand c;
    c.kind = kind;
    c.x1 = nearest(x);
    c.y1 = nearest(y);
    c.x2 = nearest(width);
    c.y2 = nearest(height);
    c.mode = rasterOp;
    AppendDrawCommand(view, std::move(c));
}

static void RecordFlag(DisplayList& view, std::int16_t kind, bool on) {
    DrawCommand c;
    c.kind = kind;
    c.flag = on;
    AppendDrawCommand(view, std::move(c));
}

void RecordBold(DisplayList& view, bool on) {
    RecordFlag(view, kCmdBold, on);
}
void RecordItalic(DisplayList& view, bool on) {
    RecordFlag(view, kCmdItalic, on);
}

static void RecordMode(DisplayList& view, std::int16_t kind, std::int32_t mode) {
    DrawCommand c;
    c.kind = kind;
    c.mode = mode;
    AppendDrawCommand(view, std::move(c));
}

void RecordFillStyle(DisplayList& view, std::int32_t style) {
    RecordMode(view, kCmdFillStyle, style);
}
void RecordFillColour(DisplayList& view, std::int32_t colour) {
    RecordMode(view, kCmdFillColour, colour);
}

std::int64_t CommandTotal(const DisplayList& view) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < view.Bands.size(); ++i) {
        total +=
            static_cast<std::int32_t>(i) == view.CurrentBand ? view.BandCommandCount : view.Bands[i].count;
    }
    return total;
}

} // namespace scorvia
