// Directions: words, dynamics, wedges, metronome marks and octave-shift brackets; the staff
// number and the octave shift the notes depend on; the tempo and dynamics of `sound`; the ornament
// realizations that take note indexes.

#include "engrave/directions.h"

#include "engrave/brevant_glyphs.h"
#include "engrave/canvas.h"
#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/pitch.h"
#include "model/xml_text.h"
#include "state/colours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace scorvia {

using namespace colours;

namespace {

/// The values every direction-type child starts from.
struct TypeValues {
    std::int32_t dx = 0, dy = 0;
    bool hasX = false, hasY = false, hasRelativeX = false;
    double relativeX = 0; ///< unscaled
};

TypeValues ReadTypeValues(const WalkState& ws, pugi::xml_node c) {
    TypeValues t;
    const double scale = ws.layout.scale;
    if (pugi::xml_attribute x = c.attribute("default-x")) {
        t.dx = nearest(ValueOf(x) * scale);
        t.hasX = true;
    }
    if (pugi::xml_attribute y = c.attribute("default-y")) {
        t.dy = nearest(ValueOf(y) * scale);
        t.hasY = true;
    }
    if (pugi::xml_attribute rx = c.attribute("relative-x")) {
        t.relativeX = ValueOf(rx);
        t.hasRelativeX = true;
    }
    // A relative-y moves the sign up from where default-y puts it.
    if (pugi::xml_attribute ry = c.attribute("relative-y"); ry && t.hasY) {
        t.dy += nearest(ValueOf(ry) * scale);
    }
    return t;
}

/// The note the direction stands before: the first later note of the measure with a default-x,
/// not looking past a backup unless no note comes before the direction (the measure's start is
/// the same time in every voice). Its x (score units), or -1 when there is none.
std::int32_t NextNoteX(const WalkState& ws, pugi::xml_node direction) {
    bool atStart = true;
    for (pugi::xml_node e = PreviousElement(direction); e; e = PreviousElement(e)) {
        if (BaseName(e) == "note") {
            atStart = false;
            break;
        }
    }
    for (pugi::xml_node e = NextElement(direction); e; e = NextElement(e)) {
        const std::string_view name = BaseName(e);
        if (name == "backup" && !atStart) {
            break;
        }
        if (name == "note" && e.attribute("default-x")) {
            return nearest(ValueOf(e.attribute("default-x")) * ws.layout.scale + ws.M);
        }
    }
    return -1;
}

// Programs disagree on what a direction's default-x counts from: the measure's left edge or the
// note the direction stands before. The reading that puts the sign nearer that note is taken.
std::int32_t AnchoredX(const WalkState& ws, pugi::xml_node direction, std::int32_t dx) {
    const std::int32_t next = NextNoteX(ws, direction);
    if (next < 0) {
        return ws.M + dx;
    }
    const std::int32_t fromMeasure = ws.M + dx, fromNote = next + dx;
    return std::abs(fromMeasure - next) <= std::abs(fromNote - next) ? fromMeasure : fromNote;
}

bool Below(pugi::xml_node direction) {
    return std::string_view(direction.attribute("placement").value()) == "below";
}

/// Height above the staff's top line (score units) for a direction that gives none: above the
/// staff, or below it (for the upper staff of two, halfway down to the lower staff).
std::int32_t DefaultHeight(const WalkState& ws, pugi::xml_node direction, std::int32_t staff) {
    if (!Below(direction)) {
        // Above the lower staff of two: halfway up to the upper one.
        return staff >= 2 && ws.S > 0 ? ws.S / 2 - 5 : 20;
    }
    if (staff <= 1 && ws.S > 0) {
        return -(40 + ws.S / 2 + 5);
    }
    return -65;
}

std::int32_t DirectionStaff(const WalkState& ws, pugi::xml_node direction) {
    if (pugi::xml_node staff = direction.child("staff")) {
        return nearest(ValueOf(staff));
    }
    return ws.notes.s;
}

// An "XML ..." words names an ornament realization whose notes the reader placed in the note
// table here: skip their indexes and tell each which score note carries the ornament. The reader
// made one insert record per reference, in score order, so each reference owns the next record;
// a name used twice has two records and must not skip both at each reference.
void SkipInsertedNotes(WalkState& ws, const std::string& text) {
    const InsertTable& inserts = ws.out.inserts;
    if (ws.nextInsert >= inserts.size() || inserts[ws.nextInsert].InsertKey != text) {
        return; // the reader found no realization for this reference
    }
    const InsertRecord& r = inserts[ws.nextInsert++];
    ws.noteCounter += r.InsertNoteCount;
    for (std::int32_t i = ws.noteCounter - r.InsertNoteCount; i < ws.noteCounter; ++i) {
        if (NotePicture* p = ws.Picture(i)) {
            p->OrnamentOwner = ws.noteCounter;
        }
    }
}

void AddText(DirectionGroup& g, DirectionText t, double width, double inkTop, double inkBottom) {
    const double top = t.y + inkTop, bottom = t.y + inkBottom;
    if (g.texts.empty()) {
        g.left = t.x;
        g.right = t.x + width;
        g.top = top;
        g.bottom = bottom;
    } else {
        g.left = std::min(g.left, t.x);
        g.right = std::max(g.right, t.x + width);
        g.top = std::min(g.top, top);
        g.bottom = std::max(g.bottom, bottom);
    }
    g.texts.push_back(std::move(t));
}

void DrawWords(WalkState& ws, DirectionGroup& group, pugi::xml_node words, pugi::xml_node direction,
               TypeValues t, std::int32_t staff) {
    // Compared as the reader keys its records: without surrounding white space.
    const std::string key(TextOf(words));
    if (key.rfind("XML", 0) == 0) {
        SkipInsertedNotes(ws, key);
        return;
    }
    if (key.empty()) {
        return;
    }
    DirectionState& d = ws.directions;
    if (!t.hasY) {
        t.dy = DefaultHeight(ws, direction, staff);
    }
    const std::int32_t yOffset = staff > 1 ? ws.S + 40 : 0;
    // Placed from the note the words stand before, or where their default-x says.
    const std::int32_t next = NextNoteX(ws, direction);
    std::int32_t anchor = t.hasX ? AnchoredX(ws, direction, t.dx) : (next >= 0 ? next : ws.M);
    if (t.hasRelativeX) {
        anchor += nearest(t.relativeX * ws.layout.scale);
    }
    t.dx = anchor - ws.M;
    DirectionText text;
    text.font = kTextFont;
    text.size = words.attribute("font-size") ? ValueOf(words.attribute("font-size")) : 14;
    if (text.size <= 0) {
        text.size = 14;
    }
    text.bold = std::string_view(words.attribute("font-weight").value()) == "bold";
    text.italic = std::string_view(words.attribute("font-style").value()) == "italic";
    text.text = key;
    text.colour = FileColour(words, -1);
    const double width = MeasureText(ws, key, text.font, text.size, text.bold, text.italic);
    const std::string_view justify = words.attribute("justify").value();
    if (justify == "right") {
        t.dx -= nearest(width);
    } else if (justify == "center") {
        t.dx -= nearest(width / 2);
    }
    d.lastWordsDy = t.dy;
    d.lastWordsWidth = nearest(width * 15);
    text.x = ws.M + t.dx;
    d.lastWordsX = text.x;
    text.y = ws.T + yOffset - t.dy + 30;
    const double em = text.size * 4.0 / 3.0;
    AddText(group, std::move(text), width, 0.25 * em, 1.1 * em);
}

void DrawDynamics(WalkState& ws, DirectionGroup& group, pugi::xml_node dynamics, pugi::xml_node direction,
                  TypeValues t, std::int32_t staff) {
    const std::int32_t yOffset = staff > 1 ? ws.S + 40 : 0;
    if (!t.hasY) {
        t.dy = DefaultHeight(ws, direction, staff);
    }
    std::int32_t x = AnchoredX(ws, direction, t.dx);
    if (!t.hasX) {
        // Under the note it stands before, slightly to the left so that it centres on the head.
        const std::int32_t next = NextNoteX(ws, direction);
        x = (next >= 0 ? next : ws.M) - 4;
    }
    if (t.hasRelativeX) {
        x += nearest(t.relativeX * ws.layout.scale);
    }
    for (pugi::xml_node sign : dynamics.children()) {
        if (sign.type() != pugi::node_element) {
            continue;
        }
        std::string glyph = PrintDynamicSignEX(BaseName(sign));
        if (glyph.empty()) {
            continue;
        }
        DirectionText text;
        text.font = kMusicFont;
        text.size = 30;
        text.text = glyph;
        text.colour = FileColour(dynamics, -1);
        text.x = x;
        text.y = ws.T + yOffset - t.dy - 18;
        // The glyph sits on its baseline 58 units below the text position.
        const double width = MeasureText(ws, glyph, kMusicFont, 30, false, false);
        AddText(group, std::move(text), width > 0 ? width : 20, 58 - 14, 58 + 4);
    }
}

// A line of the hairpin, in the colour of the wedge that closes it (black unless the file says).
void WedgeLine(WalkState& ws, double x1, double y1, double x2, double y2) {
    RecordLine(ws.view, x1 * 15, y1 * 15, x2 * 15, y2 * 15, ws.directions.wedge.colour);
}

// A hairpin that starts where a dynamics sign stands starts after it.
std::int32_t AfterDynamics(const WalkState& ws, const DirectionGroup& current, std::int32_t x, double centre,
                           double halfSpread) {
    const auto clear = [&](const DirectionGroup& g) {
        if (g.left <= x + 2 && x < g.right + 2 && g.top <= centre + halfSpread + 4 &&
            g.bottom >= centre - halfSpread - 4) {
            x = static_cast<std::int32_t>(std::ceil(g.right)) + 3;
        }
    };
    for (const DirectionGroup& g : ws.directions.pending) {
        clear(g);
    }
    clear(current);
    return x;
}

void DrawWedge(WalkState& ws, pugi::xml_node wedge, pugi::xml_node direction, TypeValues t,
               const DirectionGroup& current) {
    DirectionState& d = ws.directions;
    WedgeStart& w = d.wedge;
    const std::string_view type = wedge.attribute("type").value();
    pugi::xml_node staffNode = direction.child("staff");
    const std::int32_t staff = staffNode ? nearest(ValueOf(staffNode)) : 0;
    const std::int32_t spread = nearest(ValueOf(wedge.attribute("spread")));
    const std::int32_t relative = nearest(t.relativeX * ws.layout.scale);
    if (type == "crescendo" || type == "diminuendo") {
        // From the note the wedge starts at; after the last note when it stands at the end.
        const std::int32_t next = NextNoteX(ws, direction);
        w.x = (next >= 0 ? next : ws.M + ws.W - 20) + relative;
        if (t.hasX && !t.hasRelativeX && next < 0) {
            w.x = ws.M + t.dx;
        }
        w.dy = t.hasY ? t.dy : DefaultHeight(ws, direction, std::max(staff, 1)) + 5;
        w.spread = spread;
        // Without a spread of its own, a diminuendo closes all the same.
        if (type == "diminuendo" && !wedge.attribute("spread")) {
            w.spread = 15;
        }
        w.centreY = staff == 1 ? ws.T - w.dy + 40 : ws.T + ws.S - w.dy + 80;
        if (staff <= 1 && ws.S <= 0) {
            w.centreY = ws.T - w.dy + 40;
        }
        w.systemTop = ws.T;
        w.colour = FileColour(wedge, kBlack);
        w.x = AfterDynamics(ws, current, w.x, w.centreY, w.spread / 2.0);
        return;
    }
    if (type != "stop") {
        return;
    }
    const std::int32_t stopSpread = wedge.attribute("spread") ? spread : (w.spread > 0 ? 0 : 15);
    // The wedge ends just after the last note it covers; a stop before any note of its system
    // ends near the system's start.
    std::int32_t endX = d.lastAnyNoteSystem == ws.T ? d.lastAnyNoteX + 14 : ws.L + 40;
    endX += relative;
    const std::int32_t endCentre = w.systemTop == ws.T ? w.centreY : w.centreY - w.systemTop + ws.T;
    const bool closing = w.spread > 0;
    if (w.systemTop == ws.T) {
        endX = std::max(endX, w.x + 10);
        if (closing) {
            WedgeLine(ws, w.x, w.centreY + w.spread / 2.0, endX, endCentre);
            WedgeLine(ws, w.x, w.centreY - w.spread / 2.0, endX, endCentre);
        } else {
            WedgeLine(ws, w.x, w.centreY, endX, endCentre + stopSpread / 2.0);
            WedgeLine(ws, w.x, w.centreY, endX, endCentre - stopSpread / 2.0);
        }
        return;
    }
    // Across a system break: the first half runs to the end of its line, the second starts at
    // the new system's left.
    const double lineEnd = ws.E - 10;
    const double startLeft = ws.L + 45;
    if (closing) {
        WedgeLine(ws, w.x, w.centreY + w.spread / 2.0, lineEnd, w.centreY + w.spread / 4.0);
        WedgeLine(ws, w.x, w.centreY - w.spread / 2.0, lineEnd, w.centreY - w.spread / 4.0);
        WedgeLine(ws, startLeft, endCentre + w.spread / 3.0, std::max<double>(endX, startLeft + 10),
                  endCentre);
        WedgeLine(ws, startLeft, endCentre - w.spread / 3.0, std::max<double>(endX, startLeft + 10),
                  endCentre);
    } else {
        WedgeLine(ws, w.x, w.centreY, lineEnd, w.centreY + stopSpread / 4.0);
        WedgeLine(ws, w.x, w.centreY, lineEnd, w.centreY - stopSpread / 4.0);
        WedgeLine(ws, startLeft, endCentre + stopSpread / 3.0, std::max<double>(endX, startLeft + 10),
                  endCentre + stopSpread / 2.0);
        WedgeLine(ws, startLeft, endCentre - stopSpread / 3.0, std::max<double>(endX, startLeft + 10),
                  endCentre - stopSpread / 2.0);
    }
}

void DrawMetronome(WalkState& ws, DirectionGroup& group, pugi::xml_node metronome, pugi::xml_node direction,
                   TypeValues t) {
    DirectionState& d = ws.directions;
    Engraving& e = ws.results;
    const std::int32_t next = NextNoteX(ws, direction);
    double base = t.hasX ? AnchoredX(ws, direction, t.dx) : (next >= 0 ? next : ws.M);
    if (!group.texts.empty() && (!t.hasY || t.dy == 0)) {
        // Beside the tempo words of the same direction.
        t.dy = d.lastWordsDy;
        base = d.lastWordsX + (d.lastWordsWidth + 225) / 15.0;
    } else if (!group.texts.empty() && t.dy == d.lastWordsDy) {
        // On the words' line at the words' own place: after them, not over them.
        base = std::max(base, d.lastWordsX + (d.lastWordsWidth + 225) / 15.0);
    } else if (!t.hasY) {
        t.dy = DefaultHeight(ws, direction, 1);
    }
    for (pugi::xml_node c : metronome.children()) {
        const std::string_view name = BaseName(c);
        DirectionText text;
        text.font = kMusicFont;
        text.colour = FileColour(metronome, -1);
        if (name == "beat-unit") {
            const std::string_view unit = c.child_value();
            const char* glyph = unit == "eighth" ? "e" : unit == "quarter" ? "q" : unit == "half" ? "h" : "";
            if (*glyph == 0) {
                continue;
            }
            e.BeatUnit = glyph;
            text.size = 14;
            text.text = std::string(glyph) + "  \u00C8";
            text.x = base;
            text.y = ws.T - t.dy + 20;
            AddText(group, std::move(text), 24, 8, 26);
        } else if (name == "beat-unit-dot") {
            e.BeatUnitDotted = true;
            text.size = 18;
            text.text = ".";
            text.x = base + 8;
            text.y = ws.T - t.dy + 12;
            AddText(group, std::move(text), 4, 26, 30);
        } else if (name == "per-minute") {
            text.size = 14;
            text.text = c.child_value();
            text.x = base + 30;
            text.y = ws.T - t.dy + 15;
            AddText(group, std::move(text), 8.0 * static_cast<double>(text.text.size()), 13, 25);
        }
    }
}

// A dashed horizontal line that starts with a gap: dashes and gaps of 5 units.
void DrawDash(WalkState& ws, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t colour) {
    bool dash = false;
    for (std::int64_t p = static_cast<std::int64_t>(x1) * 15; p <= static_cast<std::int64_t>(x2) * 15;
         p += 75) {
        if (dash) {
            RecordLine(ws.view, static_cast<double>(p), y1 * 15.0, static_cast<double>(p + 75), y1 * 15.0,
                       colour);
        }
        dash = !dash;
    }
}

std::int32_t BracketTop(std::int32_t staff, std::int32_t t, std::int32_t s, std::int32_t dy) {
    return staff <= 1 ? t - dy : t + s + 40 - dy;
}

// The next element after e in document order, going on into the part's next measure.
pugi::xml_node FollowingElement(pugi::xml_node e) {
    if (pugi::xml_node next = NextElement(e)) {
        return next;
    }
    for (pugi::xml_node m = NextElement(e.parent()); m; m = NextElement(m)) {
        if (pugi::xml_node first = FirstElement(m)) {
            return first;
        }
    }
    return {};
}

// How far the notes under an octave bracket that gives no height reach out on its side: the page
// y of the highest head or up-stem end (the lowest head or down-stem end for a bracket below)
// before the bracket's stop, or `from` when none reaches beyond it. The clefs in force now stand
// for the notes ahead; the look stops after a few hundred elements.
std::int32_t BracketReach(const WalkState& ws, pugi::xml_node direction, std::int32_t staff, bool below,
                          std::int32_t shiftSteps, std::int32_t from) {
    constexpr int kLookAhead = 400;
    std::int32_t reach = from;
    int seen = 0;
    for (pugi::xml_node e = FollowingElement(direction); e && seen < kLookAhead;
         e = FollowingElement(e), ++seen) {
        const std::string_view name = BaseName(e);
        if (name == "direction") {
            const pugi::xml_node shift = e.child("direction-type").child("octave-shift");
            const std::int32_t at = e.child("staff") ? nearest(ValueOf(e.child("staff"))) : 0;
            if (shift && std::string_view(shift.attribute("type").value()) == "stop" && at == staff) {
                break;
            }
            continue;
        }
        if (name != "note" || e.child("rest") || !e.child("pitch") ||
            std::string_view(e.attribute("print-object").value()) == "no") {
            continue;
        }
        const std::int32_t own = OwnStaff(ws, e.child("staff") ? nearest(ValueOf(e.child("staff"))) : 1);
        if (staff > 0 && OwnStaff(ws, staff) != own) {
            continue;
        }
        const std::int32_t origin = own == 2 ? ws.Y2 : ws.Y1;
        const std::int32_t clef = own == 2 ? ws.signs.clefOffset2 : ws.signs.clefOffset1;
        const pugi::xml_node pitch = e.child("pitch");
        const std::int32_t P =
            GetStaffStep(ChildText(pitch, "step"), nearest(ChildValue(pitch, "octave"))) + clef - shiftSteps;
        const std::int32_t centre = origin + 90 - 5 * P;
        std::int32_t side = below ? centre + 5 : centre - 5;
        const pugi::xml_node stem = e.child("stem");
        const std::string_view way = stem.child_value();
        if ((way == "up" && !below) || (way == "down" && below)) {
            const pugi::xml_attribute y = stem.attribute("default-y");
            const std::int32_t end =
                y ? origin + (own == 2 ? 99 : 39) - floorInt(ValueOf(y) * ws.layout.scale)
                  : centre + (below ? 35 : -35);
            side = below ? std::max(side, end) : std::min(side, end);
        }
        reach = below ? std::max(reach, side) : std::min(reach, side);
    }
    return reach;
}

void DrawOctaveShift(WalkState& ws, pugi::xml_node shift, pugi::xml_node direction, TypeValues t) {
    pugi::xml_node staffNode = direction.child("staff");
    const std::int32_t staff = staffNode ? nearest(ValueOf(staffNode)) : 0;
    if (staff < 0 || staff > 3) {
        return;
    }
    const auto i = static_cast<std::size_t>(staff);
    const std::string type = shift.attribute("type").value();
    // The size defaults to 8; "up" (an 8vb) shows the notes above their pitch.
    const std::int32_t size = shift.attribute("size") ? nearest(ValueOf(shift.attribute("size"))) : 8;
    ws.octaveSteps[i] = type == "up" ? -(size - 1) : size - 1;
    ws.octaveType[i] = type;
    if (type == "stop") {
        ws.octaveSteps[i] = 0;
    }
    OctaveBracket& b = ws.directions.octave[i];
    const std::int32_t offset = nearest(ChildValue(direction, "offset"));
    if (type == "down" || type == "up") {
        // "down" shows the notes an octave lower than they sound: an 8va over them; "up" an 8vb
        // under them.
        b.below = type == "up";
        b.startOffset = offset;
        const std::int32_t next = NextNoteX(ws, direction);
        b.startX = next >= 0 ? next : ws.M;
        b.dy = t.hasY ? t.dy : (b.below ? -55 : 30);
        if (!t.hasY) {
            // Clear of the notes it covers: the "8va" sits on its line 52 below the text's place
            // and reaches some 22 above it.
            const std::int32_t base = BracketTop(staff, ws.T, ws.S, 0);
            const std::int32_t top = base - b.dy;
            const std::int32_t reach =
                BracketReach(ws, direction, staff, b.below, ws.octaveSteps[i], b.below ? top + 27 : top + 55);
            b.dy = base - (b.below ? reach - 27 : reach - 55);
        }
        b.open = true;
        RecordText(ws.view, b.below ? "\u00C2" : "\u00C3", (b.startX + b.startOffset) * 15.0,
                   BracketTop(staff, ws.T, ws.S, b.dy) * 15.0);
    } else if (type == "stop" && b.open) {
        if (t.dy > 0) {
            b.dy = t.dy;
        }
        b.stopOffset = offset;
        b.open = false;
        // The dashes end at the last note the bracket covers, with a short tick down.
        const DirectionState& d = ws.directions;
        if (d.lastNoteSystem[i] != ws.T) {
            return; // its last note stood on the previous system, where the bracket already ends
        }
        const std::int32_t xe = d.lastNoteX[i] + 12;
        const std::int32_t yb = BracketTop(staff, ws.T, ws.S, b.dy);
        const std::int32_t from = b.startX + b.startOffset + 20;
        if (xe > from) {
            DrawDash(ws, from, yb + 47, xe - 2, kBlack);
        }
        const std::int32_t tick = b.below ? yb + 42 : yb + 52;
        RecordLine(ws.view, xe * 15.0, (yb + 47) * 15.0, xe * 15.0, tick * 15.0, kBlack);
    }
}

void ReadSound(WalkState& ws, pugi::xml_node sound) {
    if (pugi::xml_attribute tempo = sound.attribute("tempo")) {
        ws.results.ScoreTempo = toInt16(nearest(ValueOf(tempo)), ws.results.ScoreTempo);
        if (const std::int32_t box = TempoBoxValue(ws.results); box > 0) {
            ws.out.tempoBox = box;
        }
    }
    if (pugi::xml_attribute dynamics = sound.attribute("dynamics")) {
        ws.dynamicsValue = toInt16(nearest(ValueOf(dynamics)), static_cast<std::int16_t>(ws.dynamicsValue));
    }
}

bool Overlaps(const TakenBox& a, const DirectionGroup& g) {
    return a.left < g.right && g.left < a.right && a.top < g.bottom && g.top < a.bottom;
}

// What the measure's texts must not cover: the heads and stems of its notes and the texts placed
// before them on this system.
std::vector<TakenBox> Obstacles(const WalkState& ws) {
    std::vector<TakenBox> boxes = ws.directions.taken;
    const NoteTable& notes = ws.score.Notes;
    const std::int32_t last = std::min<std::int32_t>(ws.noteCounter, static_cast<std::int32_t>(notes.size()));
    for (std::int32_t i = std::max(0, ws.directions.measureFirstNote); i < last; ++i) {
        const NoteRecord& n = notes[static_cast<std::size_t>(i)];
        const NotePicture& p = ws.out.notes[static_cast<std::size_t>(i)];
        if (p.SystemTop != ws.T || n.IsInserted) {
            continue;
        }
        const double x = p.HeadX / 15.0, centre = p.HeadY / 15.0 + 52;
        TakenBox b{x, centre - 6, x + 12, centre + 6};
        if (n.StemUp) {
            b.top = centre - 35;
        } else {
            b.bottom = centre + 35;
        }
        boxes.push_back(b);
    }
    return boxes;
}

// Moves a group away from its staff until it covers nothing, by the amount of each overlap.
void Place(const WalkState& ws, DirectionGroup& g, const std::vector<TakenBox>& obstacles) {
    const double staffTop = g.staff > 1 ? ws.T + ws.S + 80 : ws.T + 40;
    const bool up = (g.top + g.bottom) / 2 < staffTop + 20;
    for (int round = 0; round < 30; ++round) {
        double move = 0;
        for (const TakenBox& b : obstacles) {
            if (Overlaps(b, g)) {
                move = std::max(move, up ? g.bottom - b.top : b.bottom - g.top);
            }
        }
        if (move <= 0) {
            return;
        }
        move = std::ceil(move) + 1;
        const double delta = up ? -move : move;
        g.top += delta;
        g.bottom += delta;
        for (DirectionText& t : g.texts) {
            t.y += delta;
        }
    }
}

} // namespace

