/*
 * Draws, in pixels, the close-up of one ornament realization: a framed staff with clef and key,
 * then every note record in table order. For each note it prints head, dot, stem, ledger lines and
 * accidental. Two kinds of state carry from note to note. Beam levels are filled by UpdateBeams
 * from each note's begin, end and hook texts, then drawn and cleared by DrawBeams once complete.
 * Per-key tie rows keep a tie's start until a note with a stop position draws the arc through
 * DrawTie. Every position is a record offset added to an origin taken from the sign's box and the
 * scroll offset.
 */
#include "pointing/ornament_close_up.h"
#include "state/colours.h"

#include "engrave/canvas.h"
#include "model/nearest.h"

#include <algorithm>
#include <array>

namespace scorvia {

using namespace colours;

namespace {

// One beam level's segment in the record's units. Its start is set at a begin or a forward hook
// and its end at an end. complete means it is ready to be drawn once. pendingHook means a forward
// hook waits for a later beamed note to fix its end. Index 0 is unused.
struct BeamLevel {
    std::int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    bool complete = false;
    bool pendingHook = false;
};

// A tie's start x for one key, where -1 means no tie has started.
struct TieRow {
    std::int32_t startX = -1;
    std::int16_t orientation = 0; ///< 0 none, 1 over, 2 under
};

// Vertical offsets of the nth flat or sharp of the key signature, indexed from 1. The up and down
// tables give each beam level's offset for stems up and stems down.
constexpr std::array<std::int32_t, 8> kFlatDy{0, 0, -15, 5, -10, 10, -5, 15};
constexpr std::array<std::int32_t, 8> kSharpDy{0, 0, 15, -5, 10, 25, 5, 20};
constexpr std::array<std::int32_t, 5> kOffsetUp{0, -80, -72, -64, -56};
constexpr std::array<std::int32_t, 5> kOffsetDown{0, -84, -92, -100, -108};

// StaffStep counts staff positions of 5 pixels each, and the staff's lines run from y+40 to y+80.
// In treble, steps from 12 up get lines above and steps from 0 down get lines below; bass uses 0
// and -12 instead. A treble step of 14 draws lines at y+30 and y+20.
void LedgerLines(Canvas& c, std::int32_t x0, std::int32_t y, const NoteRecord& n, bool treble) {
    const std::int32_t p = n.StaffStep;
    const std::int32_t x1 = x0 + n.HeadX - 3, x2 = x0 + n.HeadX + 15;
    if (treble) {
        for (std::int32_t k = 12; k <= p; k += 2) {
            c.Line(x1, y + 30 - 5 * (k - 12), x2, y + 30 - 5 * (k - 12), kBlack, 0);
        }
        for (std::int32_t k = 0; k >= p; k -= 2) {
            c.Line(x1, y + 90 - 5 * k, x2, y + 90 - 5 * k, kBlack, 0);
        }
    } else {
        for (std::int32_t k = 0; k <= p; k += 2) {
            c.Line(x1, y + 30 - 5 * k, x2, y + 30 - 5 * k, kBlack, 0);
        }
        for (std::int32_t k = -12; k >= p; k -= 2) {
            c.Line(x1, y + 90 - 5 * (k + 12), x2, y + 90 - 5 * (k + 12), kBlack, 0);
        }
    }
}

// e is the stem end used as the beam's y. Level 1 handles only begin and end, while levels 2 to 4
// also handle hooks. A backward hook starts 9 units left of the note, with its y read off level
// 1's slope so it runs parallel. If level 1 starts at x 0, y 10 and this note is at x 30, y 40,
// the hook's start y is 21 * 30 / 30 + 10 = 31. Any other text on a level with a pending forward
// hook ends that hook halfway back to its start.
void UpdateBeams(std::array<BeamLevel, 5>& levels, const NoteRecord& n) {
    const std::int32_t e = 119 - n.StemDefaultY;
    const std::string& first = n.BeamTypes[1];
    if (first == "begin") {
        levels[1].startX = n.HeadX;
        levels[1].startY = e;
    } else if (first == "end") {
        levels[1].endX = n.HeadX;
        levels[1].endY = e;
        levels[1].complete = true;
    }
    for (int l = 2; l <= 4; ++l) {
        BeamLevel& b = levels[static_cast<std::size_t>(l)];
        const std::string& text = n.BeamTypes[static_cast<std::size_t>(l)];
        if (text == "begin") {
            b.startX = n.HeadX;
            b.startY = e;
        } else if (text == "end") {
            b.endX = n.HeadX;
            b.endY = e;
            b.complete = true;
        } else if (text == "forward hook") {
            b.startX = n.HeadX;
            b.startY = e;
            b.pendingHook = true;
        } else if (text == "backward hook") {
            const std::int32_t d = n.HeadX - levels[1].startX;
            const std::int32_t s1 = levels[1].startY;
            b.startX = n.HeadX - 9;
            // A hook at level 1's own start has no slope: it is drawn flat.
            b.startY = (e == s1 || d == 0) ? (d == 0 ? e : s1)
                                           : nearest(static_cast<double>(d - 9) * (e - s1) / d + s1);
            b.endX = n.HeadX;
            b.endY = e;
            b.complete = true;
        } else if (b.pendingHook) {
            b.endX = n.HeadX - (n.HeadX - b.startX) / 2;
            b.endY = e;
            b.complete = true;
            b.pendingHook = false;
        }
    }
}

// Each completed level is drawn as a band five lines thick and then cleared, so it is drawn once.
// Shift and offsets follow the current note's stem direction.
void DrawBeams(Canvas& c, std::array<BeamLevel, 5>& levels, const NoteRecord& n, std::int32_t x0,
               std::int32_t y) {
    for (int l = 1; l <= 4; ++l) {
        BeamLevel& b = levels[static_cast<std::size_t>(l)];
        if (!b.complete) {
            continue;
        }
        const std::int32_t shift = n.StemUp ? 0 : -11;
        const std::int32_t offset =
            n.StemUp ? kOffsetUp[static_cast<std::size_t>(l)] : kOffsetDown[static_cast<std::size_t>(l)];
        for (int i = 0; i < 5; ++i) {
            c.Line(x0 + b.startX + shift + 11, y + b.startY + offset + i, x0 + b.endX + shift + 12,
                   y + b.endY + offset + i, kBlack, 0);
        }
        b.complete = false;
    }
}

// A ready tie with no orientation takes its side from staff step and clef: treble ties go below up
// to step 6, bass ties up to step -6, and other clefs draw nothing. Otherwise the open row's
// orientation picks the side. The arc runs from 12 past the start to the stop x, and a zero or
// negative width draws nothing.
void DrawTie(Canvas& c, const InsertRecord& r, const NoteRecord& n, const TieRow& ready, const TieRow& open,
             std::int32_t x0, std::int32_t y) {
    const std::int32_t s = ready.startX;
    const std::int32_t p = n.StaffStep;
    const bool bass = r.ClefSign == "F";
    PictureId picture = PictureId::TieDown;
    std::int32_t top = 0;
    if (ready.orientation == 0 && s >= 0) {
        if (r.ClefSign == "G") {
            picture = p <= 6 ? PictureId::TieDown : PictureId::TieUp;
            top = p <= 6 ? y - 5 * p + 95 : y - 5 * p + 75;
        } else if (bass) {
            picture = p <= -6 ? PictureId::TieDown : PictureId::TieUp;
            top = p <= -6 ? y - 5 * p + 35 : y - 5 * p + 15;
        } else {
            return;
        }
    } else if (open.orientation == 1) {
        picture = PictureId::TieUp;
        top = bass ? y - 5 * p + 15 : y - 5 * p + 75;
    } else if (open.orientation == 2) {
        picture = PictureId::TieDown;
        top = bass ? y - 5 * p + 35 : y - 5 * p + 95;
    } else {
        return;
    }
    const std::int32_t width = n.TieStopX - s - 12;
    if (width > 0) {
        c.PaintPicture(picture, x0 + s + 12, top, width, 8);
    }
}

} // namespace

void DrawOrnamentCloseUp(Canvas& c, const InsertRecord& r, std::int32_t boxLeft, std::int32_t boxTop,
                         std::int32_t scrollPx) {
    // Origin and frame: the frame's top lies 90 pixels above the sign, the staff moves down inside it.
    const std::int32_t x0 = boxLeft - 150;
    // An InsertTopDistance beyond 44 moves the staff down inside the frame: 60 gives t = 16, so
    // the staff sits 16 pixels lower.
    const std::int32_t t = std::max(0, r.InsertTopDistance - 44);
    const std::int32_t y = boxTop + t - scrollPx - 90;
    const std::int32_t w = r.InsertWidth;
    c.Line(x0 - 5, y - t, x0 + w + 10, y - t + 140, kWhite, 2);
    c.Line(x0 - 5, y - t, x0 + w + 10, y - t + 140, kBlack, 1);
    for (int line = 0; line < 5; ++line) {
        c.Line(x0, y + 40 + 10 * line, x0 + w + 5, y + 40 + 10 * line, kBlack, 0);
    }
    c.SetForeColour(kBlack);
    c.SetFontName("Brevant");
    c.SetFontSize(30);
    const bool treble = r.ClefSign == "G";
    const std::int32_t clefShift = treble ? 0 : 10;
    if (treble) {
        c.Print("&", x0 + 10, y + 17);
    } else {
        c.Print("?", x0 + 10, y - 2);
    }
    // Negative fifths print that many flats and positive fifths that many sharps, at most seven.
    // Zero prints nothing because the flat loop's bound is 0. Bass moves the signs 10 pixels down.
    if (r.KeyFifths < 1) {
        for (int n = 1; n <= std::min<int>(7, -r.KeyFifths); ++n) {
            c.Print("b", x0 + 43 + 12 * (n - 1), y + clefShift + 7 + kFlatDy[static_cast<std::size_t>(n)]);
        }
    } else {
        for (int n = 1; n <= std::min<int>(7, r.KeyFifths); ++n) {
            c.Print("#", x0 + 45 + 12 * (n - 1), y + clefShift - 13 + kSharpDy[static_cast<std::size_t>(n)]);
        }
    }

    std::array<BeamLevel, 5> levels{};
    std::array<TieRow, 89> open{}, ready{};
    for (const NoteRecord& n : r.InsertNotes) {
        if (n.HeadGlyph.empty() && n.StemX < 1 && !n.IsBeamed) {
            continue; // the empty record the table starts with
        }
        c.Print(n.HeadGlyph, x0 + n.HeadX, y + n.HeadY);
        if (n.DotX >= 1) {
            c.Print(".", x0 + n.DotX, y + n.DotY);
        }
        if (!n.IsRest) {
            if (n.StemX >= 1) {
                c.Line(x0 + n.StemX, y + n.StemY1, x0 + n.StemX, y + n.StemY2, kBlack, 0);
            }
            LedgerLines(c, x0, y, n, treble);
        }
        if (n.IsBeamed) {
            UpdateBeams(levels, n);
        }
        DrawBeams(c, levels, n, x0, y);
        if (!n.AccidentalGlyph.empty()) {
            // Each accidental glyph sits its own distance left of the head: 8 for the flat and 13
            // by default.
            const std::int32_t dx = n.AccidentalGlyph == "b" ? 8 : n.AccidentalGlyph == "\xC2\xBA" ? 17 : 13;
            c.Print(n.AccidentalGlyph, x0 + n.HeadX - dx, y + n.HeadY);
        }
        // KeyIndex, clamped to 0..88, picks the tie row, so ties on different pitches of a chord
        // stay apart.
        const std::size_t k = static_cast<std::size_t>(std::clamp<std::int32_t>(n.KeyIndex, 0, 88));
        // A note that starts no tie moves its key's open row to ready for the stop drawn below,
        // and the orientation stays. A start moves an earlier open start to ready only when there
        // was one, then opens a new row with its own orientation.
        if (n.TieType != "start") {
            ready[k] = open[k];
            open[k].startX = n.TieStartX;
        } else {
            if (open[k].startX >= 0) {
                ready[k] = open[k];
            }
            open[k].startX = n.TieStartX;
            open[k].orientation = n.TieOrientation.empty() ? 0 : (n.TieOrientation == "over" ? 1 : 2);
        }
        // Only a note with a stop position draws, from the row just moved to ready.
        if (n.TieStopX >= 0) {
            DrawTie(c, r, n, ready[k], open[k], x0, y);
        }
    }
}

} // namespace scorvia
