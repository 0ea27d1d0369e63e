/*
 * Copies what an engraving pass found about each note into the note table, pairing pictures and
 * records by index. The ornament owner is taken from any picture that names one; every other field
 * comes only from pictures the walk drew.
 */
#include "state/engraving.h"

namespace scorvia {

void ApplyNotePictures(NoteTable& notes, const std::vector<NotePicture>& pictures) {
    // Only the shorter length is paired, so extra records or extra pictures stay as they are.
    const std::size_t n = std::min(notes.size(), pictures.size());
    for (std::size_t i = 0; i < n; ++i) {
        const NotePicture& p = pictures[i];
        NoteRecord& r = notes[i];
        // This runs before the drawn check, so an undrawn ornament note still gets its owner. An
        // owner of -1 never clears one already set.
        if (p.OrnamentOwner >= 0) {
            r.OrnamentOwner = p.OrnamentOwner;
        }
        if (!p.drawn) {
            continue; // an undrawn note keeps what the reader gave it
        }
        // WrittenKey is not copied here.
        r.HeadX = p.HeadX;
        r.HeadY = p.HeadY;
        r.HeadGlyph = p.HeadGlyph;
        r.TypeName = p.TypeName;
        r.SystemTop = p.SystemTop;
        r.IsGrace = p.IsGrace;
        r.Dynamics = p.Dynamics;
        r.HitLeft = p.HitLeft;
        r.HitRight = p.HitRight;
        r.HitTop = p.HitTop;
        r.HitBottom = p.HitBottom;
        r.Step = p.Step;
        r.Alter = p.Alter;
        r.FlagGlyph = p.FlagGlyph;
        r.FlagX = p.FlagX;
        r.FlagY = p.FlagY;
        r.ExtraGlyph1 = p.ExtraGlyph1;
        r.ExtraX1 = p.ExtraX1;
        r.ExtraY1 = p.ExtraY1;
        r.StemX = p.StemX;
        r.StemY1 = p.StemY1;
        r.StemY2 = p.StemY2;
        r.DotX = p.DotX;
        r.DotY = p.DotY;
        r.SignKind = p.SignKind;
        r.OrnamentKind = p.OrnamentKind;
        r.OrnamentX = p.OrnamentX;
        r.OrnamentY = p.OrnamentY;
    }
}

} // namespace scorvia
