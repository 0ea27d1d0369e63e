// Beams and tuplet numbers. The file says where each beam level begins and ends and how long the
// stems are; a beam segment runs from the stem end of the note where it begins to the stem end of
// the note where it ends, so its slope is the one the stems give. Nothing is grouped here; only
// where a score gives no stem lengths at all are a beamed group's stems set to one straight beam.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/pitch.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace scorvia {

namespace {

constexpr std::int32_t kHookLength = 9; ///< a backward hook: a stub this long ending at its stem

/// The staff a note's stem and beam belong to. A part without `staff` elements is one staff per
/// part: its notes count as the staff their origin belongs to, as their stems do.
std::int32_t NoteStaff(const WalkState& ws) {
    if (ws.notes.s != 0) {
        return ws.notes.s;
    }
    return ws.notes.Y == ws.Y2 && ws.S > 0 ? 2 : 1;
}

/// Page x of the note being read, unrounded.
double PageX(const WalkState& ws) {
    return ws.notes.X * ws.layout.scale + ws.M;
}

/// The stem end kept for a beam: beams store 119 - floor(V) and add the staff's offset when drawn.
std::int32_t StemEnd(const WalkState& ws) {
    return 119 - floorInt(ws.notes.V);
}

void Begin(WalkState& ws, BeamLevel& level, std::int32_t x, std::int32_t e) {
    level.startX = x;
    level.startY = e;
    level.startStaff = NoteStaff(ws);
    level.startStem = ws.notes.stemText;
    level.startSystemTop = ws.T;
}

void End(BeamLevel& level, std::int32_t x, std::int32_t e) {
    level.endX = x;
    level.endY = e;
    level.complete = true;
}

// A hook lies on the line of the beam it belongs to: level 1's, from its start to this stem end.
// Where level 1 gives no line (it starts at this very note) the hook stays level.
double OnBeamLine(const BeamState& b, double x, double atX, std::int32_t e) {
    const BeamLevel& first = b.levels[1];
    const double d = atX - first.startX;
    if (d == 0) {
        return e;
    }
    return first.startY + (x - first.startX) * (e - first.startY) / d;
}

void ReadLevel(WalkState& ws, int index, std::int32_t number, const std::string& text, pugi::xml_node note) {
    BeamState& b = ws.Beams();
    BeamLevel& level = b.levels[static_cast<std::size_t>(index)];
    const double X = PageX(ws);
    const std::int32_t x = nearest(X);
    const std::int32_t e = StemEnd(ws);
    if (number == index && text == "begin") {
        Begin(ws, level, x, e);
        b.beginsHere = true;
    } else if (number == index && text == "end") {
        End(level, x, e);
    } else if (number == index && text == "forward hook") {
        Begin(ws, level, x, e);
        level.hookPending = true;
        b.hookNote = note;
    } else if (number == index && text == "backward hook") {
        // A stub ending at this stem, its left end on the beam's line.
        level.startX = nearest(X - kHookLength);
        level.startY = nearest(OnBeamLine(b, X - kHookLength, X, e));
        level.startStaff = NoteStaff(ws);
        level.startStem = ws.notes.stemText;
        level.startSystemTop = ws.T;
        End(level, x, e);
    } else if (level.hookPending && note != b.hookNote) {
        // The next beamed note closes a forward hook half-way to it, parallel to the beam (level
        // 1's line up to this stem). The elements of the hook's own note never close it.
        const BeamLevel& first = b.levels[1];
        const double run = X - first.startX;
        const double slope = run != 0 ? (e - first.startY) / run : 0.0;
        const std::int32_t endX = nearest(X - floorInt((X - level.startX) / 2));
        End(level, endX, nearest(level.startY + slope * (endX - level.startX)));
        level.hookPending = false;
    }
}

struct SegmentOffsets {
    std::int32_t t = 0; ///< x offset of the stems from the note's x
    std::int32_t o = 0; ///< y offset from a stored stem end to the page
    bool drawn = false;
};

// One beam segment as a parallelogram whose upright sides stand on the two stems. The offsets of
// the ending note's staff and stem serve both ends.
SegmentOffsets RecordBeamSegment(WalkState& ws, int index, BeamLevel& level, bool grace) {
    const NoteState& n = ws.notes;
    const std::int32_t staff = NoteStaff(ws);
    const bool up = n.stemText == "up";
    const bool down = n.stemText == "down";
    // A beam whose stems change direction between the staves: its start moves to its own stem.
    // The same where the direction changes on one staff (only sideways: the stems' sides differ),
    // or where the staff changes and the direction does not (only up or down: stem ends are kept
    // from each staff's origin).
    auto frame = [&](std::int32_t s) { return s == 2 ? ws.Y2 - 20 : ws.Y1 - 80; };
    const bool known = (staff == 1 || staff == 2) && (level.startStaff == 1 || level.startStaff == 2);
    if (!level.startStem.empty() && level.startStem != n.stemText) {
        if (staff == 2 && level.startStaff == 1) {
            level.startY += ws.Y1 - ws.Y2 - 65;
            level.startX -= 11;
        } else if (staff == 1 && level.startStaff == 2) {
            level.startY += ws.S + 44;
            level.startX += 11;
        } else if (level.startStem == "up" || level.startStem == "down") {
            level.startX += level.startStem == "up" ? 11 : -11;
        }
    } else if (!level.startStem.empty() && known && level.startStaff != staff) {
        level.startY += frame(level.startStaff) - frame(staff);
    }
    // Grace notes have their beams four fifths the size: thinner and closer together.
    const std::int32_t thick = grace ? 4 : 5;
    const std::int32_t m = (grace ? 6 : 8) * (index - 1);
    SegmentOffsets r;
    if (staff == 1 && (up || down)) {
        r.o = up ? n.Y + m - 80 : n.Y - m - 79 - thick;
    } else if (staff == 2 && ws.S > 0 && (up || down)) {
        r.o = up ? n.Y + m - 20 : n.Y - m - 19 - thick;
    } else {
        return r; // no stem was drawn, so no beam either
    }
    r.t = ws.Beams().stemShift - (up ? 0 : 11);
    std::int32_t x0 = level.startX, y0 = level.startY;
    if (level.startSystemTop != ws.T) {
        // Begun on the system before: on this system it starts at the left edge, level.
        x0 = ws.L + 20 - 11 - r.t;
        y0 = level.endY;
    }
    const double left = x0 + 11 + r.t, right = level.endX + 11 + r.t;
    RecordPolygon(ws.view, {left, static_cast<double>(y0 + r.o), right, static_cast<double>(level.endY + r.o),
                            right, static_cast<double>(level.endY + r.o + thick), left,
                            static_cast<double>(y0 + r.o + thick)});
    r.drawn = true;
    return r;
}

// --- standard stems of beamed groups ---------------------------------------------------------

/// A note of a beamed group as its stems need it: x, its staff and the head farthest on the stem
/// side.
struct GroupNote {
    pugi::xml_node note;
    double x = 0;
    std::int32_t staff = 1;
    std::int32_t P = 0;
    std::int32_t levels = 1;
};

/// A small whole number the way the lenient parse reads it, without its cost for a lone digit.
std::int32_t WholeNumber(const char* text) {
    if (text[0] >= '0' && text[0] <= '9' && text[1] == 0) {
        return text[0] - '0';
    }
    return nearest(LenientNumber(text));
}

/// What the stems of a group need from one note element, read in one pass over its children
/// (scores without stem heights ask this of every note).
struct NoteFacts {
    bool rest = false, chord = false, grace = false, hasStem = false, hasStaff = false;
    std::string_view voice, stem, step, beam1;
    std::int32_t staff = 0, octave = 0, levels = 0;
};

NoteFacts ReadFacts(pugi::xml_node note) {
    NoteFacts f;
    for (pugi::xml_node c = note.first_child(); c; c = c.next_sibling()) {
        const std::string_view name = BaseName(c);
        if (name == "beam") {
            const pugi::xml_attribute a = c.attribute("number");
            const std::int32_t number = a ? WholeNumber(a.value()) : 1;
            f.levels = std::max(f.levels, number);
            if (number == 1) {
                f.beam1 = c.child_value();
            }
        } else if (name == "pitch") {
            f.step = c.child("step").child_value();
            f.octave = WholeNumber(c.child("octave").child_value());
        } else if (name == "voice") {
            f.voice = c.child_value();
        } else if (name == "stem") {
            f.hasStem = true;
            f.stem = c.child_value();
        } else if (name == "staff") {
            f.hasStaff = true;
            f.staff = WholeNumber(c.child_value());
        } else if (name == "chord") {
            f.chord = true;
        } else if (name == "rest") {
            f.rest = true;
        } else if (name == "grace") {
            f.grace = true;
        }
    }
    f.levels = std::max(f.levels, 1);
    return f;
}

std::int32_t StaffOf(const WalkState& ws, const NoteFacts& f) {
    return f.hasStaff ? f.staff : NoteStaff(ws);
}

/// The staff step of a note of the group on its staff, with the clef in force where the group is.
std::int32_t StepOf(const WalkState& ws, const NoteFacts& f, std::int32_t staff) {
    const std::int32_t shift = staff >= 0 && staff <= 3 ? ws.octaveSteps[static_cast<std::size_t>(staff)] : 0;
    return GetStaffStep(f.step, f.octave) + ClefOffsetAt(ws, staff, ws.signs.cursor) - shift;
}

/// The staff origin of a staff of the system.
std::int32_t Origin(const WalkState& ws, std::int32_t staff) {
    return staff == 2 ? ws.Y2 : ws.Y1;
}

/// The notes of the group that begins at note, up to the note that ends its first level, in one
/// voice and one stem direction within the measure; empty when the group is not that simple (its
/// stems then stay as each note's own).
std::vector<GroupNote> ReadGroup(const WalkState& ws, pugi::xml_node first, const NoteFacts& firstFacts) {
    std::vector<GroupNote> group;
    const bool up = firstFacts.stem == "up";
    auto extend = [&](const NoteFacts& chordNote) {
        const std::int32_t p = StepOf(ws, chordNote, group.back().staff);
        group.back().P = up ? std::max(group.back().P, p) : std::min(group.back().P, p);
    };
    for (pugi::xml_node e = first; e; e = NextElement(e)) {
        const std::string_view name = BaseName(e);
        if (name == "backup" || name == "forward") {
            return {};
        }
        if (name != "note") {
            continue;
        }
        const NoteFacts f = ReadFacts(e);
        if (f.rest || f.voice != firstFacts.voice) {
            continue;
        }
        const std::int32_t staff = StaffOf(ws, f);
        const pugi::xml_attribute x = e.attribute("default-x");
        if (!x || (staff == 2 && ws.S <= 0) || (staff != 1 && staff != 2) ||
            (f.hasStem && f.stem != firstFacts.stem)) {
            return {};
        }
        if (f.chord) {
            if (!group.empty()) {
                extend(f);
            }
            continue;
        }
        if (!group.empty() && f.grace != firstFacts.grace) {
            continue; // grace notes inside a group of main notes, or the other way round
        }
        if (!group.empty() && f.beam1.empty()) {
            return {}; // the group ended without its end
        }
        group.push_back(
            {e, LenientNumber(x.value()) * ws.layout.scale, staff, StepOf(ws, f, staff), f.levels});
        if (f.beam1 == "end") {
            for (pugi::xml_node c = NextElement(e); c && c.child("chord"); c = NextElement(c)) {
                extend(ReadFacts(c));
            }
            return group.size() >= 2 ? group : std::vector<GroupNote>{};
        }
    }
    return {};
}

/// Stem ends (page y) on one straight beam: through the ends that stems of three and a half
/// spaces would give the group's outer notes, reaching the middle line from notes far off the
/// staff, rising at most one space and a quarter of the group's width, level when an inner note
/// stands out, and moved away from the heads until every stem is long enough for its beams.
void PlaceGroup(WalkState& ws, const std::vector<GroupNote>& group, bool up, bool grace) {
    const double length = grace ? 28 : 35;
    const double dir = up ? -1 : 1; // from the head towards the stem end
    auto centre = [&](const GroupNote& g) { return Origin(ws, g.staff) + 90 - 5.0 * g.P; };
    auto ideal = [&](const GroupNote& g) {
        const double middle = Origin(ws, g.staff) + 90 - 5.0 * (g.staff == 2 ? -6 : 6);
        const double end = centre(g) + dir * length;
        return up ? std::min(end, middle) : std::max(end, middle);
    };
    const GroupNote& first = group.front();
    const GroupNote& last = group.back();
    const double run = last.x - first.x;
    const double steepest = std::min(10.0, run / 4);
    double rise = std::clamp(ideal(last) - ideal(first), -steepest, steepest);
    for (std::size_t i = 1; i + 1 < group.size(); ++i) {
        const double c = centre(group[i]);
        const bool standsOut =
            up ? (c < centre(first) && c < centre(last)) : (c > centre(first) && c > centre(last));
        if (standsOut) {
            rise = 0;
        }
    }
    const double slope = run > 0 ? rise / run : 0;
    double start =
        up ? std::min(ideal(first), ideal(last) - rise) : std::max(ideal(first), ideal(last) - rise);
    for (const GroupNote& g : group) {
        const double shortest = (grace ? 22 : 28) + 6.0 * (g.levels - 1);
        const double limit = centre(g) + dir * shortest; // the stem must reach at least this far
        const double at = start + slope * (g.x - first.x);
        if (up && at > limit) {
            start -= at - limit;
        } else if (!up && at < limit) {
            start += limit - at;
        }
    }
    BeamState& b = ws.Beams();
    b.groupEnds.clear();
    for (const GroupNote& g : group) {
        b.groupEnds.emplace_back(g.note, start + slope * (g.x - first.x));
    }
}

} // namespace

