#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scorvia {

/// Diatonic staff step: 0 is middle C, one per step. Letters are compared case-sensitively; any
/// other text counts as C.
std::int16_t GetStaffStep(std::string_view step, std::int32_t octave);

/// Key index (0 = A0, 39 = middle C) of a staff step plus an alteration in semitones. Steps
/// outside -22..28 give 0 + offset.
std::int16_t GetExactPitch(std::int32_t numRelPitch, std::int32_t numOffset);

/// True for even numbers: callers use it to move augmentation dots off staff lines.
bool IsOdd(std::int32_t numNumber);

/// The music-font character of a MusicXML accidental name ("sharp", "flat", "natural",
/// "double-sharp", "flat-flat"); empty for any other name.
std::string AccidentalGlyph(std::string_view accidental);

} // namespace scorvia
