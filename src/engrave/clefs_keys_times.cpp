// Clefs, key signatures and time signatures: the signs in force for each staff, their drawing at
// system starts and inside systems, the courtesy signs at the end of a system, and the clef offset
// that places a note on its staff.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "state/colours.h"

#include <algorithm>
#include <cstdlib>

namespace scorvia {

using namespace colours;

namespace {

constexpr std::int32_t kFlatOffsets[8] = {0, 0, -15, 5, -10, 10, -5, 15}; // by -k, k = -1 .. -7
constexpr std::int32_t kSharpOffsets[8] = {0, 0, 15, -5, 10, 25, 5, 20};  // by k = 1 .. 7
// Where the first sharp would stand above the top line (a tenor clef), F and G go an octave
// down and the sharps climb from the staff's lower half.
constexpr std::int32_t kLowSharpOffsets[8] = {0, 35, 15, 30, 10, 25, 5, 20};

void Print(WalkState& ws, const char* glyph, double x, double y) {
    RecordText(ws.view, glyph, x * 15, y * 15);
}

// Accidentals of a key signature. An index beyond the seven positions keeps the offset used last.
struct KeyDrawer {
    WalkState& ws;
    std::int32_t x, y1, y2;
    std::int32_t w = 0;
    std::int32_t lastOffset = 0;
    std::int32_t lastOffset1 = 0, lastOffset2 = 0;