bool BeamedStemValue(WalkState& ws, pugi::xml_node note, double& V) {
    BeamState& b = ws.Beams();
    const NoteFacts f = ReadFacts(note);
    if (f.beam1 == "begin" && note != b.groupStart) {
        b.groupStart = note;
        b.groupEnds.clear();
        const std::vector<GroupNote> group = ReadGroup(ws, note, f);
        if (!group.empty()) {
            PlaceGroup(ws, group, f.stem == "up", f.grace);
        }
    }
    for (const auto& [member, end] : b.groupEnds) {
        if (member == note) {
            // stem end = Y + top - V, top 39 on the upper staff and 99 on the lower
            const std::int32_t staff = StaffOf(ws, f);
            V = (staff == 2 ? 99 : 39) - (end - Origin(ws, staff));
            return true;
        }
    }
    return false;
}

void ClearBeamHook(WalkState& ws) {
    for (BeamState& b : ws.beamStates) {
        b.levels[2].hookPending = false;
        b.levels[3].hookPending = false;
        b.levels[4].hookPending = false;
    }
}

void ClearBeamCompletion(WalkState& ws) {
    for (BeamState& b : ws.beamStates) {
        for (BeamLevel& level : b.levels) {
            level.complete = false;
        }
    }
}

void SelectBeams(WalkState& ws, pugi::xml_node note) {
    const std::int32_t voice = ws.notes.voice;
    const std::int32_t staff = NoteStaff(ws);
    bool begins = false;
    for (pugi::xml_node beam : note.children("beam")) {
        const pugi::xml_attribute number = beam.attribute("number");
        if (!number || WholeNumber(number.value()) == 1) {
            begins = std::string_view(beam.child_value()) == "begin";
            break;
        }
    }
    std::size_t own = ws.beamStates.size(), across = ws.beamStates.size();
    for (std::size_t i = 0; i < ws.beamStates.size(); ++i) {
        const BeamState& b = ws.beamStates[i];
        if (b.voice == voice && b.staff == staff) {
            own = i;
        } else if (b.voice == voice && b.open) {
            across = i;
        }
    }
    if (own == ws.beamStates.size()) {
        BeamState fresh;
        fresh.voice = voice;
        fresh.staff = staff;
        ws.beamStates.push_back(fresh);
    }
    const bool ownOpen = ws.beamStates[own].open;
    ws.beamIndex = !begins && !ownOpen && across < ws.beamStates.size() ? across : own;
}

