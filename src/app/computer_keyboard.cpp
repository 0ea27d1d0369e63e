#include "app/computer_keyboard.h"

#include <algorithm>
#include <array>
#include <utility>

namespace scorvia {

namespace {

// Semitones above the base note, lower row first: where the rows overlap (the upper octave's C
// to E) the lower row's key is the one named on the piano.
constexpr std::array<std::pair<char, std::int32_t>, 34> kKeys{{
    {'Z', 0},  {'S', 1},  {'X', 2},  {'D', 3},  {'C', 4},  {'V', 5},  {'G', 6},  {'B', 7},  {'H', 8},
    {'N', 9},  {'J', 10}, {'M', 11}, {',', 12}, {'L', 13}, {'.', 14}, {';', 15}, {'/', 16}, {'Q', 12},
    {'2', 13}, {'W', 14}, {'3', 15}, {'E', 16}, {'R', 17}, {'5', 18}, {'T', 19}, {'6', 20}, {'Y', 21},
    {'7', 22}, {'U', 23}, {'I', 24}, {'9', 25}, {'O', 26}, {'0', 27}, {'P', 28},
}};

} // namespace

std::int32_t ComputerKeyboard::NoteOf(char key, std::int32_t base) {
    for (const auto& [k, semitones] : kKeys) {
        if (k == key) {
            const std::int32_t note = base + semitones;
            return note >= 21 && note <= 108 ? note : -1;
        }
    }
    return -1;
}

char ComputerKeyboard::KeyOf(std::int32_t note, std::int32_t base) {
    for (const auto& [k, semitones] : kKeys) {
        if (base + semitones == note) {
            return k;
        }
    }
    return 0;
}

int ComputerKeyboard::OctaveShiftOf(char key) {
    if (key == '=' || key == '+') {
        return 1;
    }
    return key == '-' ? -1 : 0;
}

std::int32_t ComputerKeyboard::Shifted(std::int32_t base, int octaves) {
    return std::clamp(base + 12 * octaves, kLowestBase, kHighestBase);
}

} // namespace scorvia
