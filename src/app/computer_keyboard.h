#pragma once

#include <cstdint>
#include <string>

namespace scorvia {

/// The computer keyboard as a piano, for playing without a MIDI keyboard: the row Z X C V B N M
/// gives the white keys of the lower octave with S D G H J as its black keys, the row Q W E R T Y
/// U I O P the white keys of the octave above with 2 3 5 6 7 9 0 as black keys. `-` and `=` move
/// both rows an octave down and up. Keys are named by their character, upper case ('Z', ',', '2').
struct ComputerKeyboard {
    static constexpr std::int32_t kDefaultBase = 48; ///< C3: the Z key
    static constexpr std::int32_t kLowestBase = 24;  ///< C1
    static constexpr std::int32_t kHighestBase = 84; ///< C6; the top row then reaches E7

    /// The MIDI note of the key at the base note (the Z key's note), or -1 for a key that plays none.
    static std::int32_t NoteOf(char key, std::int32_t base);
    /// The key that plays `note` at `base` (the lower row first where both rows reach), or 0.
    static char KeyOf(std::int32_t note, std::int32_t base);
    /// +1 for the key that moves the rows an octave up, -1 for the one that moves them down, else 0.
    static int OctaveShiftOf(char key);
    /// The base after a shift, kept inside the piano's range.
    static std::int32_t Shifted(std::int32_t base, int octaves);
};

} // namespace scorvia
