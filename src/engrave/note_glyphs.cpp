// The glyphs and lines of a note or rest: rest signs and multi-measure rests, heads and flags,
// stems, augmentation dots, ledger lines and accidentals, and the picture fields that let a
// note be repainted exactly over its engraving.

#include "engrave/note_values.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/pitch.h"
#include "state/colours.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace scorvia {

using namespace colours;

namespace {

NotePicture* Record(WalkState& ws, std::int32_t index) {
    return ws.Picture(index);
}

std::int32_t FloorV(const WalkState& ws) {
    return floorInt(ws.notes.V);
}

bool IsFlagged(const std::string& type) {
    return type == "eighth" || type == "16th" || type == "32nd" || type == "64th" || type == "128th";
}

// The glyph that adds the flags beyond the first: the 16th flag pair of the music font's table,
// and for shorter values (which the music font also has) their whole flag stacks.
const char* SecondFlag(const std::string& type, bool up) {
    if (type == "16th") {
        return up ? "\u00FB" : "\u00F0";
    }
    if (type == "32nd") {
        return up ? "\u00FC" : "\u00F1";
    }
    if (type == "64th") {
        return up ? "\u00FD" : "\u00FE";
    }
    if (type == "128th") {
        return up ? "\u00A2" : "\u00A3";
    }
    return nullptr;
}

void PrintNoteGlyph(WalkState& ws, const NoteValues& v, const char* glyph, std::int32_t x, std::int32_t y) {
    RecordText(ws.view, glyph, x, y, v.index);
}

void DrawFlags(WalkState& ws, const NoteValues& v, NotePicture* r, std::int32_t upX) {
    const NoteState& n = ws.notes;
    const bool up = n.stemText == "up";
    const bool lower = n.Y == ws.Y2;
    const std::int32_t fv = FloorV(ws);
    const std::int32_t fy =
        up ? (lower ? n.Y + 59 - fv : n.Y - 1 - fv) : (lower ? n.Y + 37 - fv : n.Y - 23 - fv);
    const std::int32_t fx = up ? upX : nearest(v.ScaledX(ws) * 15);
    const char* first = up ? "j" : "J";
    PrintNoteGlyph(ws, v, first, fx, fy * 15);
    if (r != nullptr) {
        r->FlagGlyph = first;
        r->FlagX = fx;
        r->FlagY = fy * 15;
    }
    if (const char* second = SecondFlag(v.type, up)) {
        const std::int32_t sy = (up ? fy - 10 : fy + 10) * 15;
        PrintNoteGlyph(ws, v, second, fx, sy);
        if (r != nullptr) {
            r->ExtraGlyph1 = second;
            r->ExtraX1 = fx;
            r->ExtraY1 = sy;
        }
    }
}

void Head(WalkState& ws, const NoteValues& v, NotePicture* r, const char* glyph) {
    PrintNoteGlyph(ws, v, glyph, v.hx, v.hy);
    if (r != nullptr) {
        r->HeadGlyph = glyph;
    }
}

// A multi-measure rest: one H-bar in the measure that starts it, its number above the staff; the
// measures it stands for take no room of their own (their widths repeat the first one's) and are
// left empty: their rests and inner barlines are not drawn.
void MultipleRest(WalkState& ws, std::int32_t ry) {
    DisplayList& view = ws.view;
    const double span = ws.ScaledWidth();
    pugi::xml_node m = ws.measure;
    for (std::int32_t k = 1; k < ws.multipleRest; ++k) {
        do {
            m = NextElement(m);
        } while (m && BaseName(m) != "measure");
        if (!m) {
            break;
        }
        ws.multiRestAhead = k;
    }
    const double from = ws.M == ws.L ? std::max<double>(ws.signs.headerEnd, ws.M) : ws.M;
    const double left = from + 12, right = ws.M + span - 12;
    const std::int32_t y = nearest(ry / 15.0 - 20);
    const std::string count = std::to_string(ws.multipleRest);
    // Time-signature digits at the small size, about 14 units each.
    const double tx = (left + right) / 2 - 7.2 * static_cast<double>(count.size());
    RecordFontSize(view, 24);
    RecordText(view, count, tx * 15, y * 15.0);
    RecordFontSize(view, 30);
    RecordLine(view, left * 15, (y + 75) * 15.0, right * 15, (y + 71) * 15.0, kBlack, kLineFilledBox);
    RecordLine(view, left * 15, (y + 83) * 15.0, left * 15, (y + 63) * 15.0, kBlack);
    RecordLine(view, right * 15, (y + 83) * 15.0, right * 15, (y + 63) * 15.0, kBlack);
}

} // namespace

