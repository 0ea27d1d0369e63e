// Where the notes of the current measure stand, by the time they start. Files from some programs
// give rests and clef changes no x of their own; they go where the measure's other voices put the
// same time.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"

#include <algorithm>

namespace scorvia {

namespace {

MeasureTime Duration(pugi::xml_node n, double timePerDivision) {
    return TimeOf(ChildValue(n, "duration"), timePerDivision);
}

} // namespace

void ScanMeasureOnsets(WalkState& ws, pugi::xml_node measure) {
    MeasureOnsets& m = ws.onsets;
    m.placed.clear();
    m.indexOf.clear();
    m.end = 0;
    double upd = ws.timePerDivision;
    MeasureTime cursor = 0, lastStart = 0;
    for (pugi::xml_node c : measure.children()) {
        const std::string_view name = BaseName(c);
        if (name == "attributes") {
            const double divisions = ChildValue(c, "divisions");
            if (nearest(divisions) != 0) {
                upd = static_cast<double>(kTimePerQuarter) / nearest(divisions);
            }
        } else if (name == "backup") {
            cursor = AddTime(cursor, -Duration(c, upd));
        } else if (name == "forward") {
            cursor = AddTime(cursor, Duration(c, upd));
        } else if (name == "note") {
            const bool chord = static_cast<bool>(c.child("chord"));
            const MeasureTime start = chord ? lastStart : cursor;
            if (!chord) {
                lastStart = cursor;
                cursor = AddTime(cursor, Duration(c, upd));
            }
            if (c.attribute("default-x") && !c.child("grace") && !c.child("cue") &&
                std::string_view(c.attribute("print-object").value()) != "no") {
                OnsetX o;
                o.time = start;
                o.staff = nearest(ChildValue(c, "staff"));
                o.x = ValueOf(c.attribute("default-x"));
                o.accidental = static_cast<bool>(c.child("accidental"));
                o.rest = static_cast<bool>(c.child("rest"));
                o.element = c;
                o.order = static_cast<std::int32_t>(m.placed.size());
                o.voice = nearest(ChildValue(c, "voice"));
                if (pugi::xml_node pitch = c.child("pitch")) {
                    o.pitch = ChildText(pitch, "step") + std::to_string(nearest(ChildValue(pitch, "octave")));
                }
                o.chord = chord || NextElement(c).child("chord");
                const std::string_view type = c.child("type").child_value();
                o.hollow = type == "half" || type == "whole" || type.empty();
                o.dotted = static_cast<bool>(c.child("dot"));
                m.placed.push_back(o);
            }
        }
        m.end = std::max(m.end, cursor);
    }
    std::stable_sort(m.placed.begin(), m.placed.end(),
                     [](const OnsetX& a, const OnsetX& b) { return a.time < b.time; });
    for (std::size_t i = 0; i < m.placed.size(); ++i) {
        m.indexOf[m.placed[i].element.internal_object()] = i;
    }
}

double OnsetXAt(const WalkState& ws, MeasureTime time, std::int32_t staff, double startX) {
    const std::vector<OnsetX>& placed = ws.onsets.placed;
    // The notes that start then, on the same staff when there are any (a rest's neighbours there
    // are the ones it must line up with), the leftmost of them.
    double best = 0;
    int found = 0; // 2: same staff, 1: another staff
    for (const OnsetX& o : placed) {
        if (o.time != time) {
            continue;
        }
        const int rank = staff == 0 || o.staff == 0 || o.staff == staff ? 2 : 1;
        if (rank > found || (rank == found && o.x < best)) {
            best = o.x;
            found = rank;
        }
    }
    if (found > 0) {
        return best;
    }
    // Between the neighbouring times that have notes, in proportion to the time.
    double t0 = 0, x0 = startX;
    double t1 = static_cast<double>(std::max(ws.onsets.end, time + kTimePerQuarter / 48));
    double x1 = std::max(ws.measureWidth - 25, x0);
    bool headBefore = false, headAfter = false;
    for (const OnsetX& o : placed) {
        if (o.time < time && o.time >= t0 && !o.rest) {
            t0 = o.time;
            x0 = o.x;
            headBefore = true;
        }
    }
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->time > time && it->time <= t1 && !it->rest) {
            t1 = it->time;
            x1 = it->x;
            headAfter = true;
        }
    }
    if (t1 <= t0) {
        return x0;
    }
    const double x = x0 + (x1 - x0) * (time - t0) / (t1 - t0);
    // Never on the head before or after it: a head and a little air (tenths) clear of both where
    // the measure has that room, else halfway between them.
    constexpr double kClear = 16;
    const double low = x0 + (headBefore ? kClear : 0), high = x1 - (headAfter ? kClear : 0);
    if (low > high) {
        return (x0 + x1) / 2;
    }
    return std::clamp(x, low, high);
}

} // namespace scorvia
