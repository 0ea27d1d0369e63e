/*
 * Converts MusicXML pitch spelling into diatonic staff steps and piano key indexes, and accidental
 * names into music-font characters. A key index comes from GetExactPitch(GetStaffStep(step,
 * octave), alter). Both numeric functions return 0 when the result does not fit in 16 bits.
 */
#include "model/pitch.h"

#include "model/nearest.h"

namespace scorvia {

std::int16_t GetStaffStep(std::string_view step, std::int32_t octave) {
    int letter = 0;
    if (step == "D") {
        letter = 1;
    } else if (step == "E") {
        letter = 2;
    } else if (step == "F") {
        letter = 3;
    } else if (step == "G") {
        letter = 4;
    } else if (step == "A") {
        letter = 5;
    } else if (step == "B") {
        letter = 6;
    }
    // Seven steps per octave, shifted so that C4 is 0. For example, E4 gives 4*7+2-28 = 2, and B0
    // gives 0*7+6-28 = -22.
    std::int64_t r = std::int64_t{octave} * 7 + letter - 28;
    if (r < -32768 || r > 32767) {
        return 0; // the 16-bit result cannot hold it: the statement fails
    }
    return static_cast<std::int16_t>(r);
}

std::int16_t GetExactPitch(std::int32_t numRelPitch, std::int32_t numOffset) {
    static constexpr int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
    std::int32_t natural = 0;
    if (numRelPitch >= -22 && numRelPitch <= 28) {
        // Floor division, so negative steps land in the octave below. For example, -1 gives octave
        // -1 and mod 6, so the result is 39-12+11 = 38, the B below middle C.
        std::int32_t octave = numRelPitch >= 0 ? numRelPitch / 7 : -((-numRelPitch + 6) / 7);
        std::int32_t mod = numRelPitch - octave * 7;
        natural = 39 + 12 * octave + kSemitones[mod];
    }
    // The sum is widened to 64 bits, so a large offset cannot overflow before the 16-bit range
    // check.
    std::int64_t v = std::int64_t{natural} + numOffset;
    return (v < -32768 || v > 32767) ? 0 : static_cast<std::int16_t>(v);
}

bool IsOdd(std::int32_t numNumber) {
    return numNumber % 2 == 0;
}

std::string AccidentalGlyph(std::string_view accidental) {
    if (accidental == "sharp") {
        return "#";
    }
    if (accidental == "flat") {
        return "b";
    }
    if (accidental == "natural") {
        return "n";
    }
    if (accidental == "double-sharp") {
        return "\u00DC";
    }
    if (accidental == "flat-flat") {
        return "\u00BA";
    }
    return {};
}

} // namespace scorvia
