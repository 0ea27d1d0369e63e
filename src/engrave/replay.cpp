#include "engrave/replay.h"
#include "state/colours.h"

#include "engrave/canvas.h"
#include "model/nearest.h"
#include "state/form1.h"

#include <algorithm>

namespace scorvia {

using namespace colours;

namespace {

constexpr double kTwips = 15.0;

const NoteRecord* NoteAt(const Form1& form, std::int32_t note) {
    if (note < 0 || static_cast<std::size_t>(note) >= form.score.Notes.size()) {
        return nullptr;
    }
    return &form.score.Notes[static_cast<std::size_t>(note)];
}

std::array<double, 8> PointsAt(const std::array<std::int32_t, 8>& points, std::int32_t off) {
    std::array<double, 8> p{};
    for (std::size_t i = 0; i < 8; ++i) {
        p[i] = points[i] - ((i % 2) ? off : 0);
    }
    return p;
}

PictureId PictureOf(std::int16_t kind) {
    if (kind == kCmdTieDown) {
        return PictureId::TieDown;
    }
    return kind == kCmdTieUp ? PictureId::TieUp : PictureId::Brace;
}

// Paints one command at a view offset (twOff in twips, off in score units).
struct CommandPainter {
    Form1& form;
    Canvas& canvas;
    std::int32_t twOff, off;