std::string PrintDynamicSignEX(std::string_view strSign) {
    static const std::pair<std::string_view, const char*> kSigns[] = {
        {"f", "f"},        {"p", "p"},        {"mp", "P"},       {"mf", "F"},
        {"ff", "\u00C4"},  {"pp", "\u00B9"},  {"fp", "\u00EA"},  {"fz", "Z"},
        {"ppp", "\u00B8"}, {"fff", "\u00EC"}, {"sfz", "\u00A7"}, {"sf", "S"},
    };
    for (const auto& [name, glyph] : kSigns) {
        if (name == strSign) {
            return glyph;
        }
    }
    return {};
}

double MeasureText(WalkState& ws, const std::string& text, const std::string& font, double size, bool bold,
                   bool italic) {
    if (ws.canvas == nullptr) {
        // Without a picture: half an em per character, as a serif text averages.
        std::size_t chars = 0;
        for (std::size_t i = 0; i < text.size();) {
            NextCodePoint(text, i);
            ++chars;
        }
        return static_cast<double>(chars) * size * 4.0 / 3.0 / 2.0;
    }
    ws.canvas->SetFontName(font);
    ws.canvas->SetFontSize(size);
    ws.canvas->SetBold(bold);
    ws.canvas->SetItalic(italic);
    const double width = ws.canvas->TextWidth(text);
    ws.canvas->SetBold(false);
    ws.canvas->SetItalic(false);
    return width;
}