void ReadBeam(WalkState& ws, pugi::xml_node beam) {
    // A beam without a number is the first level.
    const pugi::xml_attribute numberAttribute = beam.attribute("number");
    const std::int32_t number = numberAttribute ? nearest(ValueOf(numberAttribute)) : 1;
    if (number < 0 || number > 4) {
        return;
    }
    BeamState& b = ws.Beams();
    const std::string text = beam.child_value();
    const std::int32_t x = nearest(PageX(ws));
    if (number == 1 && text == "begin") {
        Begin(ws, b.levels[1], x, StemEnd(ws));
        b.beginsHere = true;
        b.open = true;
    } else if (number == 1 && text == "end") {
        End(b.levels[1], x, StemEnd(ws));
        b.open = false;
    }
    ReadLevel(ws, 2, number, text, beam.parent());
    ReadLevel(ws, 3, number, text, beam.parent());
    ReadLevel(ws, 4, number, text, beam.parent());
    if (b.beginsHere) {
        b.began = true;
    }
}

std::int32_t StemShift(WalkState& ws, std::int32_t x, bool isWhole) {
    BeamState& b = ws.Beams();
    const NoteState& n = ws.notes;
    if (isWhole || n.chordRefX < x) {
        return b.stemShift;
    }
    // A down-stem chord whose beam stands on the stem of a head set to the right of this one.
    if (n.stemText == "down" && n.beamed && x < n.chordRefX) {
        b.stemShift = 12;
        if (b.beginsHere) {
            b.levels[1].startX += 12;
            for (int i = 2; i <= kBeamLevels; ++i) {
                if (b.levels[static_cast<std::size_t>(i)].startX > 0) {
                    b.levels[static_cast<std::size_t>(i)].startX += 12;
                }
            }
        } else if (b.began) {
            if (b.levels[2].startX == 0) {
                b.levels[1].startX -= 12;
            } else {
                b.stemShift = 0;
            }
            b.began = false;
        }
    } else {
        b.stemShift = 0;
    }
    return b.stemShift;
}

