// Slurs: cubic Bezier curves placed from the slur elements' own default and bezier attributes or,
// without them, from the heights of the notes under the slur; a search then moves the curve off
// any note head it would cross. Each slur is drawn as three strokes that share their ends, which
// gives it its thickness in the middle.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace scorvia {

namespace {

constexpr int kClearancePasses = 2000;

using Curve = std::array<std::int32_t, 4>;

std::int32_t NoteStaff(const WalkState& ws) {
    if (ws.notes.s != 0) {
        return ws.notes.s;
    }
    return ws.notes.Y == ws.Y2 && ws.S > 0 ? 2 : 1;
}

bool Above(const SlurState& s) {
    return s.placement == "above";
}

std::int32_t Scaled(const WalkState& ws, pugi::xml_attribute a) {
    return nearest(ValueOf(a) * ws.layout.scale);
}

/// The height default-y values of a slur are measured from: its staff's top line, 40 lower for a
/// slur below (the curve's ends then sit 40 higher).
std::int32_t BaseHeight(const WalkState& ws, std::int32_t staff, bool above) {
    if (staff == 2) {
        return ws.T + ws.S + (above ? 80 : 120);
    }
    return ws.T + (above ? 40 : 80);
}

/// The note's default-x times the scale, or the x in force when it has none.
double NoteX(const WalkState& ws, pugi::xml_node note) {
    if (pugi::xml_attribute dx = note.attribute("default-x")) {
        return ValueOf(dx) * ws.layout.scale;
    }
    return ws.notes.X * ws.layout.scale;
}

/// The last of the chord notes that follow the note, or an empty node.
pugi::xml_node LastChordMember(pugi::xml_node note) {
    pugi::xml_node last;
    for (pugi::xml_node e = NextElement(note); e && e.child("chord"); e = NextElement(e)) {
        last = e;
    }
    return last;
}

/// The staff step of a chord member, on the staff of the note being read.
std::int32_t MemberStep(const WalkState& ws, pugi::xml_node member) {
    pugi::xml_node pitch = member.child("pitch");
    const std::int32_t s = ws.notes.s;
    const std::int32_t shift = s >= 0 && s <= 3 ? ws.octaveSteps[static_cast<std::size_t>(s)] : 0;
    return GetStaffStep(ChildText(pitch, "step"), nearest(ChildValue(pitch, "octave"))) +
           ws.notes.clefOffset - shift;
}

/// The box a slur must keep clear of, for the note at page x with staff step P.
SlurPoint PointOf(const WalkState& ws, const SlurState& s, double x, std::int32_t P) {
    const NoteState& n = ws.notes;
    const std::int32_t h = n.Y - 5 * P + 82;
    const bool above = Above(s);
    SlurPoint p;
    p.left = nearest(x - 2);
    p.right = p.left + 15;
    p.top = above ? h : h - 100;
    p.bottom = h + 15 + (above ? 100 : 0);
    p.head = h;
    p.stemEnd = nearest((NoteStaff(ws) == 1 ? 39 : 99) - floorInt(n.V) + n.Y);
    p.systemTop = ws.T;
    return p;
}

bool PointInBox(std::int32_t x, std::int32_t y, const SlurPoint& box) {
    return box.left < x && x < box.right && box.top < y && y < box.bottom;
}

/// Whether the curve keeps out of the boxes of the notes after the first; when it does not, the
/// index of the first box it enters.
bool SlurIsClear(const Curve& X, const Curve& Y, const std::vector<SlurPoint>& points, std::size_t& hit) {
    const double cx = 3.0 * (X[1] - X[0]), bx = 3.0 * (X[2] - X[1]) - cx, ax = X[3] - X[0] - cx - bx;
    const double cy = 3.0 * (Y[1] - Y[0]), by = 3.0 * (Y[2] - Y[1]) - cy, ay = Y[3] - Y[0] - cy - by;
    for (int i = 0; i <= 200; ++i) {
        const double t = i * 0.005;
        const std::int32_t x = nearest(X[0] + t * (cx + t * (bx + t * ax)));
        const std::int32_t y = nearest(Y[0] + t * (cy + t * (by + t * ay)));
        for (std::size_t k = 2; k < points.size(); ++k) {
            if (PointInBox(x, y, points[k])) {
                hit = k;
                return false;
            }
        }
    }
    return true;
}

void RecordSlurCurve(WalkState& ws, const Curve& X, const Curve& Y, std::int32_t colour) {
    RecordForeColour(ws.view, colour);
    RecordBezier(ws.view, {static_cast<double>(X[0]), static_cast<double>(Y[0]), static_cast<double>(X[1]),
                           static_cast<double>(Y[1]), static_cast<double>(X[2]), static_cast<double>(Y[2]),
                           static_cast<double>(X[3]), static_cast<double>(Y[3])});
}

void ResetSlur(SlurState& s) {
    s = SlurState{};
}

void DrawSlur(WalkState& ws, SlurState& s, std::int32_t colour, bool systemEnd) {
    if (s.startX >= 1) {
        const bool bezier =
            s.startBezierX != 0 || s.startBezierY != 0 || s.stopBezierX != 0 || s.stopBezierY != 0;
        const bool above = Above(s);
        Curve X{}, Y{};
        X[0] = s.startX + s.startDx;
        if (bezier) {
            X[0] += s.stopStem == "up" && above ? -15 : -10;
        }
        X[3] = s.endX + s.stopDx;
        const std::int32_t v = floorInt((X[3] - X[0]) / 6.0);
        X[1] = X[0] + s.startBezierX + v;
        X[2] = X[3] + s.stopBezierX - v;
        if (bezier) {
            const std::int32_t k = above ? -1 : -40;
            Y = {s.H - s.startDy + k, s.H - s.startDy - s.startBezierY + k,
                 s.H - s.stopDy - s.stopBezierY + k, s.H - s.stopDy + k};
        } else {
            Y = {s.startY, s.control1, s.control2, s.endY};
        }
        // Move the curve off the heads it crosses, a unit at a time: the end nearest the head, or
        // the middle.
        const std::int32_t d = above ? -1 : 1;
        std::size_t hit = 0;
        for (int pass = 0; pass < kClearancePasses && !SlurIsClear(X, Y, s.points, hit); ++pass) {
            const std::int32_t left = s.points[hit].left;
            if (left < X[1]) {
                Y[0] += d;
            } else if (left < X[2]) {
                Y[1] += d;
                Y[2] += d;
                if (hit + 1 == s.points.size()) {
                    Y[3] += d;
                    X[3] -= 1;
                    X[2] -= 1;
                }
            } else {
                Y[3] += d;
            }
        }
        RecordSlurCurve(ws, X, Y, colour);
        Y[1] += 2 * d;
        Y[2] += 2 * d;
        RecordSlurCurve(ws, X, Y, colour);
        Y[1] -= d;
        Y[2] -= d;
        RecordSlurCurve(ws, X, Y, colour);
        if (!systemEnd) {
            s.startX = s.startY = s.endX = s.endY = 0;
            s.voice = 0;
        }
    }
    s.control1 = s.control2 = 0;
    s.startBezierX = s.startBezierY = s.stopBezierX = s.stopBezierY = 0;
    s.startDx = s.startDy = s.stopDx = s.stopDy = 0;
}

/// The highest of the end height, the heads and the stem ends of the slur's notes in this system:
/// where a slur above must pass.
std::int32_t Highest(const SlurState& s, std::int32_t from, std::int32_t systemTop) {
    std::int32_t e = from;
    for (std::size_t i = 1; i < s.points.size(); ++i) {
        if (s.points[i].systemTop == systemTop) {
            e = std::min({e, s.points[i].head, s.points[i].stemEnd});
        }
    }
    return e;
}

/// The lowest head of the slur's notes: where a slur below must pass.
std::int32_t LowestHead(const SlurState& s) {
    std::int32_t e = 0;
    for (std::size_t i = 1; i < s.points.size(); ++i) {
        e = std::max(e, s.points[i].head);
    }
    return e;
}

/// Where a slur the file does not place goes, as engravers set it: on the heads' side when every
/// stem under it points up, above otherwise (stems down or mixed). Looks ahead in the slur's voice
/// to its stop, a bounded number of notes.
std::string PlacementByStems(pugi::xml_node note, pugi::xml_node slur) {
    const std::string_view number = slur.attribute("number") ? slur.attribute("number").value() : "1";
    if (note.child("grace")) {
        // A grace note's slur to its main note curves on the grace's head side.
        return std::string_view(note.child("stem").child_value()) == "down" ? "above" : "below";
    }
    const std::string_view voice = note.child("voice").child_value();
    bool up = false, down = false;
    pugi::xml_node e = note;
    for (int seen = 0; e && seen < 256; ++seen) {
        if (BaseName(e) == "note" && std::string_view(e.child("voice").child_value()) == voice &&
            !e.child("grace")) {
            const std::string_view stem = e.child("stem").child_value();
            up = up || stem == "up";
            down = down || stem == "down";
            if (e != note) {
                bool stops = false;
                for (pugi::xml_node n : e.children("notations")) {
                    for (pugi::xml_node sl : n.children("slur")) {
                        const std::string_view num =
                            sl.attribute("number") ? sl.attribute("number").value() : "1";
                        stops = stops ||
                                (num == number && std::string_view(sl.attribute("type").value()) == "stop");
                    }
                }
                if (stops) {
                    break;
                }
            }
        }
        // On through the measure, then into the part's next measure.
        pugi::xml_node next = NextElement(e);
        if (!next && e.parent()) {
            pugi::xml_node measure = e.parent().next_sibling();
            while (measure && measure.type() != pugi::node_element) {
                measure = measure.next_sibling();
            }
            next = measure ? measure.first_child() : pugi::xml_node();
            while (next && next.type() != pugi::node_element) {
                next = next.next_sibling();
            }
        }
        e = next;
    }
    return up && !down ? "below" : "above";
}

void StartSlur(WalkState& ws, SlurState& s, pugi::xml_node note, pugi::xml_node slur, const std::string& type,
               std::int32_t P) {
    const NoteState& n = ws.notes;
    if (type == "start") {
        ResetSlur(s);
    }
    s.voice = n.voice;
    if (pugi::xml_attribute placement = slur.attribute("placement")) {
        s.placement = placement.value();
    } else if (type == "start") {
        // Unplaced: the curve's orientation, else the side its first control point bends to,
        // else the stems under it.
        const std::string_view orientation = slur.attribute("orientation").value();
        if (orientation == "over" || orientation == "under") {
            s.placement = orientation == "over" ? "above" : "below";
        } else if (pugi::xml_attribute by = slur.attribute("bezier-y")) {
            s.placement = ValueOf(by) >= 0 ? "above" : "below";
        } else if (!slur.attribute("default-y")) {
            s.placement = PlacementByStems(note, slur);
        }
    }
    // bezier-x2 and bezier-y2 give the outgoing point when both are present.
    for (const char* name : {"bezier-x", "bezier-y", "bezier-x2", "bezier-y2"}) {
        if (pugi::xml_attribute a = slur.attribute(name)) {
            (name[7] == 'x' ? s.startBezierX : s.startBezierY) = Scaled(ws, a);
        }
    }
    if (pugi::xml_attribute a = slur.attribute("default-x")) {
        s.startDx = Scaled(ws, a);
    }
    if (pugi::xml_attribute a = slur.attribute("default-y")) {
        s.startDy = Scaled(ws, a);
    }
    const bool above = Above(s);
    const std::int32_t staff = NoteStaff(ws);
    if (type == "continue" && s.startX == 0) {
        s.startY = BaseHeight(ws, staff, above) - s.startDy;
    }
    const double x = NoteX(ws, note) + ws.M;
    s.startX = nearest(x + 10);
    const std::int32_t fv = floorInt(n.V);
    const pugi::xml_node last = LastChordMember(note);
    if (type == "start") {
        if (!above) {
            s.startY = n.Y - 5 * P + 100;
        } else if (n.stemText == "up") {
            // Over the stem end, at the chord's last note.
            s.startY = toInt16(nearest((staff == 1 ? 37 : 97) - fv + n.Y), 0);
            s.startX = nearest((last ? NoteX(ws, last) + ws.M : x) + 15);
        } else {
            s.startY = n.Y - 5 * P + 80;
            if (last) {
                s.startX = nearest(NoteX(ws, last) + ws.M + 10);
                s.startY = n.Y - 5 * MemberStep(ws, last) + 80;
            }
        }
    }
    s.staff = staff;
    s.H = BaseHeight(ws, staff, above);
}

void StopSlur(WalkState& ws, SlurState& s, pugi::xml_node note, pugi::xml_node slur, const std::string& type,
              std::int32_t P) {
    const NoteState& n = ws.notes;
    if (pugi::xml_attribute a = slur.attribute("bezier-x")) {
        s.stopBezierX = Scaled(ws, a);
    }
    if (pugi::xml_attribute a = slur.attribute("bezier-y")) {
        s.stopBezierY = Scaled(ws, a);
    }
    if (pugi::xml_attribute a = slur.attribute("default-x")) {
        s.stopDx = Scaled(ws, a);
    }
    if (pugi::xml_attribute a = slur.attribute("default-y")) {
        s.stopDy = Scaled(ws, a);
    }
    const bool above = Above(s);
    const double x = NoteX(ws, note) + ws.M;
    s.endX = nearest(x);
    s.H = BaseHeight(ws, s.staff, above);
    if (type == "continue") {
        s.endX = s.startX + s.stopDx;
    }
    if (s.startX == 0) {
        // Its start was never read: it starts at the left of this system.
        s.startX = ws.L + 35;
        if (s.startY == 0) {
            s.startY = s.H;
        }
    }
    const double run = s.endX - s.startDx - s.startX;
    const double a = nearest(run / 8);
    s.stopStem = n.stemText;
    const std::int32_t fv = floorInt(n.V);
    const bool stop = type == "stop";
    const bool up = n.stemText == "up";
    const pugi::xml_node last = LastChordMember(note);
    std::int32_t e = 0;
    if (above) {
        if (stop && up) {
            s.endX += 10;
            s.endY = toInt16(nearest((NoteStaff(ws) == 1 ? 37 : 97) - fv + n.Y), 0) - s.stopDy;
            if (last) {
                s.endX = nearest(NoteX(ws, last) + ws.M);
            }
        } else {
            s.endY = n.Y - 5 * P + 80;
            if (last) {
                s.endX = nearest(NoteX(ws, last) + ws.M);
                s.endY = n.Y - 5 * MemberStep(ws, last) + 95;
            }
        }
        e = Highest(s, s.endY, ws.T);
    } else {
        s.endY = n.Y - 5 * P + 100 - s.stopDy;
        e = LowestHead(s);
        if (e == 0) {
            e = s.startY - s.stopDy;
        }
    }
    // The slope between the ends, kept as a fraction so a gentle slope still tilts the curve.
    const double q = run != 0 ? (s.endY - s.startY) / run : 0.0;
    const std::int32_t c = above ? -15 : (stop && up ? 30 : 40);
    if (s.points.size() <= 2) {
        s.control1 = toInt16(nearest(e + q * a + c), 0);
        s.control2 = toInt16(nearest(e + 3 * q * a + c), 0);
    } else {
        s.control1 = toInt16(nearest(e - q * a + c), 0);
        s.control2 = toInt16(nearest(e + q * a + c), 0);
    }
    if (type == "continue" && s.endX == s.startX + s.stopDx) {
        s.endX = s.startX;
    }
    s.points.push_back(PointOf(ws, s, x, P));
    DrawSlur(ws, s, RangeColour(ws), false);
    if (stop) {
        ResetSlur(s);
    }
}

} // namespace