    void Flat(std::int32_t k, const char* glyph) {
        if (k <= -1 && k >= -7) {
            lastOffset = kFlatOffsets[-k];
        }
        Print(ws, glyph, x + w + 63, y1 + lastOffset + 7);
        if (ws.S > 0) {
            Print(ws, glyph, x + w + 63, y2 + lastOffset + 57);
        }
        w += 12;
    }
    void Sharp(std::int32_t k, const char* glyph) {
        // A key shifted up a step or more from its usual place (treble on staff 1, bass on staff
        // 2) would put F# above the top line.
        const bool low1 = ws.signs.keyOffset1 < 0;
        const bool low2 = ws.signs.keyOffset2 <= -15;
        if (k >= 1 && k <= 7) {
            lastOffset1 = (low1 ? kLowSharpOffsets : kSharpOffsets)[k];
            lastOffset2 = (low2 ? kLowSharpOffsets : kSharpOffsets)[k];
        }
        Print(ws, glyph, x + w + 65, y1 + lastOffset1 - 13);
        if (ws.S > 0) {
            Print(ws, glyph, x + w + 65, y2 + lastOffset2 + 37);
        }
        w += 12;
    }
};

Clef ClefOf(pugi::xml_node clef) {
    Clef c;
    c.sign = clef.child("sign").child_value();
    c.line = nearest(ChildValue(clef, "line"));
    c.octave = nearest(ChildValue(clef, "clef-octave-change"));
    return c;
}

// A sign other than G, F and C (percussion, tablature, none) reads as the usual clef of its staff.
Clef Usual(const Clef& c, std::int32_t staff) {
    if (c.sign == "G" || c.sign == "F" || c.sign == "C") {
        return c;
    }
    return Clef{staff == 1 ? "G" : "F", 0, 0};
}

std::int32_t LineOf(const Clef& c) {
    if (c.line >= 1 && c.line <= 5) {
        return c.line;
    }
    return c.sign == "G" ? 2 : c.sign == "F" ? 4 : 3;
}

// The staff position of the clef's staff line: the line's pitch (G4, F3, C4) counted from
// middle C, the octave change included.
std::int32_t ClefPitch(const Clef& c) {
    const std::int32_t pitch = c.sign == "G" ? 4 : c.sign == "F" ? -4 : 0;
    return pitch + 7 * c.octave;
}

// The offset that puts a note on its staff: staff 1 has its middle line at position 6, staff 2
// at -6 (its origin is 20 units above its top line).
std::int32_t ClefOffset(const Clef& clef, std::int32_t staff) {
    const Clef c = Usual(clef, staff);
    const std::int32_t middle = ClefPitch(c) + 2 * (3 - LineOf(c));
    return (staff == 1 ? 6 : -6) - middle;
}

// How far a key signature moves against its usual place on the staff (treble on staff 1, bass on
// staff 2): a clef a step lower puts every accidental a step (5 units) lower.
std::int32_t KeyShift(std::int32_t clefOffset) {
    const std::int32_t steps = (((clefOffset % 7) + 7 + 3) % 7) - 3;
    return -5 * steps;
}

const char* ClefGlyph(const Clef& c, std::int32_t staff) {
    const std::string& sign = Usual(c, staff).sign;
    return sign == "G" ? "&" : sign == "F" ? "?" : "B";
}

// The text position of a clef on a staff whose top line is at y top: the glyph's origin lies 53
// units below it, on the clef's line.
std::int32_t ClefY(const Clef& c, std::int32_t staff, std::int32_t top) {
    return top + 40 - 10 * (LineOf(Usual(c, staff)) - 1) - 53;
}

std::int32_t StaffTop(const WalkState& ws, std::int32_t staff, std::int32_t T, std::int32_t S) {
    (void)ws;
    return staff == 1 ? T + 40 : T + S + 80;
}

// x of a clef change inside a system: just before the notes of its staff that start where it
// stands (their accidentals included), else before the measure's end (a change for the next
// measure written at the end of this one).
std::int32_t ClefChangeX(WalkState& ws, std::int32_t staff) {
    constexpr double kSmallClef = 24; // the small clef's width and a little air
    const MeasureTime time = ws.signs.cursor;
    bool found = false;
    double x = 0;
    for (const OnsetX& o : ws.onsets.placed) {
        if (o.time != time || (o.staff != 0 && o.staff != staff && staff != 0)) {
            continue;
        }
        const double left = o.x - (o.accidental ? 12 : 0);
        x = found ? std::min(x, left) : left;
        found = true;
    }
    if (found) {
        const std::int32_t before = nearest(ws.M + x * ws.layout.scale - kSmallClef - 3);
        // A change at the measure's start whose notes leave it no room after the barline stands
        // before the barline, where engravers put it, rather than across it.
        if (time == 0 && before < ws.M + 2) {
            return nearest(ws.M - kSmallClef - 4);
        }
        return before;
    }
    return nearest(ws.M + ws.ScaledWidth() - kSmallClef - 4);
}

// The narrower of the two numbers moves right by half a digit per digit it lacks, so "8" stands
// centred under "12". A time-signature digit is about 20 units wide.
std::int32_t CentreShift(const std::string& text, const std::string& other) {
    return other.size() > text.size() ? static_cast<std::int32_t>(other.size() - text.size()) * 10 : 0;
}

void TimeTexts(WalkState& ws, const std::string& beats, const std::string& beatType, std::int32_t x,
               std::int32_t top, std::int32_t staffDistance, const std::string& otherBeats = {},
               const std::string& otherBeatType = {}) {
    if (!beats.empty()) {
        const std::int32_t bx = x + CentreShift(beats, beatType.empty() ? otherBeatType : beatType);
        Print(ws, beats.c_str(), bx, top - 3);
        if (staffDistance > 0) {
            Print(ws, beats.c_str(), bx, top + staffDistance + 37);
        }
    }
    if (!beatType.empty()) {
        const std::int32_t tx = x + CentreShift(beatType, beats.empty() ? otherBeats : beats);
        Print(ws, beatType.c_str(), tx, top + 17);
        if (staffDistance > 0) {
            Print(ws, beatType.c_str(), tx, top + staffDistance + 57);
        }
    }
}

// The common and cut time signs a file asks for with the symbol attribute, in place of the digits;
// false when the time is written as digits.
bool TimeSymbol(WalkState& ws, pugi::xml_node time, std::int32_t x, std::int32_t top,
                std::int32_t staffDistance) {
    const std::string_view symbol = time.attribute("symbol").value();
    const char* glyph = symbol == "common" ? "c" : symbol == "cut" ? "C" : nullptr;
    if (glyph == nullptr) {
        return false;
    }
    Print(ws, glyph, x, top + 7); // on the middle line
    if (staffDistance > 0) {
        Print(ws, glyph, x, top + staffDistance + 47);
    }
    return true;
}

} // namespace

void ReadClef(WalkState& ws, pugi::xml_node clef, pugi::xml_node attributes) {
    (void)attributes;
    SignState& sg = ws.signs;
    if (pugi::xml_attribute number = clef.attribute("number")) {
        sg.clefStaff = OwnStaff(ws, nearest(ValueOf(number)));
        ws.notes.Y = sg.clefStaff == 1 ? ws.Y1 : ws.Y2;
    }
    if (!clef.child("sign")) {
        return;
    }
    const std::int32_t staff = sg.clefStaff;
    if (staff != 1 && staff != 2) {
        return; // only two staves are drawn
    }
    const Clef c = ClefOf(clef);
    const std::int32_t offset = ClefOffset(c, staff);
    std::int32_t x = ws.L + 10;
    std::int32_t v = 0;
    if (!ws.systemStart) {
        // A change inside the system: small, and before the note it comes into force at.
        RecordFontSize(ws.view, 24);
        v = 11;
        x = ClefChangeX(ws, staff);
    }
    if (staff == 1) {
        sg.clef1 = c;
        sg.clefOffset1 = offset;
    } else {
        sg.clef2 = c;
        sg.clefOffset2 = offset;
    }
    // The notes of the staff from the clef's place in the measure on take it.
    sg.clefChanges.push_back({staff, sg.cursor, offset});
    Print(ws, ClefGlyph(c, staff), x, ClefY(c, staff, StaffTop(ws, staff, ws.T, ws.S)) + v);
}

std::int32_t ClefOffsetAt(const WalkState& ws, std::int32_t staff, MeasureTime time) {
    const SignState& sg = ws.signs;
    staff = staff == 1 ? 1 : 2;
    std::int32_t offset = sg.measureStartOffset[static_cast<std::size_t>(staff)];
    for (const ClefChange& c : sg.clefChanges) {
        if (c.staff == staff && c.time <= time) {
            offset = c.offset;
        }
    }
    return offset;
}

std::int32_t DrawKeySignature(WalkState& ws, std::int32_t f, std::int32_t c, std::int32_t x, std::int32_t y1,
                              std::int32_t y2) {
    KeyDrawer d{ws, x, y1, y2};
    if (c != 0) {
        if ((f < 1 && c > 0) || (c < 0 && f >= 0)) {
            if (c < 1) {
                for (std::int32_t k = -1; k >= c; --k) {
                    d.Flat(k, "n");
                }
            } else {
                for (std::int32_t k = 1; k <= c; ++k) {
                    d.Sharp(k, "n");
                }
            }
        } else if (f > 0) {
            for (std::int32_t k = f + 1; k <= c; ++k) {
                d.Sharp(k, "n");
            }
        } else if (f < 0) {
            for (std::int32_t k = f - 1; k >= c; --k) {
                d.Flat(k, "n");
            }
        }
    }
    if (f < 1) {
        for (std::int32_t k = -1; k >= f; --k) {
            d.Flat(k, "b");
        }
    } else {
        for (std::int32_t k = 1; k <= f; ++k) {
            d.Sharp(k, "#");
        }
    }
    return d.w;
}

void ReadKey(WalkState& ws, pugi::xml_node key) {
    SignState& sg = ws.signs;
    sg.keyCancel = 0; // a key without cancel cancels nothing
    for (pugi::xml_node c : key.children()) {
        const std::string_view name = BaseName(c);
        if (name == "cancel") {
            sg.keyCancel = nearest(ValueOf(c));
            continue;
        }
        if (name != "fifths") {
            continue;
        }
        sg.keyFifths = nearest(ValueOf(c));
        const std::int32_t f = sg.keyFifths;
        if (ws.HasEarlierSystem() && sg.startHadKey) {
            // The courtesy key at the end of the previous system, with its end barline again.
            const std::int32_t tp = ws.previousT, sp = ws.previousS;
            const std::int32_t w =
                DrawKeySignature(ws, f, sg.keyCancel, ws.E - std::abs(sg.keyCancel - f) * 12 - 65,
                                 tp + sg.keyOffset1, tp + sp + sg.keyOffset2);
            const double top = (tp + 40) * 15.0, bottom = (tp + ws.N * 40 + 40 + sp) * 15.0;
            auto bar = [&](double bx) { RecordLine(ws.view, bx * 15, top, bx * 15, bottom, kBlack); };
            if (sg.previousLightLight) {
                bar(ws.E - w - 10);
                bar(ws.E - w - 13);
            } else if (sg.previousLightHeavy) {
                RecordLine(ws.view, (ws.E - w - 13) * 15.0, top, (ws.E - w - 16) * 15.0, bottom, kBlack,
                           kLineFilledBox);
                bar(ws.E - w - 19);
                const std::int32_t ys[] = {tp + 4, tp + 14, tp + sp + 44, tp + sp + 54};
                for (int i = 0; i < (sp > 0 ? 4 : 2); ++i) {
                    Print(ws, ".", ws.E - w - 28, ys[i]);
                }
            } else {
                bar(ws.E - w - 10);
            }
            sg.previousLightHeavy = false;
            sg.keyCancel = 0;
        }
        sg.startHadKey = false;
        const std::int32_t x = ws.systemStart ? ws.L - 20 : ws.M - 57;
        sg.keyWidth =
            DrawKeySignature(ws, f, sg.keyCancel, x, ws.T + sg.keyOffset1, ws.T + ws.S + sg.keyOffset2);
        if (ws.systemStart) {
            sg.headerEnd = std::max(sg.headerEnd, ws.L + 45 + sg.keyWidth);
        }
    }
}

void ReadTime(WalkState& ws, pugi::xml_node time) {
    const std::int32_t x = ws.systemStart ? ws.L + ws.signs.keyWidth + 55 : ws.M + 5;
    Engraving& e = ws.results;
    const bool symbol = TimeSymbol(ws, time, x, ws.T, ws.S);
    for (pugi::xml_node c : time.children()) {
        const std::string_view name = BaseName(c);
        if (name == "beats") {
            e.TimeBeats = c.child_value();
            if (!symbol) {
                TimeTexts(ws, e.TimeBeats, "", x, ws.T, ws.S, {}, ChildText(time, "beat-type"));
            }
        } else if (name == "beat-type") {
            e.TimeBeatType = c.child_value();
            if (!symbol) {
                TimeTexts(ws, "", e.TimeBeatType, x, ws.T, ws.S, ChildText(time, "beats"));
            }
        }
    }
    if (ws.systemStart) {
        ws.signs.headerEnd = x + 22;
    }
}

void CheckSystemStartAttributes(WalkState& ws, pugi::xml_node attributes) {
    SignState& sg = ws.signs;
    const bool later = ws.HasEarlierSystem();
    const std::int32_t tp = ws.previousT, sp = ws.previousS;
    const std::int32_t E = ws.E;
    const std::int32_t back = ws.options.backColour;
    for (pugi::xml_node c : attributes.children()) {
        const std::string_view name = BaseName(c);
        if (name == "clef") {
            // A clef without a number belongs to the staff being read (its part's only staff).
            if (c.attribute("number")) {
                sg.clefStaff = OwnStaff(ws, nearest(ValueOf(c.attribute("number"))));
            }
            const std::int32_t staff = sg.clefStaff;
            const Clef clef = ClefOf(c);
            if (staff == 1) {
                sg.clef1.sign.clear();
                sg.keyOffset1 = KeyShift(ClefOffset(clef, 1));
            } else if (staff == 2) {
                sg.clef2.sign.clear();
                sg.keyOffset2 = KeyShift(ClefOffset(clef, 2));
            }
            if (later && (staff == 1 || staff == 2)) {
                RecordFontSize(ws.view, 24);
                const std::int32_t x = sg.startHadTime ? E - 57 : sg.previousLightHeavy ? E - 37 : E - 27;
                Print(ws, ClefGlyph(clef, staff), x, ClefY(clef, staff, StaffTop(ws, staff, tp, sp)) + 11);
                RecordFontSize(ws.view, 30);
            }
        } else if (name == "time") {
            sg.startHadTime = true;
            if (later) {
                const double top = (tp + 40) * 15.0, bottom = (tp + ws.N * 40 + 40 + sp) * 15.0;
                RecordLine(ws.view, (E - 1) * 15.0, top, (E - 1) * 15.0, bottom, back);
                RecordLine(ws.view, (E - 27) * 15.0, top, (E - 27) * 15.0, bottom, kBlack);
                if (!TimeSymbol(ws, c, E - 17, tp, sp)) {
                    TimeTexts(ws, ChildText(c, "beats"), ChildText(c, "beat-type"), E - 17, tp, sp);
                }
            }
        } else if (name == "key") {
            sg.startHadKey = true;
            if (later) {
                RecordLine(ws.view, (E - 15) * 15.0, (tp + 40) * 15.0, (E + 2) * 15.0,
                           (tp + ws.N * 40 + 40 + sp) * 15.0, back, kLineFilledBox);
                for (int k = 0; k < 5; ++k) {
                    const double y = (tp + 40 + 10 * k) * 15.0;
                    RecordLine(ws.view, (E - 15) * 15.0, y, E * 15.0, y, kBlack);
                    if (sp > 0) {
                        const double y2 = (tp + 80 + sp + 10 * k) * 15.0;
                        RecordLine(ws.view, (E - 15) * 15.0, y2, E * 15.0, y2, kBlack);
                    }
                }
            }
        }
    }
}

void DrawSystemStartSigns(WalkState& ws) {
    SignState& sg = ws.signs;
    const std::int32_t x = ws.L + 10;
    // A clef carried over from an earlier system moves the key signature as much as one that
    // comes with the system's own attributes.
    if (!sg.clef1.sign.empty()) {
        Print(ws, ClefGlyph(sg.clef1, 1), x, ClefY(sg.clef1, 1, StaffTop(ws, 1, ws.T, ws.S)));
        sg.keyOffset1 = KeyShift(sg.clefOffset1);
    }
    if (!sg.clef2.sign.empty() && ws.S > 0) {
        Print(ws, ClefGlyph(sg.clef2, 2), x, ClefY(sg.clef2, 2, StaffTop(ws, 2, ws.T, ws.S)));
        sg.keyOffset2 = KeyShift(sg.clefOffset2);
    }
    if (!sg.startHadKey) {
        sg.keyWidth = DrawKeySignature(ws, sg.keyFifths, 0, ws.L - 20, ws.T + sg.keyOffset1,
                                       ws.T + ws.S + sg.keyOffset2);
    }
    sg.headerEnd = std::max(ws.L + 40, ws.L + 45 + sg.keyWidth);
}

} // namespace scorvia