void DrawBeams(WalkState& ws, std::int32_t colour, bool grace) {
    BeamState& b = ws.Beams();
    DisplayList& view = ws.view;
    RecordFillStyle(view, 0);
    RecordFillColour(view, colour);
    BeamLevel& first = b.levels[1];
    BeamLevel& second = b.levels[2];
    if (first.complete) {
        RecordBeamSegment(ws, 1, first, grace);
        first.startStem.clear();
    }
    if (second.complete) {
        const SegmentOffsets r = RecordBeamSegment(ws, 2, second, grace);
        RecordFillStyle(view, 1);
        const NoteState& n = ws.notes;
        const std::int32_t staff = NoteStaff(ws);
        if (r.drawn && !second.startStem.empty() && second.startStem != n.stemText) {
            // A second level that changes staff is joined to its first stem by a short upright.
            const std::int32_t k = grace ? 2 : 0;
            const double sx = (second.startX + r.t + 11) * 15.0;
            const double y1 = second.startY + r.o - k;
            if (second.startStaff == 1 && staff == 2) {
                RecordLine(view, sx, y1 * 15, sx, (second.endY + r.o - k - 20) * 15.0, colour);
            } else if (second.startStaff == 2 && staff == 1) {
                RecordLine(view, sx, y1 * 15, sx, (second.endY + r.o - k + 20) * 15.0, colour);
            }
        }
        second.startStem.clear();
        RecordFillStyle(view, 0);
        second.complete = false;
        second.startX = 0;
    }
    for (int i = 3; i <= kBeamLevels; ++i) {
        BeamLevel& level = b.levels[static_cast<std::size_t>(i)];
        if (level.complete) {
            RecordBeamSegment(ws, i, level, grace);
            level.startStem.clear();
            level.complete = false;
            level.startX = 0;
        }
    }
    if (first.complete) {
        first.complete = false;
        b.stemShift = 0;
        b.began = false;
    }
}