void DrawDirection(WalkState& ws, pugi::xml_node direction) {
    const std::int32_t staff = DirectionStaff(ws, direction);
    DirectionGroup group;
    group.staff = staff;
    for (pugi::xml_node child : direction.children()) {
        const std::string_view name = BaseName(child);
        if (name == "direction-type") {
            for (pugi::xml_node c : child.children()) {
                const std::string_view kind = BaseName(c);
                const TypeValues t = ReadTypeValues(ws, c);
                if (kind == "words") {
                    DrawWords(ws, group, c, direction, t, staff);
                } else if (kind == "dynamics") {
                    DrawDynamics(ws, group, c, direction, t, staff);
                } else if (kind == "wedge") {
                    DrawWedge(ws, c, direction, t, group);
                } else if (kind == "metronome") {
                    DrawMetronome(ws, group, c, direction, t);
                } else if (kind == "octave-shift") {
                    DrawOctaveShift(ws, c, direction, t);
                }
            }
        } else if (name == "sound") {
            ReadSound(ws, child);
        } else if (name == "staff") {
            ws.notes.s = OwnStaff(ws, nearest(ValueOf(child)));
        }
    }
    if (!group.texts.empty()) {
        ws.directions.pending.push_back(std::move(group));
    }
}

void TakeBox(WalkState& ws, const TakenBox& box) {
    DirectionState& d = ws.directions;
    if (d.takenSystemTop != ws.T) {
        d.taken.clear();
        d.takenSystemTop = ws.T;
    }
    d.taken.push_back(box);
}

