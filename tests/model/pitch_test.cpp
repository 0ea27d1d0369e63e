/*
 * Pins the pitch and rounding helpers to fixed cases: staff steps counted from C4 as 0 with seven
 * per octave, exact pitch indices with staff step 0 at 39, IsOdd on signed values, and nearest
 * rounding halves to even and saturating at the 32-bit maximum.
 */
#include "model/nearest.h"
#include "model/pitch.h"

#include <gtest/gtest.h>

namespace scorvia {
namespace {

// Worked cases: A0 is (0 − 4) × 7 + 5 = −23 and B3 is −7 + 6 = −1. A lower-case letter reads like
// upper case, and the unknown "X" counts as C.
TEST(Pitch, StaffStepOfLetterAndOctave) {
    struct Case {
        const char* step;
        int octave;
        int want;
    } cases[] = {{"C", 4, 0}, {"A", 0, -23}, {"C", 8, 28}, {"B", 3, -1},
                 {"c", 4, 0}, {"D", 4, 1},   {"X", 5, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetStaffStep(c.step, c.octave), c.want) << c.step << c.octave;
    }
}

TEST(Pitch, ExactPitchOfStepAndAlter) {
    struct Case {
        int step, alter, want;
    } cases[] = {{0, 0, 39},  {0, 1, 40},  {6, -1, 49}, {-22, 0, 2}, {28, 0, 87}, {29, 0, 0},
                 {-1, 0, 38}, {-23, 0, 0}, {-30, 2, 2}, {-8, 0, 26}, {7, 0, 51}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetExactPitch(c.step, c.alter), c.want) << c.step << "," << c.alter;
    }
}

TEST(Pitch, IsOddAnswersTrueForEvenNumbers) {
    EXPECT_TRUE(IsOdd(0));
    EXPECT_TRUE(IsOdd(-2));
    EXPECT_TRUE(IsOdd(4));
    EXPECT_FALSE(IsOdd(1));
    EXPECT_FALSE(IsOdd(-1));
    EXPECT_FALSE(IsOdd(-3));
}

TEST(Nearest, HalvesGoToEven) {
    EXPECT_EQ(nearest(0.5), 0);
    EXPECT_EQ(nearest(1.5), 2);
    EXPECT_EQ(nearest(2.5), 2);
    EXPECT_EQ(nearest(-0.5), 0);
    EXPECT_EQ(nearest(-1.5), -2);
    // 1e300 saturates to the largest 32-bit integer.
    EXPECT_EQ(nearest(9.6), 10);
    EXPECT_EQ(nearest(1e300), 2147483647);
}

} // namespace
} // namespace scorvia
