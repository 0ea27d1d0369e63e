// The computer keyboard as a piano: which key plays which note, and the octave keys.

#include "app/computer_keyboard.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

TEST(ComputerKeyboard, TwoRowsOfWhiteAndBlackKeysOverTwoOctaves) {
    const int base = ComputerKeyboard::kDefaultBase; // C3 = 48
    struct Case {
        char key;
        int note;
    } cases[] = {{'Z', 48}, {'S', 49}, {'X', 50}, {'M', 59}, {',', 60}, {'Q', 60}, {'2', 61},
                 {'U', 71}, {'I', 72}, {'0', 75}, {'P', 76}, {'A', -1}, {'1', -1}, {'K', -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ComputerKeyboard::NoteOf(c.key, base), c.note) << c.key;
    }
    // Each note of the two octaves has a key; where both rows reach, the lower row's is named.
    for (int note = 48; note <= 76; ++note) {
        const char key = ComputerKeyboard::KeyOf(note, base);
        ASSERT_NE(key, 0) << note;
        EXPECT_EQ(ComputerKeyboard::NoteOf(key, base), note);
    }
    EXPECT_EQ(ComputerKeyboard::KeyOf(60, base), ',');
    EXPECT_EQ(ComputerKeyboard::KeyOf(77, base), 0);
}

TEST(ComputerKeyboard, OctaveKeysStayOnThePiano) {
    EXPECT_EQ(ComputerKeyboard::OctaveShiftOf('='), 1);
    EXPECT_EQ(ComputerKeyboard::OctaveShiftOf('-'), -1);
    EXPECT_EQ(ComputerKeyboard::OctaveShiftOf('Z'), 0);
    EXPECT_EQ(ComputerKeyboard::Shifted(48, 1), 60);
    EXPECT_EQ(ComputerKeyboard::Shifted(24, -1), 24);
    EXPECT_EQ(ComputerKeyboard::Shifted(84, 1), 84);
    // The top row at the highest octave ends on the piano's last C.
    EXPECT_EQ(ComputerKeyboard::NoteOf('I', 84), 108);
    EXPECT_EQ(ComputerKeyboard::NoteOf('P', 84), -1);
}

} // namespace
} // namespace scorvia