// The pen colour the replay will hold at the end of what is recorded so far (black at the start).
std::int32_t PenColour(const DisplayList& view) {
    for (std::int32_t b = view.CurrentBand; b >= 0; --b) {
        const SystemBand& band = view.Bands[static_cast<std::size_t>(b)];
        const std::size_t recorded = b == view.CurrentBand ? static_cast<std::size_t>(view.BandCommandCount)
                                                           : static_cast<std::size_t>(band.count);
        for (std::size_t i = std::min(recorded, band.commands.size()); i-- > 0;) {
            if (const auto* c = std::get_if<ForeColourCommand>(&band.commands[i])) {
                return c->colour;
            }
        }
    }
    return kBlack;
}

void FlushDirectionTexts(WalkState& ws) {
    DirectionState& d = ws.directions;
    if (d.takenSystemTop != ws.T) {
        d.taken.clear();
        d.takenSystemTop = ws.T;
    }
    if (!d.pending.empty()) {
        const std::vector<TakenBox> notes = Obstacles(ws);
        std::vector<TakenBox> obstacles = notes;
        // A text the file colours changes the pen; what follows gets the pen back.
        const std::int32_t before = PenColour(ws.view);
        std::int32_t pen = before;
        for (DirectionGroup& g : d.pending) {
            Place(ws, g, obstacles);
            obstacles.push_back({g.left, g.top, g.right, g.bottom});
            TakeBox(ws, {g.left, g.top, g.right, g.bottom});
            for (const DirectionText& t : g.texts) {
                RecordFontName(ws.view, t.font);
                RecordFontSize(ws.view, t.size);
                if (t.bold) {
                    RecordBold(ws.view, true);
                }
                if (t.italic) {
                    RecordItalic(ws.view, true);
                }
                if (t.colour >= 0) {
                    pen = t.colour;
                    RecordForeColour(ws.view, pen);
                }
                RecordText(ws.view, t.text, t.x * 15, t.y * 15);
                if (t.bold) {
                    RecordBold(ws.view, false);
                }
                if (t.italic) {
                    RecordItalic(ws.view, false);
                }
            }
        }
        if (pen != before) {
            RecordForeColour(ws.view, before);
        }
        RecordFontSize(ws.view, 30);
        RecordFontName(ws.view, kMusicFont);
        d.pending.clear();
    }
    d.measureFirstNote = ws.noteCounter;
}

