// Clefs, key signatures and time signatures: the signs in force for each staff, their drawing at
// system starts and inside systems, the courtesy signs at the end of a system, and the clef offset
// that places a note on its staff.

#include "engrave/colours.h"
#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "state/form1.h"

#include <cstdlib>

namespace scorvia {

using namespace colours;

namespace {

constexpr std::int32_t kFlatOffsets[8] = {0, 0, -15, 5, -10, 10, -5, 15}; // by -k, k = -1 .. -7
constexpr std::int32_t kSharpOffsets[8] = {0, 0, 15, -5, 10, 25, 5, 20};  // by k = 1 .. 7

void Print(WalkState& ws, const char* glyph, double x, double y) {
    RecordText(ws.view, glyph, x * 15, y * 15);
}

// Accidentals of a key signature. An index beyond the seven positions keeps the offset used last.
struct KeyDrawer {
    WalkState& ws;
    std::int32_t x, y1, y2;
    std::int32_t w = 0;
    std::int32_t lastOffset = 0;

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
        if (k >= 1 && k <= 7) {
            lastOffset = kSharpOffsets[k];
        }
        Print(ws, glyph, x + w + 65, y1 + lastOffset - 13);
        if (ws.S > 0) {
            Print(ws, glyph, x + w + 65, y2 + lastOffset + 37);
        }
        w += 12;
    }
};

bool IsG(const std::string& sign) {
    return sign == "G";
}
bool IsF(const std::string& sign) {
    return sign == "F";
}

// x of a clef change inside a system, from the note that follows the attributes.
std::int32_t ClefChangeX(WalkState& ws, pugi::xml_node attributes, bool g) {
    if (!ws.notes.drawnInMeasure) {
        return ws.M - 27;
    }
    pugi::xml_node next = NextElement(attributes);
    std::int32_t n = toInt16(nearest(ValueOf(next.attribute("default-x"))), 0);
    for (pugi::xml_node e = next; e; e = NextElement(e)) {
        if (e != next && !e.child("chord")) {
            break;
        }
        if (e.attribute("default-x") && e.child("accidental")) {
            n -= 8;
        }
    }
    if (n != 0) {
        return ws.M + n - (g ? 27 : 32);
    }
    return nearest(ws.M + ws.notes.lastX + (g ? 15 : 25));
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

} // namespace

void ReadClef(WalkState& ws, pugi::xml_node clef, pugi::xml_node attributes) {
    SignState& sg = ws.signs;
    if (pugi::xml_attribute number = clef.attribute("number")) {
        sg.clefStaff = nearest(ValueOf(number));
        ws.notes.Y = sg.clefStaff == 1 ? ws.Y1 : ws.Y2;
    }
    pugi::xml_node sign = clef.child("sign");
    if (!sign) {
        return;
    }
    const std::string q = sign.child_value();
    std::int32_t x = ws.L + 10;
    std::int32_t v = 0;
    if (!ws.systemStart) {
        RecordFontSize(ws.view, 24);
        v = 11;
        x = ClefChangeX(ws, attributes, IsG(q));
    }
    std::int32_t y = 0;
    std::int32_t offset = 0;
    if (sg.clefStaff == 1) {
        sg.clefSign1 = q;
        y = IsG(q) ? ws.T + v + 17 : ws.T + v - 3;
        offset = sg.clefOffset1 = IsG(q) ? 0 : 12;
    } else if (sg.clefStaff == 2) {
        sg.clefSign2 = q;
        y = IsF(q) ? ws.T + ws.S + v + 37 : ws.T + ws.S + v + 57;
        offset = sg.clefOffset2 = IsF(q) ? 0 : -12;
    } else {
        return; // only two staves are drawn
    }
    // The notes of the staff from the clef's place in the measure on take it.
    sg.clefChanges.push_back({sg.clefStaff, sg.cursor, offset});
    Print(ws, IsG(q) ? "&" : "?", x, y);
}

std::int32_t ClefOffsetAt(const WalkState& ws, std::int32_t staff, std::int32_t time) {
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

void ReadKey(WalkState& ws, pugi::xml_node key, pugi::xml_node measure) {
    SignState& sg = ws.signs;
    const std::int32_t number = nearest(ValueOf(measure.attribute("number")));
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
        if (number > 1 && sg.startHadKey) {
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
    }
}

void ReadTime(WalkState& ws, pugi::xml_node time) {
    const std::int32_t x = ws.systemStart ? ws.L + ws.signs.keyWidth + 55 : ws.M + 5;
    Engraving& e = ws.form.engraving;
    for (pugi::xml_node c : time.children()) {
        const std::string_view name = BaseName(c);
        if (name == "beats") {
            e.TimeBeats = c.child_value();
            TimeTexts(ws, e.TimeBeats, "", x, ws.T, ws.S, {}, ChildText(time, "beat-type"));
        } else if (name == "beat-type") {
            e.TimeBeatType = c.child_value();
            TimeTexts(ws, "", e.TimeBeatType, x, ws.T, ws.S, ChildText(time, "beats"));
        }
    }
}

void CheckSystemStartAttributes(WalkState& ws, pugi::xml_node attributes, pugi::xml_node measure) {
    SignState& sg = ws.signs;
    const bool later = nearest(ValueOf(measure.attribute("number"))) > 1;
    const std::int32_t tp = ws.previousT, sp = ws.previousS;
    const std::int32_t E = ws.E;
    const std::int32_t back = static_cast<std::int32_t>(ws.form.Picture1.backColour);
    for (pugi::xml_node c : attributes.children()) {
        const std::string_view name = BaseName(c);
        if (name == "clef" && c.attribute("number")) {
            sg.clefStaff = nearest(ValueOf(c.attribute("number")));
            const std::string q = c.child("sign").child_value();
            if (sg.clefStaff == 1) {
                sg.clefSign1.clear();
                if (IsF(q)) {
                    sg.keyOffset1 = 10;
                }
            } else if (sg.clefStaff == 2) {
                sg.clefSign2.clear();
                if (IsG(q)) {
                    sg.keyOffset2 = -10;
                }
            }
            if (later && (sg.clefStaff == 1 || sg.clefStaff == 2)) {
                RecordFontSize(ws.view, 24);
                const std::int32_t x = sg.startHadTime ? E - 57 : sg.previousLightHeavy ? E - 37 : E - 27;
                const std::int32_t v = 11;
                std::int32_t y = 0;
                if (sg.clefStaff == 1) {
                    y = IsG(q) ? tp + v + 17 : tp + v - 3;
                } else {
                    sg.clefSign2 = q;
                    y = IsF(q) ? tp + sp + v + 37 : tp + sp + v + 57;
                }
                Print(ws, IsG(q) ? "&" : "?", x, y);
                RecordFontSize(ws.view, 30);
            }
        } else if (name == "time") {
            sg.startHadTime = true;
            if (later) {
                const double top = (tp + 40) * 15.0, bottom = (tp + ws.N * 40 + 40 + sp) * 15.0;
                RecordLine(ws.view, (E - 1) * 15.0, top, (E - 1) * 15.0, bottom, back);
                RecordLine(ws.view, (E - 27) * 15.0, top, (E - 27) * 15.0, bottom, kBlack);
                TimeTexts(ws, ChildText(c, "beats"), ChildText(c, "beat-type"), E - 17, tp, sp);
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
    if (!sg.clefSign1.empty()) {
        if (IsG(sg.clefSign1)) {
            Print(ws, "&", x, ws.T + 17);
        } else {
            Print(ws, "?", x, ws.T - 3);
            // A bass clef carried over from an earlier system lowers the key signature as much as
            // one that comes with the system's own attributes.
            sg.keyOffset1 = 10;
        }
    }
    if (!sg.clefSign2.empty() && ws.S > 0) {
        if (!IsF(sg.clefSign2)) {
            Print(ws, "&", x, ws.T + ws.S + 57);
            sg.keyOffset2 = -10;
        } else {
            Print(ws, "?", x, ws.T + ws.S + 37);
        }
    }
    if (!sg.startHadKey) {
        sg.keyWidth = DrawKeySignature(ws, sg.keyFifths, 0, ws.L - 20, ws.T + sg.keyOffset1,
                                       ws.T + ws.S + sg.keyOffset2);
    }
}

} // namespace scorvia
