// Horizontal arrangement around a chord that the file leaves to the engraver: the columns of its
// accidentals, and the head of a unison that another voice already holds.

#include "engrave/note_values.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/pitch.h"

#include <algorithm>
#include <cstdlib>

namespace scorvia {

namespace {

// Accidentals closer than a sixth collide; a sixth or more apart they can share a column.
constexpr std::int32_t kReuseDistance = 5;
// A notehead's width.
constexpr double kUnisonShift = 12;

std::int32_t StaffOf(const WalkState& ws, pugi::xml_node note) {
    if (pugi::xml_node staff = note.child("staff")) {
        return nearest(ValueOf(staff));
    }
    return ws.notes.s;
}

std::int32_t PositionOfElement(const WalkState& ws, pugi::xml_node note, MeasureTime start) {
    pugi::xml_node pitch = note.child("pitch");
    const std::int32_t staff = StaffOf(ws, note);
    const std::int32_t octaveSteps =
        staff >= 0 && staff <= 3 ? ws.octaveSteps[static_cast<std::size_t>(staff)] : 0;
    const std::int32_t clef =
        ClefOffsetAt(ws, staff == 0 ? (ws.notes.Y == ws.Y2 && ws.S > 0 ? 2 : 1) : staff, start);
    return GetStaffStep(ChildText(pitch, "step"), nearest(ChildValue(pitch, "octave"))) + clef - octaveSteps;
}

} // namespace

void PlanChordAccidentals(WalkState& ws, const NoteValues& v) {
    ChordPlan& plan = ws.chordPlan;
    plan.notes.clear();
    plan.columns.clear();
    plan.left = ws.notes.X;
    struct Member {
        pugi::xml_node note;
        std::int32_t position;
    };
    std::vector<Member> marked;
    bool anyX = false;
    for (pugi::xml_node e = v.element; e; e = NextElement(e)) {
        if (e != v.element && (BaseName(e) != "note" || !e.child("chord"))) {
            break;
        }
        if (pugi::xml_attribute dx = e.attribute("default-x")) {
            const double x = ValueOf(dx);
            plan.left = anyX ? std::min(plan.left, x) : x;
            anyX = true;
        }
        if (e.child("accidental") && e.child("pitch")) {
            marked.push_back({e, PositionOfElement(ws, e, v.start)});
        }
    }
    // From the top down, each accidental takes the first column where nothing closer than a
    // sixth stands: seconds and thirds stack outwards, octaves and sixths share.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const Member& a, const Member& b) { return a.position > b.position; });
    std::vector<std::vector<std::int32_t>> columns;
    for (const Member& m : marked) {
        std::size_t c = 0;
        for (; c < columns.size(); ++c) {
            const auto& held = columns[c];
            if (std::all_of(held.begin(), held.end(),
                            [&](std::int32_t p) { return std::abs(p - m.position) >= kReuseDistance; })) {
                break;
            }
        }
        if (c == columns.size()) {
            columns.emplace_back();
        }
        columns[c].push_back(m.position);
        plan.notes.push_back(m.note);
        plan.columns.push_back(static_cast<std::int32_t>(c));
    }
}

std::int32_t AccidentalColumn(const WalkState& ws, pugi::xml_node note) {
    const ChordPlan& plan = ws.chordPlan;
    for (std::size_t i = 0; i < plan.notes.size(); ++i) {
        if (plan.notes[i] == note) {
            return plan.columns[i];
        }
    }
    return 0;
}

double UnisonShift(const WalkState& ws, const NoteValues& v, bool* partnerFollows) {
    *partnerFollows = false;
    if (v.rest || v.grace || !v.hasDefaultX || v.element.child("chord") ||
        NextElement(v.element).child("chord")) {
        return 0;
    }
    const std::vector<OnsetX>& placed = ws.onsets.placed;
    const auto found = ws.onsets.indexOf.find(v.element.internal_object());
    if (found == ws.onsets.indexOf.end()) {
        return 0;
    }
    const OnsetX* self = &placed[found->second];
    // Only the notes that start with it can share its head.
    const auto sameTime = std::equal_range(placed.begin(), placed.end(), *self,
                                           [](const OnsetX& a, const OnsetX& b) { return a.time < b.time; });
    double shift = 0;
    for (auto o = sameTime.first; o != sameTime.second; ++o) {
        if (o->element == v.element || o->rest || o->chord || o->x != self->x || o->voice == self->voice ||
            o->pitch != self->pitch || (o->staff != self->staff && o->staff != 0 && self->staff != 0)) {
            continue;
        }
        // Two voices share one head only when both heads look alike; otherwise the second voice's
        // note stands a head to the right, and the first voice's dot goes beyond it.
        if (o->hollow == self->hollow && o->dotted == self->dotted) {
            continue;
        }
        if (o->order < self->order) {
            shift = kUnisonShift;
        } else {
            *partnerFollows = true;
        }
    }
    return shift;
}

} // namespace scorvia