void DrawRest(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    RecordForeColour(ws.view, v.colour);
    RecordFontSize(ws.view, v.small ? 24 : 30); // a rest after a grace note keeps its own size
    std::int32_t ry = (n.Y + 7) * 15;
    if (!v.displayStep.empty()) {
        ry = (n.Y - 5 * v.P + 37) * 15;
    } else if (n.Y == ws.Y2 && ws.S > 0) {
        ry = (n.Y + 67) * 15;
    }
    if (ws.multiRestCovered) {
        return; // under the H-bar of a multi-measure rest
    }
    const pugi::xml_node rest = v.element.child("rest");
    const bool measureRest = std::string_view(rest.attribute("measure").value()) == "yes";
    if (v.type == "whole" || measureRest) {
        // A whole-measure rest stands in the middle of what its measure leaves free: after the
        // clef, key and time when the measure starts the system.
        const double from = ws.M == ws.L ? std::max<double>(ws.signs.headerEnd, ws.M) : ws.M;
        const double rx = nearest(((from + ws.M + ws.ScaledWidth()) / 2 - 6) * 15);
        if (ws.multipleRest > 0) {
            MultipleRest(ws, ry);
        } else if (ws.measureWidth * ws.layout.scale > 0) {
            RecordText(ws.view, "\u00B7", rx, ry);
        }
        return;
    }
    if (!v.hasDefaultX) {
        // No x of its own: where the measure's other notes put the same time.
        const double start = ws.M == ws.L ? std::max<double>(ws.signs.headerEnd - ws.M, 0) + 10 : 10;
        n.X = nearest(OnsetXAt(ws, v.start, n.s, start));
        v.hx = nearest(v.ScaledX(ws) * 15);
    }
    const char* glyph = nullptr;
    if (v.type == "half") {
        glyph = "\u00EE";
    } else if (v.type == "quarter") {
        glyph = "\u00CE";
    } else if (v.type == "eighth") {
        glyph = "\u00E4";
    } else if (v.type == "16th") {
        glyph = "\u00C5";
    } else if (v.type == "32nd") {
        glyph = "\u00A8";
    } else if (v.type == "64th") {
        glyph = "\u00F4";
    } else if (v.type == "128th") {
        glyph = "\u00E5";
    }
    if (glyph != nullptr) {
        RecordText(ws.view, glyph, v.hx, ry);
    }
}

void DrawHead(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    NotePicture* r = Record(ws, v.index);
    const bool stemmed = n.stemText == "up" || n.stemText == "down";
    const bool flagged = stemmed && !n.beamed && n.carriesFlag && IsFlagged(v.type);
    if (!n.chordMember || v.type == "whole") {
        if (v.type == "whole") {
            v.hy = (n.Y - 5 * v.P + 38) * 15;
            if (r != nullptr) {
                r->HeadY = v.hy;
            }
            Head(ws, v, r, "w");
            n.ledgerExtra = 4;
        } else if (v.type == "half" && stemmed) {
            Head(ws, v, r, "\u00FA");
        } else if (v.type == "quarter" && stemmed) {
            Head(ws, v, r, "\u00CF");
        } else if (flagged) {
            Head(ws, v, r, "\u00CF");
            DrawFlags(ws, v, r, nearest((v.ScaledX(ws) + 11) * 15));
        } else if (IsFlagged(v.type)) {
            // Beamed, or the chord's flag is on another note. Values shorter than a 32nd have a
            // head too, so no note of a score is invisible.
            Head(ws, v, r, "\u00CF");
        }
        return;
    }
    if (v.x > n.chordRefX) {
        v.hx = nearest((v.ScaledX(ws) - 1) * 15);
        n.accidentalExtraShift = -2;
    }
    StemShift(ws, v.x, false);
    if (r != nullptr) {
        r->HeadX = v.hx;
        r->HeadY = v.hy;
    }
    if (v.type == "half") {
        Head(ws, v, r, "\u00FA");
    } else if (flagged) {
        Head(ws, v, r, "\u00CF");
        DrawFlags(ws, v, r, (n.stemBaseX + 11) * 15);
    } else {
        Head(ws, v, r, "\u00CF");
    }
}

