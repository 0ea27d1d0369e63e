// Articulations, fermatas, ornaments, fingering and arpeggios of a note. The note step hands each
// `notations` child here while it reads the note and asks for the drawing after the augmentation
// dot, when the note's staff position is known. The sign's code goes into the note's SignKind,
// which playback and the timing analysis read, and an ornament's place into OrnamentX, OrnamentY
// and OrnamentKind, which the repaint of a marked note reads.

#include "engrave/brevant_glyphs.h"
#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"

#include <algorithm>
#include <string_view>

namespace scorvia {

namespace {

void ReadOffsets(const WalkState& ws, NoteSigns& signs, pugi::xml_node sign) {
    const double scale = ws.layout.scale;
    if (pugi::xml_attribute x = sign.attribute("default-x")) {
        signs.dx = nearest(ValueOf(x) * scale);
    }
    if (pugi::xml_attribute y = sign.attribute("default-y")) {
        signs.dy = nearest(ValueOf(y) * scale);
        signs.hasY = true;
    }
}

void ReadArticulation(const WalkState& ws, NoteSigns& signs, pugi::xml_node a) {
    const std::string_view name = BaseName(a);
    if (name != "staccato" && name != "staccatissimo" && name != "strong-accent" && name != "accent" &&
        name != "tenuto") {
        return;
    }
    const std::string_view placement = a.attribute("placement").value();
    signs.placement = placement != "below";
    signs.placementGiven = !placement.empty();
    ReadOffsets(ws, signs, a);
    // Accent and staccato on one note make one sign; it stands a little apart from a lone accent.
    const auto combine = [&](std::int32_t aboveShift) {
        if (signs.placement) {
            signs.dy += aboveShift;
            signs.code = 14;
        } else {
            signs.dy -= 54;
            signs.code = 13;
        }
        signs.dx -= 4;
    };
    if (name == "staccato") {
        if (signs.code == 2) {
            combine(15);
        } else {
            signs.code = 1;
        }
    } else if (name == "staccatissimo") {
        signs.code = 3;
        signs.dy += 15;
    } else if (name == "strong-accent") {
        signs.code = 15;
        signs.up = std::string_view(a.attribute("type").value()) == "up";
    } else if (name == "accent") {
        if (signs.code == 1) {
            combine(8);
        } else {
            signs.code = 2;
        }
    } else if (name == "tenuto") {
        signs.code = 12;
    }
}

void ReadOrnament(const WalkState& ws, NoteSigns& signs, pugi::xml_node o) {
    const std::string_view name = BaseName(o);
    std::int32_t code = 0;
    if (name == "trill-mark") {
        code = 5;
    } else if (name == "mordent") {
        code = 6;
    } else if (name == "turn" || name == "delayed-turn") {
        code = 11;
    } else if (name == "inverted-mordent") {
        code = 10;
    } else if (name == "accidental-mark") {
        const std::string_view text = o.child_value();
        signs.mark = text == "sharp" ? 7 : text == "flat" ? 8 : text == "natural" ? 9 : signs.mark;
        signs.markBelow = std::string_view(o.attribute("placement").value()) == "below";
        return;
    } else {
        return;
    }
    const std::string_view placement = o.attribute("placement").value();
    // An ornament stands above its note unless it says otherwise.
    signs.placement = placement != "below";
    signs.placementGiven = !placement.empty();
    ReadOffsets(ws, signs, o);
    signs.code = code;
}

void ReadTechnical(const WalkState& ws, NoteSigns& signs, pugi::xml_node technical) {
    for (pugi::xml_node c : technical.children()) {
        const std::string_view name = BaseName(c);
        if (name != "fingering" && name != "stopped") {
            continue;
        }
        FingerMark mark;
        mark.text = name == "stopped" ? "-" : c.child_value();
        mark.below = std::string_view(c.attribute("placement").value()) == "below";
        if (pugi::xml_attribute x = c.attribute("default-x")) {
            mark.fx = nearest(ValueOf(x) * ws.layout.scale);
        }
        if (pugi::xml_attribute y = c.attribute("default-y")) {
            mark.fy = nearest(ValueOf(y) * ws.layout.scale);
            mark.hasY = true;
        }
        if (!mark.text.empty()) {
            signs.fingers.push_back(std::move(mark));
        }
    }
}

/// The glyph of a sign code and whether its ink lies above its baseline.
struct SignGlyph {
    const char* text = "";
    bool inkAbove = true;
    double height = 8; ///< score units of ink
};

SignGlyph GlyphFor(const NoteSigns& signs) {
    switch (signs.code) {
    case 1:
        return {".", true, 4};
    case 2:
        return {">", true, 9};
    case 3:
        return signs.placement ? SignGlyph{"\u00AE", true, 8} : SignGlyph{"'", false, 8};
    case 4:
        return signs.placement ? SignGlyph{"U", true, 12} : SignGlyph{"u", false, 12};
    case 5:
        return {"\u00D9", true, 13};
    case 6:
        return {"M", true, 9};
    case 10:
        return {"m", true, 9};
    case 11:
        return {"T", true, 7};
    case 12:
        return {"-", true, 2};
    case 13:
        return {"\u00DF", false, 14};
    case 14:
        return {"\u00F9", true, 14};
    case 15:
        return signs.up ? SignGlyph{"^", true, 10} : SignGlyph{"v", false, 10};
    default:
        return {};
    }
}

double GlyphBaseline(const char* text) {
    std::size_t i = 0;
    const std::string s(text);
    const BrevantGlyph* g = s.empty() ? nullptr : FindBrevantGlyph(NextCodePoint(s, i));
    return g != nullptr ? g->baseline : 53;
}

/// Where a note stands, for signs that give no height of their own.
struct NoteGeometry {
    std::int32_t staff = 1;
    double x = 0;       ///< head x, score units
    double centre = 0;  ///< head centre y
    double stemEnd = 0; ///< y of the stem's end
    bool stemUp = false;
    double staffTop = 0, staffBottom = 0;
};

NoteGeometry Geometry(const WalkState& ws, std::int32_t staffPosition) {
    const NoteState& n = ws.notes;
    NoteGeometry g;
    g.staff = n.s != 0 ? n.s : (n.Y == ws.Y2 && ws.S > 0 ? 2 : 1);
    g.x = n.X * ws.layout.scale + ws.M;
    g.centre = n.Y - 5.0 * staffPosition + 90;
    g.stemUp = n.stemText == "up";
    const double top = g.staff == 2 && ws.S > 0 ? 99 : 39;
    g.stemEnd = n.Y + top - n.V;
    if (n.stemText != "up" && n.stemText != "down") {
        g.stemEnd = g.centre;
    }
    g.staffTop = g.staff == 2 && ws.S > 0 ? ws.T + ws.S + 80 : ws.T + 40;
    g.staffBottom = g.staffTop + 40;
    return g;
}

// The baseline of a sign placed by the note: on the head's side away from the stem for
// articulations, above the note (and the staff) for fermatas and ornaments.
double FallbackBaseline(const NoteSigns& signs, const SignGlyph& glyph, const NoteGeometry& g) {
    const bool ornament =
        signs.code == 4 || signs.code == 5 || signs.code == 6 || signs.code == 10 || signs.code == 11;
    bool above = signs.placement;
    if (!signs.placementGiven && !ornament) {
        above = !g.stemUp;
    }
    if (signs.code == 13 || (signs.code == 3 && !signs.placement) || (signs.code == 4 && !signs.placement) ||
        (signs.code == 15 && !signs.up)) {
        above = false;
    }
    double baseline = 0;
    if (above) {
        double bottom = g.stemUp && ornament ? std::min(g.centre, g.stemEnd) - 5 : g.centre - 9;
        if (ornament) {
            bottom = std::min(bottom, g.staffTop - 5);
        }
        baseline = glyph.inkAbove ? bottom : bottom - glyph.height;
        if (signs.code == 1) {
            baseline = bottom - 2; // the dot is centred on its baseline
        }
    } else {
        double top = !g.stemUp && ornament ? std::max(g.centre, g.stemEnd) + 5 : g.centre + 9;
        if (ornament) {
            top = std::max(top, g.staffBottom + 5);
        }
        baseline = glyph.inkAbove ? top + glyph.height : top;
        if (signs.code == 1) {
            baseline = top + 2;
        }
    }
    return baseline;
}

/// The ink of the sign drawn on the note, to keep fingering clear of it.
struct SignInk {
    bool drawn = false;
    bool below = false;
    double top = 0, bottom = 0;
};

void DrawFingers(WalkState& ws, const NoteSigns& signs, const NoteGeometry& g, const SignInk& ink) {
    if (signs.fingers.empty()) {
        return;
    }
    DisplayList& view = ws.view;
    RecordFontSize(view, 10);
    RecordFontName(view, "Arial");
    for (const FingerMark& f : signs.fingers) {
        double y = 0;
        if (f.hasY) {
            y = g.staff == 2 && ws.S > 0 ? ws.T + ws.S - f.fy + 64 : ws.T - f.fy + 24;
        } else if (f.below) {
            y = std::max(g.centre + 6, g.stemUp ? g.centre + 6 : g.stemEnd + 2);
            if (ink.drawn && ink.below) {
                y = std::max(y, ink.bottom + 1);
            }
        } else {
            y = std::min(g.centre - 20, g.stemUp ? g.stemEnd - 16 : g.centre - 20);
            if (ink.drawn && !ink.below) {
                y = std::min(y, ink.top - 14);
            }
        }
        RecordText(view, f.text, nearest((g.x + f.fx) * 15), nearest(y * 15));
        const double left = g.x + f.fx;
        TakeBox(ws, {left, y + 2, left + 7.0 * static_cast<double>(f.text.size()), y + 12});
    }
    RecordFontSize(view, 30);
    RecordFontName(view, kMusicFont);
}

void DrawArpeggio(WalkState& ws, const NoteSigns& signs, std::int32_t staffPosition, std::int32_t note,
                  const NoteGeometry& g) {
    DirectionState& d = ws.directions;
    const auto at = [&](std::int32_t i) { return ws.Note(i); };
    const NoteRecord* self = at(note);
    if (self == nullptr) {
        return;
    }
    if (signs.arpeggio && (!self->IsChordMember || !d.arpeggioOpen)) {
        d.arpeggioOpen = true;
        d.arpeggioP0 = staffPosition;
        d.arpeggioX0 = nearest(g.x - ws.M);
        // Without a place of its own the line stands left of the heads.
        d.arpeggioA = signs.arpeggioHasX ? nearest(signs.arpeggioX * ws.layout.scale) : -14;
    }
    const NoteRecord* next = at(note + 1);
    if (!d.arpeggioOpen || (next != nullptr && next->IsChordMember)) {
        return;
    }
    d.arpeggioOpen = false;
    const std::int32_t high = std::max(d.arpeggioP0, staffPosition);
    const std::int32_t low = std::min(d.arpeggioP0, staffPosition);
    // One segment a staff space long, each standing on its origin 41 units below its text
    // position; together they run from half a space above the top head's centre to half a space
    // below the bottom one's.
    const std::int32_t topCentre = ws.notes.Y - 5 * high + 90;
    const std::int32_t segments = (high - low) / 2 + 1;
    const double x = nearest((d.arpeggioA + d.arpeggioX0 + ws.M) * 15.0);
    for (std::int32_t k = 0; k < segments; ++k) {
        RecordText(ws.view, "g", x, (topCentre + 5 + 10 * k - 41) * 15.0);
    }
}

} // namespace

void ReadNoteSign(WalkState& ws, NoteSigns& signs, pugi::xml_node child, pugi::xml_node) {
    const std::string_view name = BaseName(child);
    if (name == "technical") {
        ReadTechnical(ws, signs, child);
    } else if (name == "articulations") {
        signs.dy = 0;
        signs.hasY = false;
        for (pugi::xml_node a : child.children()) {
            ReadArticulation(ws, signs, a);
        }
    } else if (name == "fermata") {
        // A fermata without a type is upright.
        signs.placement = std::string_view(child.attribute("type").value()) != "inverted";
        signs.placementGiven = true;
        ReadOffsets(ws, signs, child);
        signs.code = 4;
    } else if (name == "arpeggiate") {
        signs.arpeggio = true;
        if (pugi::xml_attribute x = child.attribute("default-x")) {
            signs.arpeggioX = nearest(ValueOf(x));
            signs.arpeggioHasX = true;
        }
    } else if (name == "ornaments") {
        for (pugi::xml_node o : child.children()) {
            ReadOrnament(ws, signs, o);
        }
    }
}

void DrawNoteSigns(WalkState& ws, NoteSigns& signs, std::int32_t staffPosition, std::int32_t note,
                   bool isRest) {
    const NoteGeometry g = Geometry(ws, staffPosition);
    NotePicture* record = !isRest ? ws.Picture(note) : nullptr;
    if (!isRest) {
        // What a wedge or an octave bracket that stops here ends at.
        DirectionState& d = ws.directions;
        const std::size_t s = static_cast<std::size_t>(std::clamp(ws.notes.s, 0, 3));
        d.lastNoteX[s] = nearest(g.x);
        d.lastNoteSystem[s] = ws.T;
        d.lastAnyNoteX = nearest(g.x);
        d.lastAnyNoteSystem = ws.T;
    }
    // 1. the sign
    double signBaseline = g.centre - 20;
    double signTop = signBaseline;
    SignInk ink;
    if (signs.code > 0) {
        const SignGlyph glyph = GlyphFor(signs);
        const double x = nearest((g.x + signs.dx) * 15);
        double y = 0;
        if (signs.hasY) {
            y = g.staff == 2 && ws.S > 0 ? (ws.T + ws.S - signs.dy + 28) * 15.0
                                         : (ws.T - signs.dy - 13) * 15.0;
            if (signs.code == 14) {
                y = std::min(y, (ws.notes.Y - 5.0 * staffPosition + 27) * 15);
            }
            signBaseline = y / 15 + GlyphBaseline(glyph.text);
        } else {
            signBaseline = FallbackBaseline(signs, glyph, g);
            if (signs.mark > 0 && signs.markBelow) {
                signBaseline -= 14; // room for the small accidental under the ornament
            }
            y = nearest((signBaseline - GlyphBaseline(glyph.text)) * 15);
        }
        signTop = glyph.inkAbove ? signBaseline - glyph.height : signBaseline;
        ink.drawn = *glyph.text != 0;
        ink.top = signTop;
        ink.bottom = signTop + glyph.height;
        ink.below = ink.top > g.centre;
        if (record != nullptr &&
            (signs.code == 5 || signs.code == 6 || signs.code == 10 || signs.code == 11)) {
            record->OrnamentX = nearest(x);
            record->OrnamentY = nearest(y);
            record->OrnamentKind = static_cast<std::int16_t>(signs.code);
        }
        if (*glyph.text != 0) {
            RecordText(ws.view, glyph.text, x, y);
            TakeBox(ws, {x / 15 - 2, ink.top, x / 15 + 14, ink.bottom});
        }
    }
    // 2. the accidental of an ornament, small, above it (or below when it says so)
    if (signs.mark > 0) {
        const char* glyph = signs.mark == 7 ? "I" : signs.mark == 8 ? "i" : "\u00E9";
        const double centre = signs.markBelow ? signBaseline + 8 : signTop - 9;
        RecordText(ws.view, glyph, nearest((g.x + 7) * 15), nearest((centre - 48) * 15));
    }
    DrawFingers(ws, signs, g, ink);
    if (!isRest) {
        DrawArpeggio(ws, signs, staffPosition, note, g);
    }
    // 3. the code for playback and the timing analysis
    if (record != nullptr) {
        record->SignKind = static_cast<std::int16_t>(signs.code);
    }
}

} // namespace scorvia