    void operator()(const LineCommand& c) const {
        std::int32_t colour = c.colour;
        if (c.note >= 0) {
            colour = NoteStateColour(form, c.note);
        }
        canvas.Line(c.x1 / kTwips, (c.y1 - twOff) / kTwips, c.x2 / kTwips, (c.y2 - twOff) / kTwips, colour,
                    c.mode);
    }
    void operator()(const TextCommand& c) const {
        if (c.note >= 0) {
            NoteStateColour(form, c.note);
        }
        canvas.Print(c.text, c.x / kTwips, (c.y - twOff) / kTwips);
    }
    void operator()(const PictureCommand& c) const {
        canvas.PaintPicture(PictureOf(c.kind), c.x / kTwips, (c.y - twOff) / kTwips, c.width / kTwips,
                            c.height / kTwips);
    }
    void operator()(const BezierCommand& c) const { canvas.Bezier(PointsAt(c.points, off)); }
    void operator()(const PolygonCommand& c) const { canvas.Polygon(PointsAt(c.points, off)); }
    void operator()(const ForeColourCommand& c) const { canvas.SetForeColour(c.colour); }
    void operator()(const BackColourCommand& c) const { canvas.SetBackColour(c.colour); }
    void operator()(const FontNameCommand& c) const { canvas.SetFontName(c.name); }
    void operator()(const FontSizeCommand& c) const { canvas.SetFontSize(c.points); }
    void operator()(const BoldCommand& c) const { canvas.SetBold(c.on); }
    void operator()(const ItalicCommand& c) const { canvas.SetItalic(c.on); }
    void operator()(const FillStyleCommand& c) const { canvas.SetFillStyle(c.style); }
    void operator()(const FillColourCommand& c) const { canvas.SetFillColour(c.colour); }
};

} // namespace

void SaveDefaultMapping(Form1& form) {
    // The window's own context is never changed, so its mapping is the plain pixel one.
    form.view.SavedDefaultMapping = DeviceMapping{};
    form.view.DefaultMappingSaved = true;
}

std::array<std::int32_t, 2> PictureSizePx(const Form1& form) {
    const std::int32_t tpp = form.TwipsPerPixel > 0 ? form.TwipsPerPixel : 15;
    const std::int32_t w = form.Picture1.width > 0 ? form.Picture1.width : form.Width - 140;
    const std::int32_t h = form.Picture1.height > 0 ? form.Picture1.height : form.Height - 600;
    return {std::max(1, w / tpp), std::max(1, h / tpp)};
}

void SetScoreMapping(Form1& form) {
    SaveDefaultMapping(form);
    const auto size = PictureSizePx(form);
    form.view.Mapping = ScoreMappingFor(size[0], size[1], form.view.Zoom);
    if (form.view.Picture1 != nullptr) {
        form.view.Picture1->SetMapping(form.view.Mapping);
    }
}

void RestoreDefaultMapping(Form1& form) {
    if (!form.view.DefaultMappingSaved) {
        return;
    }
    form.view.Mapping = form.view.SavedDefaultMapping;
    if (form.view.Picture1 != nullptr) {
        form.view.Picture1->SetMapping(form.view.Mapping);
    }
}

std::int32_t NoteStateColour(Form1& form, std::int32_t note) {
    Canvas* canvas = form.view.Picture1;
    std::int32_t fore = canvas != nullptr ? canvas->ForeColour() : kBlack;
    const NoteRecord* n = NoteAt(form, note);
    if (n == nullptr) {
        return fore;
    }
    const int m1 = n->MarkPass1;
    const int m2 = n->MarkPass2;
    // The pairs are distinct, so at most one rule matches; a provisional mark (3) matches none.
    if ((m1 == 2 && m2 == 0) || (m1 == 0 && m2 == 2) || (m1 == 2 && m2 == 2)) {
        fore = kRed;
    } else if ((m1 == 2 && m2 == 1) || (m1 == 1 && m2 == 2)) {
        fore = kGreen;
    } else {
        return fore;
    }
    if (canvas != nullptr) {
        canvas->SetForeColour(fore);
    }
    return fore;
}

namespace {

// The font size the list has in force at command i of band b: the last one recorded before it.
std::int16_t SizeInForce(const DisplayList& list, std::size_t b, std::size_t i) {
    for (std::size_t k = b + 1; k-- > 0;) {
        const SystemBand& band = list.Bands[k];
        std::size_t at =
            k == b ? i : std::min(static_cast<std::size_t>(std::max(band.count, 0)), band.commands.size());
        while (at-- > 0) {
            if (const auto* z = std::get_if<FontSizeCommand>(&band.commands[at])) {
                return z->points;
            }
        }
    }
    return 30;
}

// Paints the commands of band b tagged with the note in one colour, each text at the size the list
// has in force there. Returns the size of the last text painted, 0 when nothing was tagged.
std::int16_t PaintNoteCommands(const DisplayList& list, std::size_t b, std::int32_t note, std::int32_t colour,
                               Canvas& canvas, double off) {
    const SystemBand& band = list.Bands[b];
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(band.count, 0)), band.commands.size());
    std::int16_t size = -1, painted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const DrawCommand& c = band.commands[i];
        if (const auto* z = std::get_if<FontSizeCommand>(&c)) {
            size = z->points;
        } else if (const auto* t = std::get_if<TextCommand>(&c); t != nullptr && t->note == note) {
            painted = size >= 0 ? size : SizeInForce(list, b, i);
            canvas.SetFontSize(painted);
            canvas.Print(t->text, t->x / kTwips, (t->y - off) / kTwips);
        } else if (const auto* l = std::get_if<LineCommand>(&c); l != nullptr && l->note == note) {
            canvas.Line(l->x1 / kTwips, (l->y1 - off) / kTwips, l->x2 / kTwips, (l->y2 - off) / kTwips,
                        colour, l->mode);
            painted = painted != 0 ? painted : -1;
        }
    }
    return painted;
}

} // namespace