void DrawStem(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    if (n.chordMember) {
        return;
    }
    if (v.type != "whole") {
        const std::int32_t staff = v.Staff(ws);
        const bool up = n.stemText == "up";
        const bool down = n.stemText == "down";
        const std::int32_t fv = FloorV(ws);
        std::int32_t end = 0, stored = 0;
        bool drawn = false;
        if (staff == 1 && (up || down)) {
            end = n.Y + 39 - fv;
            stored = up ? n.Y + 38 - fv : end;
            drawn = true;
        } else if (staff == 2 && ws.S > 0 && (up || down)) {
            end = n.Y + 99 - fv;
            stored = up ? n.Y + 98 - fv : end;
            drawn = true;
        }
        if (drawn) {
            const double sx = v.ScaledX(ws) + (up ? 11 : 0);
            const std::int32_t y1 = n.Y - 5 * v.P + 90; // the head's centre
            RecordLine(ws.view, sx * 15, y1 * 15.0, sx * 15, end * 15.0, v.colour, kLinePlain, v.index);
            if (NotePicture* r = Record(ws, v.index)) {
                r->StemX = nearest(sx * 15);
                r->StemY1 = y1 * 15;
                r->StemY2 = stored * 15;
            }
        }
    }
    n.stemBaseX = nearest(v.ScaledX(ws));
}

void DrawDot(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    if (!v.dotted) {
        return;
    }
    const std::int32_t staff = v.Staff(ws);
    const std::int32_t x = nearest((v.ScaledX(ws) + 17 + n.dotShift) * 15);
    std::int32_t y = 0;
    if (v.rest) {
        if (!v.displayStep.empty()) {
            y = (n.Y - 5 * v.P + 37) * 15;
        } else if (staff == 2 && ws.S > 0) {
            y = (n.Y + 65) * 15;
        } else {
            y = (n.Y + 7) * 15;
        }
    } else {
        // A note on a line has its dot moved up into the space (IsOdd answers True for even).
        const bool onLine = IsOdd(v.P) && (staff == 1 || staff == 2);
        y = (n.Y - 5 * v.P + (onLine ? 35 : 38)) * 15;
        if (NotePicture* r = Record(ws, v.index)) {
            r->DotX = x;
            r->DotY = y;
        }
    }
    RecordText(ws.view, ".", x, y);
    n.dotShift = 0;
}

void DrawLedgerLines(WalkState& ws, NoteValues& v) {
    const NoteState& n = ws.notes;
    const double x1 = (v.ScaledX(ws) - 3) * 15;
    const double x2 = (v.ScaledX(ws) + 15 + n.ledgerExtra) * 15;
    auto line = [&](std::int32_t y) { RecordLine(ws.view, x1, y * 15.0, x2, y * 15.0, v.colour); };
    const std::int32_t P = v.P;
    if (n.Y != ws.Y2) {
        for (std::int32_t k = 0; P <= 0 && k >= P; k -= 2) {
            line(n.Y + 90 - 10 * floorInt(k / 2.0));
        }
        for (std::int32_t k = 12; P >= 12 && k <= P; k += 2) {
            line(n.Y + 30 - 10 * floorInt((k - 12) / 2.0));
        }
    } else if (ws.S > 0) {
        for (std::int32_t k = 0; P >= 0 && k <= P; k += 2) {
            line(n.Y + 90 - 10 * floorInt(k / 2.0));
        }
        for (std::int32_t k = -12; P <= -12 && k >= P; k -= 2) {
            line(n.Y + 150 - 10 * floorInt((k + 12) / 2.0));
        }
    }
}

void DrawAccidental(WalkState& ws, NoteValues& v) {
    NoteState& n = ws.notes;
    n.accidentalExtraShift = 0;
    if (v.accidental.empty()) {
        return;
    }
    // Columns leftwards from the chord's leftmost head, each an accidental's width; a small note's
    // accidental is small and close to its small head.
    const double k = v.small ? 0.8 : 1;
    const double gap = (v.accidental == "\u00BA" ? 17 : 13) * k;
    const double column = 11 * k;
    const double left = ws.chordPlan.left * ws.layout.scale + ws.M + (v.small ? 2 : 0);
    const std::int32_t x = nearest((left - gap - column * AccidentalColumn(ws, v.element)) * 15);
    const std::int32_t y = (n.Y + v.G - 5 * v.P + 38) * 15;
    RecordFontSize(ws.view, v.small ? 24 : 30); // the note's signs may have changed the size
    RecordText(ws.view, v.accidental, x, y);
}

} // namespace scorvia
