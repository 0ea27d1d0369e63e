#pragma once

#include <cstdint>
#include <string>

namespace scorvia {

/// The pictures of the image list that the panel and the toolbar show, by their number in the
/// list. The window picks a picture by this number, so the values are fixed.
enum class ImageId : std::int32_t {
    None = 0,
    Mode = 5,
    ModeBusy = 6,
    StatsDisabled = 7,
    Stats = 8,
    StopDisabled = 9,
    Stop = 10,
    MetronomeLeft = 11,
    MetronomeCentre = 12,
    MetronomeRight = 13,
    RepeatsPlay = 14,
    RepeatsIgnore = 15,
    RepeatsLocked = 16,
    HandsTogether = 17,
    LeftHand = 18,
    RightHand = 19,
    // The hand button while a run holds it: numbers of their own with no picture in the list.
    HandsTogetherInRun = 20,
    LeftHandInRun = 21,
    RightHandInRun = 22,
    ModeLearn = 23,
    ModePlay = 24,
    Start = 25,
    StartDisabled = 26,
    OrnamentsPlay = 27,
    OrnamentsIgnore = 28,
    Options = 29,
    OptionsDisabled = 30,
    KeysOnly = 31,
    PlayedOnly = 32,
    KeysNeither = 33,
    Piano = 34,
    PianoDisabled = 35,
    Volume0 = 36, ///< silent; Volume1..Volume3 follow, loudest last
    Volume1 = 37,
    Volume2 = 38,
    Volume3 = 39,
    RangeClear = 40,
    RangeSet = 41,
    ModeGuide = 46,
    Play = 47,
    PlayDisabled = 48,
    KeysAndPlayed = 53,
};

/// The picture's number, as the image list and the toolbar's image keys name it.
constexpr std::int32_t ImageNumber(ImageId id) {
    return static_cast<std::int32_t>(id);
}

inline std::string ImageKey(ImageId id) {
    return std::to_string(ImageNumber(id));
}

} // namespace scorvia
