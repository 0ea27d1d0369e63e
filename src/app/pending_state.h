#pragma once
// Provisional: replaced by the MIDI state structs when they land.
#include <array>
#include <cstdint>
namespace scorvia {
struct PianoKeyState {
    std::uint32_t backColour = 0xFFFFFF;
    std::uint32_t foreColour = 0xFFFFFF;
    bool isBlack = false;
    bool value = false;
    bool enabled = true;
};
struct PendingState {
    std::array<PianoKeyState, 88> key{};
};
} // namespace scorvia
