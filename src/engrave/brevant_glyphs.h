#pragma once

#include <cstdint>
#include <string>

namespace scorvia {

/// How one character of the music font `Brevant` is drawn with a SMuFL glyph of Bravura, so that
/// printing the character with the top of its text cell at (x, y) puts the glyph where the
/// engraving's constants expect it. Offsets are score units at 30 points and scale with the
/// font size (24 points: 0.8); 30 points make one em 40 units, so one staff space is 10 units,
/// the SMuFL staff space.
struct BrevantGlyph {
    char32_t character = 0;    ///< the character as the engraving prints it
    char32_t smufl = 0;        ///< code point in Bravura (or in the text font when fromTextFont)
    double dx = 0;             ///< glyph origin right of the text position
    double baseline = 0;       ///< glyph origin (SMuFL baseline) below the text position
    double scale = 1;          ///< extra size factor (small accidentals above ornaments)
    double rotate = 0;         ///< degrees clockwise about the origin
    bool fromTextFont = false; ///< a sign the music font lacks, taken from the serif text font
    const char* name = "";     ///< SMuFL glyph name, for tests and diagnostics
    /// The offsets do not scale with the font size: a flag hangs from its stem's end, which lies
    /// where the file puts it at any size.
    bool fixedOffsets = false;
};

/// The glyph for a character, or null when the music font has none for it (such characters
/// advance like a space and draw nothing).
const BrevantGlyph* FindBrevantGlyph(char32_t character);

/// Every entry of the table, for tests and tools.
const BrevantGlyph* BrevantGlyphTable(std::size_t* count);

/// Decodes the next code point of UTF-8 text at position i, advancing i. Invalid bytes decode
/// as themselves (Latin-1), so texts from older files still map.
char32_t NextCodePoint(const std::string& text, std::size_t& i);

} // namespace scorvia