void RedrawMarkedNote(Form1& form, std::int32_t note, std::int32_t colour) {
    Canvas* canvas = form.view.Picture1;
    const NoteRecord* n = NoteAt(form, note);
    if (canvas == nullptr || n == nullptr) {
        return;
    }
    const double off =
        nearest((form.view.FollowOffset + static_cast<double>(form.view.ScrollOffset)) * kTwips);
    auto y = [off](std::int32_t twips) { return (twips - off) / kTwips; };
    canvas->SetForeColour(colour);
    // The list leaves the music font in force; set it anyway so a note never prints in a text font.
    canvas->SetFontName(kMusicFont);
    // The note's head, flags and stem are the commands tagged with it, replayed as the list drew
    // them (a grace or cue note stays small). They all stand in its system's band: the first band
    // that ends below the system's top; any band when that one holds none.
    const ScoreView& view = form.view;
    const std::size_t bands =
        std::min(static_cast<std::size_t>(std::max(view.CurrentBand, 0)) + 1, view.Bands.size());
    std::int16_t size = 0;
    for (std::size_t b = 0; b < bands && size == 0; ++b) {
        if (view.Bands[b].y > n->SystemTop) {
            size = PaintNoteCommands(view, b, note, colour, *canvas, off);
            break;
        }
    }
    for (std::size_t b = 0; b < bands && size == 0; ++b) {
        size = PaintNoteCommands(view, b, note, colour, *canvas, off);
    }
    // The dot is not tagged: it takes the head's size.
    canvas->SetFontSize(size > 0 ? size : (n->IsGrace ? 24 : 30));
    if (n->DotX > 0) {
        canvas->Print(".", n->DotX / kTwips, y(n->DotY));
    }
    canvas->SetFontSize(n->IsGrace ? 24 : 30);

    // The ornament sign of the score note this note realises (0 for a plain note).
    const std::int32_t owner = n->OrnamentOwner;
    const NoteRecord* o = NoteAt(form, owner);
    if (o == nullptr) {
        return;
    }
    if (n->IsInserted) {
        const RunTables& run = form.run;
        const std::int32_t pos = run.CurrentPosition;
        if (pos >= 0 && static_cast<std::size_t>(pos) < form.score.PositionNote.size()) {
            const std::int32_t current = form.score.PositionNote[static_cast<std::size_t>(pos)];
            const NoteRecord* c = NoteAt(form, current);
            if (owner == current || (c != nullptr && c->OrnamentOwner == owner)) {
                canvas->SetForeColour(kMagenta);
            }
        }
    }
    const char* glyph = nullptr;
    switch (o->OrnamentKind) {
    case 5:
        glyph = "\u00D9"; // trill
        break;
    case 6:
        glyph = "M"; // mordent
        break;
    case 10:
        glyph = "m"; // inverted mordent
        break;
    case 11:
        glyph = "T"; // turn
        break;
    default:
        return;
    }
    canvas->Print(glyph, o->OrnamentX / kTwips, y(o->OrnamentY));
}

void ReplayDisplayList(Form1& form, bool skipMarked, bool force) {
    ScoreView& view = form.view;
    // Nothing recorded yet (no engraving has run): there is nothing to show. A score of a single
    // system keeps everything in band 0 and is painted.
    if (view.CurrentBand == 0 && view.Bands.front().count == 0) {
        return;
    }
    const double viewOffset = view.FollowOffset + static_cast<double>(view.ScrollOffset);
    if (!force && viewOffset == view.LastDrawnOffset && view.LastDrawnOffset > 0) {
        return;
    }
    const std::int32_t twOff = nearest(viewOffset * kTwips);
    const std::int32_t off = nearest(viewOffset);
    view.LastDrawnOffset = off;

    Canvas* canvas = view.Picture1;
    if (canvas == nullptr) {
        return;
    }
    const auto size = PictureSizePx(form);
    canvas->Resize(size[0], size[1]);
    canvas->SetBackColour(static_cast<std::int32_t>(form.Picture1.backColour));
    canvas->Clear();
    SetScoreMapping(form);
    // The picture's height plus 600 pixels of margin, in score units.
    const std::int32_t visible = view.Mapping.DeviceToLogicalY(nearest(size[1] + 600.0));

    const std::int32_t last =
        std::min<std::int32_t>(view.CurrentBand, static_cast<std::int32_t>(view.Bands.size()) - 1);
    const CommandPainter painter{form, *canvas, twOff, off};
    for (std::int32_t b = 0; b <= last; ++b) {
        const SystemBand& band = view.Bands[static_cast<std::size_t>(b)];
        if (!(off - 100 < band.y && band.y < off + visible)) {
            continue;
        }
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(band.count, 0)), band.commands.size());
        for (std::size_t i = 0; i < count; ++i) {
            std::visit(painter, band.commands[i]);
        }
    }

    if (!skipMarked) {
        for (const MarkedNote& m : view.MarkedNotes) {
            if (m.note >= 0) {
                RedrawMarkedNote(form, m.note, m.colour);
            }
        }
    }
    RestoreDefaultMapping(form);
    canvas->CopyToPicture2();
}

SliderTrack DrawSliderTrack(std::int32_t w, std::int32_t h) {
    SliderTrack t;
    t.outlines[0] = {w / 2 - 5, 0, w / 2 - 5, h - 10};
    t.outlines[1] = {5, 0, w - 5, 0};
    t.outlines[2] = {5, h - 10, w - 5, h - 10};
    return t;
}

} // namespace scorvia
