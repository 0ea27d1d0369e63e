#pragma once

#include <array>
#include <cstdint>

namespace scorvia {

constexpr int kChordSlots = 11; ///< slots 0..10 of a chord
constexpr int kKeyRows = 89;    ///< keys 0..88

/// The chord tables of a practice run: what the engraving collects at the play position, what the
/// chord advance sets up and what the judges consume.
struct RunTables {
    std::int32_t CurrentPosition = 0;
    std::int32_t LastPosition = 0;
    std::int32_t LookAheadPosition = 0;
    std::int32_t SlotCount = 0;
    /// [slot][0] key index or -1, [slot][1] note index.
    std::array<std::array<std::int32_t, 2>, kChordSlots> ExpectedNotes{};
    std::array<std::array<std::int32_t, 2>, kChordSlots> NextChord{};
    std::array<std::int32_t, kChordSlots> SavedKeys{};
    std::array<std::int32_t, kChordSlots> LastChordKeys{};
    /// [key][0] reference gap, [1] last note-on time, [2] last note-off time, [3] written duration.
    std::array<std::array<std::int32_t, 4>, kKeyRows> KeyTimes{};
    std::array<std::int32_t, kKeyRows> KeyNote{};
    std::array<bool, kKeyRows> KeyDown{};
};

} // namespace scorvia