void ReadSlur(WalkState& ws, pugi::xml_node note, pugi::xml_node slur, std::int32_t staffPosition) {
    Log(ws, "Enter ParseSlurAttributes");
    const std::string type = slur.attribute("type").value();
    // A slur without a number is the first.
    const pugi::xml_attribute numberAttribute = slur.attribute("number");
    const std::int32_t number = numberAttribute ? nearest(ValueOf(numberAttribute)) : 1;
    if (!type.empty() && number >= 0 && number < kSlurNumbers) {
        SlurState& s = ws.slurs[static_cast<std::size_t>(number)];
        const pugi::xml_attribute dx = slur.attribute("default-x");
        const bool starting = type == "start" || (type == "continue" &&
                                                  (slur.attribute("bezier-x2") || (dx && ValueOf(dx) < 0)));
        if (starting) {
            StartSlur(ws, s, note, slur, type, staffPosition);
        } else if (type == "stop" || type == "continue") {
            StopSlur(ws, s, note, slur, type, staffPosition);
        }
    }
    Log(ws, "Exit ParseSlurAttributes");
}

void AddSlurPoints(WalkState& ws, std::int32_t voice, std::int32_t staffPosition) {
    const double x = ws.notes.X * ws.layout.scale + ws.M;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(kSlursSplit); ++i) {
        SlurState& s = ws.slurs[i];
        if (s.startX >= 1 && s.voice == voice) {
            s.points.push_back(PointOf(ws, s, x, staffPosition));
        }
    }
}