void ContinueOctaveShifts(WalkState& ws) {
    for (std::size_t i = 0; i <= 2; ++i) {
        OctaveBracket& b = ws.directions.octave[i];
        if (!b.open || ws.octaveSteps[i] == 0) {
            continue;
        }
        const auto staff = static_cast<std::int32_t>(i);
        // The previous system's part runs to the line's end; the new one starts with "(8)".
        const std::int32_t yPrevious = BracketTop(staff, ws.previousT, ws.previousS, b.dy) + 47;
        DrawDash(ws, b.startX + b.startOffset + 20, yPrevious, ws.E, kBlack);
        RecordText(ws.view, b.below ? "(\u00C2)" : "(\u00C3)", (ws.L + 20) * 15.0,
                   BracketTop(staff, ws.T, ws.S, b.dy) * 15.0);
        b.startX = ws.L + 40;
        b.startOffset = 0;
    }
}

std::int32_t TempoBoxValue(const Engraving& e) {
    const double t = e.ScoreTempo;
    if (t <= 0) {
        return 0;
    }
    const std::string& b = e.TimeBeatType;
    const std::string& u = e.BeatUnit;
    const std::int32_t beats = nearest(LenientNumber(e.TimeBeats));
    double value = -1;
    if (b == "1") {
        value = t / 4;
    } else if (b == "2" || b == "4") {
        if (u == "h") {
            value = t / 2;
        } else if (u == "q") {
            value = t;
        } else if (u == "e" && b == "4") {
            value = t * 2;
        }
    } else if (b == "8") {
        if (beats == 6 || beats == 9 || beats == 12 || e.BeatUnitDotted) {
            value = t / 1.5;
        } else if (beats != 3) {
            value = t * 2;
        } else {
            value = t;
        }
    } else if (b == "16") {
        value = t * 4;
    }
    if (value < 0) {
        return 0;
    }
    return std::clamp(nearest(value), 40, 260);
}

} // namespace scorvia
