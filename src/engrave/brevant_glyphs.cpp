#include "engrave/brevant_glyphs.h"

#include <array>

namespace scorvia {

namespace {

// Baselines: noteheads sit centred on their origin and the engraving puts a head's centre 52
// units below its text position; clefs, key signatures, rests and time digits use 53; the flags'
// origins are their stem ends. Each value is the gap between the text position the engraving
// records and the point SMuFL draws from.
constexpr double kHead = 52;
constexpr double kSign = 53;

const BrevantGlyph kGlyphs[] = {
    // clefs
    {U'&', 0xE050, 0, kSign, 1, 0, false, "gClef"},
    {U'?', 0xE062, 0, kSign, 1, 0, false, "fClef"},
    {U'B', 0xE05C, 0, kSign, 1, 0, false, "cClef"},
    // accidentals: the key signature puts them 53 below the text position, a note's accidental
    // 52; halfway keeps both within half a unit
    {U'#', 0xE262, 0, 52.5, 1, 0, false, "accidentalSharp"},
    {U'b', 0xE260, 0, 52.5, 1, 0, false, "accidentalFlat"},
    {U'n', 0xE261, 1, 52.5, 1, 0, false, "accidentalNatural"},
    {U'\u00DC', 0xE263, 0, 52.5, 1, 0, false, "accidentalDoubleSharp"},
    {U'\u00BA', 0xE264, 0, 52.5, 1, 0, false, "accidentalDoubleFlat"},
    // noteheads
    {U'w', 0xE0A2, 0, kHead, 1, 0, false, "noteheadWhole"},
    {U'\u00FA', 0xE0A3, 0, kHead, 1, 0, false, "noteheadHalf"},
    {U'\u00CF', 0xE0A4, 0, kHead, 1, 0, false, "noteheadBlack"},
    // flags: "j" and "J" hang from the stem end; the second flags are printed 10 units further
    // out and are drawn as the whole 16th flag, which covers the first
    {U'j', 0xE240, -0.5, 40, 1, 0, false, "flag8thUp", true},
    {U'J', 0xE241, 0, 62, 1, 0, false, "flag8thDown", true},
    {U'\u00FB', 0xE242, -0.5, 50, 1, 0, false, "flag16thUp", true},
    {U'\u00F0', 0xE243, 0, 52, 1, 0, false, "flag16thDown", true},
    // shorter values: their whole flag stacks, printed where the 16th's second flag goes
    {U'\u00FC', 0xE244, -0.5, 50, 1, 0, false, "flag32ndUp", true},
    {U'\u00F1', 0xE245, 0, 52, 1, 0, false, "flag32ndDown", true},
    {U'\u00FD', 0xE246, -0.5, 50, 1, 0, false, "flag64thUp", true},
    {U'\u00FE', 0xE247, 0, 52, 1, 0, false, "flag64thDown", true},
    {U'\u00A2', 0xE248, -0.5, 50, 1, 0, false, "flag128thUp", true},
    {U'\u00A3', 0xE249, 0, 52, 1, 0, false, "flag128thDown", true},
    // rests: the whole rest hangs from the fourth line, the others centre on the middle line
    {U'\u00B7', 0xE4E3, 0, 43, 1, 0, false, "restWhole"},
    {U'\u00EE', 0xE4E4, 0, kSign, 1, 0, false, "restHalf"},
    {U'\u00CE', 0xE4E5, 0, kSign, 1, 0, false, "restQuarter"},
    {U'\u00E4', 0xE4E6, 0, kSign, 1, 0, false, "rest8th"},
    {U'\u00C5', 0xE4E7, 0, kSign, 1, 0, false, "rest16th"},
    {U'\u00A8', 0xE4E8, 0, kSign, 1, 0, false, "rest32nd"},
    {U'\u00F4', 0xE4E9, 0, kSign, 1, 0, false, "rest64th"},
    {U'\u00E5', 0xE4EA, 0, kSign, 1, 0, false, "rest128th"},
    // dot: 2 units above a space's centre, so a dot moved 3 units up off a line lands in the
    // space above it
    {U'.', 0xE1E7, 0, 50, 1, 0, false, "augmentationDot"},
    // time signature digits
    {U'0', 0xE080, 0, kSign, 1, 0, false, "timeSig0"},
    {U'1', 0xE081, 0, kSign, 1, 0, false, "timeSig1"},
    {U'2', 0xE082, 0, kSign, 1, 0, false, "timeSig2"},
    {U'3', 0xE083, 0, kSign, 1, 0, false, "timeSig3"},
    {U'4', 0xE084, 0, kSign, 1, 0, false, "timeSig4"},
    {U'5', 0xE085, 0, kSign, 1, 0, false, "timeSig5"},
    {U'6', 0xE086, 0, kSign, 1, 0, false, "timeSig6"},
    {U'7', 0xE087, 0, kSign, 1, 0, false, "timeSig7"},
    {U'8', 0xE088, 0, kSign, 1, 0, false, "timeSig8"},
    {U'9', 0xE089, 0, kSign, 1, 0, false, "timeSig9"},
    {U'+', 0xE08C, 0, kSign, 1, 0, false, "timeSigPlus"},
    {U'c', 0xE08A, 0, kSign, 1, 0, false, "timeSigCommon"},
    {U'C', 0xE08B, 0, kSign, 1, 0, false, "timeSigCutCommon"},
    // dynamics: the baseline is the direction's default-y
    {U'p', 0xE520, 0, 58, 1, 0, false, "dynamicPiano"},
    {U'f', 0xE522, 0, 58, 1, 0, false, "dynamicForte"},
    {U'P', 0xE52C, 0, 58, 1, 0, false, "dynamicMP"},
    {U'F', 0xE52D, 0, 58, 1, 0, false, "dynamicMF"},
    {U'\u00C4', 0xE52F, 0, 58, 1, 0, false, "dynamicFF"},
    {U'\u00B9', 0xE52B, 0, 58, 1, 0, false, "dynamicPP"},
    {U'\u00EA', 0xE534, 0, 58, 1, 0, false, "dynamicFortePiano"},
    {U'Z', 0xE535, 0, 58, 1, 0, false, "dynamicForzando"},
    {U'\u00B8', 0xE52A, 0, 58, 1, 0, false, "dynamicPPP"},
    {U'\u00EC', 0xE530, 0, 58, 1, 0, false, "dynamicFFF"},
    {U'\u00A7', 0xE539, 0, 58, 1, 0, false, "dynamicSforzato"},
    {U'S', 0xE536, 0, 58, 1, 0, false, "dynamicSforzando1"},
    // articulations, fermatas and ornaments sit on their default-y
    {U'>', 0xE4A0, 0, kSign, 1, 0, false, "articAccentAbove"},
    {U'\u00AE', 0xE4A6, 3, kSign, 1, 0, false, "articStaccatissimoAbove"},
    {U'\'', 0xE4A7, 3, kSign, 1, 0, false, "articStaccatissimoBelow"},
    {U'-', 0xE4A4, 0, kSign, 1, 0, false, "articTenutoAbove"},
    {U'\u00DF', 0xE4B1, 0, kSign, 1, 0, false, "articAccentStaccatoBelow"},
    {U'\u00F9', 0xE4B0, 0, kSign, 1, 0, false, "articAccentStaccatoAbove"},
    {U'^', 0xE4AC, 1, kSign, 1, 0, false, "articMarcatoAbove"},
    {U'v', 0xE4AD, 1, kSign, 1, 0, false, "articMarcatoBelow"},
    {U'U', 0xE4C0, -6, kSign, 1, 0, false, "fermataAbove"},
    {U'u', 0xE4C1, -6, kSign, 1, 0, false, "fermataBelow"},
    {U'\u00D9', 0xE566, -4, kSign, 1, 0, false, "ornamentTrill"},
    {U'M', 0xE56D, -8, kSign, 1, 0, false, "ornamentMordent"},
    {U'm', 0xE56C, -8, kSign, 1, 0, false, "ornamentShortTrill"},
    {U'T', 0xE567, -3, kSign, 1, 0, false, "ornamentTurn"},
    // accidentals over ornaments, small
    {U'I', 0xE262, 1, 48, 0.6, 0, false, "accidentalSharp"},
    {U'i', 0xE260, 1, 48, 0.6, 0, false, "accidentalFlat"},
    {U'\u00E9', 0xE261, 1, 48, 0.6, 0, false, "accidentalNatural"},
    // one staff space of arpeggio line, the horizontal wiggle turned upright
    {U'g', 0xEAA9, 2, 41, 1, -90, false, "wiggleArpeggiatoUp"},
    // octave sign and its parentheses
    {U'\u00C3', 0xE511, 0, 50, 1, 0, false, "ottavaAlta"},
    {U'\u00C2', 0xE51C, 0, 50, 1, 0, false, "ottavaBassaVb"},
    {U'(', 0xE51A, 0, 50, 1, 0, false, "octaveParensLeft"},
    {U')', 0xE51B, 0, 50, 1, 0, false, "octaveParensRight"},
    // metronome mark: note, equals sign, number
    {U'e', 0xE1D7, 0, 50, 1, 0, false, "metNote8thUp"},
    {U'q', 0xE1D5, 0, 50, 1, 0, false, "metNoteQuarterUp"},
    {U'h', 0xE1D3, 0, 50, 1, 0, false, "metNoteHalfUp"},
    {U'\u00C8', U'=', 0, 50, 0.8, 0, true, "equals"},
};

} // namespace

const BrevantGlyph* FindBrevantGlyph(char32_t character) {
    for (const BrevantGlyph& g : kGlyphs) {
        if (g.character == character) {
            return &g;
        }
    }
    return nullptr;
}

const BrevantGlyph* BrevantGlyphTable(std::size_t* count) {
    *count = std::size(kGlyphs);
    return kGlyphs;
}

char32_t NextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = c;
    if (c >= 0xF0 && c < 0xF8) {
        extra = 3;
        cp = c & 0x07;
    } else if (c >= 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    }
    if (extra == 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return c;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

} // namespace scorvia