void EndSystemSlurs(WalkState& ws, std::int32_t right) {
    for (std::size_t i = 1; i <= static_cast<std::size_t>(kSlursSplit); ++i) {
        SlurState& s = ws.slurs[i];
        if (s.startX < 1) {
            continue;
        }
        const bool above = Above(s);
        s.endX = right;
        s.endY = s.H;
        const std::int32_t e = above ? Highest(s, s.endY, ws.T) : LowestHead(s);
        const double run = s.endX - s.startX;
        const double slope = run != 0 ? (s.endY - s.startY) / run : 0.0;
        const double w = run / 4;
        const bool up = s.stopStem == "up";
        const std::int32_t c1 = up ? (above ? -50 : 40) : (above ? -40 : 60);
        const std::int32_t c2 = up ? (above ? -50 : 40) : (above ? -20 : 30);
        if (s.points.size() <= 2) {
            s.control1 = nearest(e + c1 + std::floor(w * slope));
            s.control2 = nearest(e + c1 + std::floor(3 * w * slope));
        } else {
            s.control1 = nearest(e + c2 - std::floor(w * slope));
            s.control2 = nearest(e + c2 + std::floor(w * slope));
        }
        DrawSlur(ws, s, RangeColour(ws), true);
    }
}

void ContinueSlurs(WalkState& ws) {
    for (std::size_t i = 1; i <= static_cast<std::size_t>(kSlursSplit); ++i) {
        SlurState& s = ws.slurs[i];
        if (s.startX < 1) {
            continue;
        }
        const bool above = Above(s);
        s.endX = 0;
        s.H = BaseHeight(ws, s.staff, above);
        SlurPoint p;
        p.left = ws.L + 35 + (ws.signs.keyWidth > 0 ? ws.signs.keyWidth + 5 : 0); // after the clef and key
        p.right = p.left + 15;
        p.top = above ? s.H : s.H - 100;
        p.bottom = s.H + 15 + (above ? 100 : 0);
        p.head = p.stemEnd = s.H;
        p.systemTop = ws.T;
        s.points.resize(1);
        s.points.push_back(p);
        s.startY = s.H;
        s.endY = 0;
        s.startX = p.left;
    }
}

} // namespace scorvia
