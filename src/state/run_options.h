#pragma once

#include <cstdint>

namespace scorvia {

/// Practice modes and hand choices as the toolbar stores them.
enum : std::int16_t {
    kModeLearn = 23,
    kModePlay = 24,
    kModeGuide = 46,
    kHandsTogether = 17,
    kLeftHand = 18,
    kRightHand = 19,
    kKeysAndPlayed = 53,
    kKeysOnly = 31,
    kPlayedOnly = 32,
    kKeysNeither = 33,
};

/// The options a run and playback follow, as the toolbar sets them.
struct RunOptions {
    std::int16_t Mode = kModeLearn;
    bool GuideMode = false;
    std::int16_t HandMode = kHandsTogether;
    bool PlayOrnaments = false;
    bool PlayRepeats = false;
    bool ShowKeys = true;   ///< the keys of the expected chord are highlighted
    bool ShowPlayed = true; ///< the keys played show their captions
};

} // namespace scorvia
