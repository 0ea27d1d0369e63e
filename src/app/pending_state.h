#pragma once
// Provisional: replaced by the engraving and MIDI state structs when they land.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
namespace scorvia {
struct MarkedNote {
    std::int32_t note = -1;
    std::uint32_t colour = 0;
};
struct RepeatRecord {
    std::int16_t FirstMeasure = 0, LastMeasure = 0, SkipFrom = 0, SkipTo = 0, Unused = 0;
    std::int32_t Duration = 0, Elapsed = 0;
};
struct PianoKeyState {
    std::uint32_t backColour = 0xFFFFFF;
    std::uint32_t foreColour = 0xFFFFFF;
    bool isBlack = false;
    bool value = false;
    bool enabled = true;
};
struct PendingState {
    std::int32_t FollowOffset = 0;
    float ScrollOffset = 0;
    std::array<MarkedNote, 11> MarkedNotes{};
    std::vector<RepeatRecord> RepeatTable = std::vector<RepeatRecord>(1);
    bool HasRepeatSigns = false;
    std::int16_t ViewTop = 0;
    std::array<PianoKeyState, 88> key{};
};
} // namespace scorvia