// --- tuplets ------------------------------------------------------------------------------------

void ReadTuplet(WalkState& ws, pugi::xml_node tuplet, std::int32_t staffPosition, bool pitched) {
    TupletState& t = ws.tuplet;
    const NoteState& n = ws.notes;
    const std::string type = tuplet.attribute("type").value();
    const bool up = n.stemText == "up";
    const bool staff1 = NoteStaff(ws) == 1;
    const std::int32_t f = floorInt(n.V);
    const std::int32_t Y = n.Y;
    const std::int32_t P = staffPosition;
    if (type == "start") {
        const pugi::xml_attribute placement = tuplet.attribute("placement");
        // Without a placement the number goes where engravers put it: on the stem side.
        t.placement = placement ? placement.value() : (n.stemText == "down" ? "below" : "above");
        t.showNumber = std::string_view(tuplet.attribute("show-number").value()) != "none";
        t.bracket = std::string_view(tuplet.attribute("bracket").value()) != "no";
        t.startX = nearest(PageX(ws));
        t.number = tuplet.child("tuplet-actual").child("tuplet-number").child_value();
        if (pitched) {
            const bool above = t.placement == "above";
            if (!above && !up) {
                t.height = staff1 ? Y + 42 - f : Y + 102 - f;
            } else if (!above) {
                t.height = Y + 130 - 5 * P;
            } else if (!up) {
                t.height = Y + 35 - 5 * P;
            } else {
                t.height = staff1 ? Y + 17 - f : Y + 77 - f;
            }
        }
        return;
    }
    if (type != "stop") {
        return;
    }
    Log(ws, "tuplet stop");
    if (!t.showNumber || t.startX == 0) {
        return; // no number, or a stop whose start another stop has taken (tuplets do not nest)
    }
    const bool above = t.placement == "above";
    t.endX = nearest(PageX(ws));
    if (t.height == 0) {
        // Begun on a rest: the stop note gives the height.
        std::int32_t g0 = 0;
        if (!above) {
            g0 = staff1 ? Y + 92 - f : Y + 77 - f;
        } else {
            g0 = staff1 ? Y + 17 - f : Y + 12 - f;
        }
        const std::int32_t a = !up ? 27 : (staff1 ? 7 : 67);
        t.height = g0 + a;
    }
    const std::int32_t colour = RangeColour(ws);
    // The bracket stands on the side of the note heads, and only where the file wants one.
    const bool headSide = (t.placement == "below" && up) || (above && n.stemText == "down");
    if (t.bracket && headSide) {
        const double y = (t.height + 10) * 15.0;
        const double ts = t.startX, te = t.endX;
        const double length = te - ts + 10;
        const double tick = (above ? 3 : -3) * 15.0;
        DisplayList& view = ws.view;
        RecordLine(view, ts * 15, y, (ts + 5 + length / 3) * 15, y, colour, kLineBox);
        RecordLine(view, (ts + 2 * length / 3) * 15, y, (te + 10) * 15, y, colour, kLineBox);
        RecordLine(view, ts * 15, y, ts * 15, y + tick, colour, kLineBox);
        RecordLine(view, (te + 10) * 15, y, (te + 10) * 15, y + tick, colour, kLineBox);
    }
    // The number the tuplet element shows, else the notes' own ratio.
    const std::string number = !t.number.empty()   ? t.number
                               : n.actualNotes > 0 ? std::to_string(n.actualNotes)
                                                   : "";
    if (!number.empty()) {
        const double middle = (t.endX - t.startX) / 2.0 + t.startX - (up ? 0 : 3);
        RecordFontName(ws.view, kTextFont);
        RecordFontSize(ws.view, 12);
        RecordText(ws.view, number, middle * 15, t.height * 15.0);
        RecordFontName(ws.view, kMusicFont);
        RecordFontSize(ws.view, 30);
    }
    t.placement.clear();
    t.number.clear();
    t.startX = t.height = t.endX = 0;
}

void UpdateTupletHeight(WalkState& ws, std::int32_t staffPosition) {
    TupletState& t = ws.tuplet;
    if (ws.notes.stemText == "up" && t.placement == "below") {
        const std::int32_t h = ws.notes.Y + 130 - 5 * staffPosition;
        if (h < t.height) {
            t.height = h;
        }
    }
}

} // namespace scorvia
