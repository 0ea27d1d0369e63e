#pragma once

#include "state/image_id.h"

#include <cstdint>

namespace scorvia {

/// The practice modes of the toolbar's mode button.
enum class Mode : std::int16_t { Learn, Play, Guide };

/// The hand choice of the toolbar's hand button.
enum class Hand : std::int16_t { Both, Left, Right };

/// What the piano shows during a run: the expected keys, the keys played, both or neither.
enum class KeyDisplay : std::int16_t { KeysAndPlayed, KeysOnly, PlayedOnly, Neither };

/// The options a run and playback follow, as the toolbar sets them.
struct RunOptions {
    scorvia::Mode Mode = scorvia::Mode::Learn;
    bool GuideMode = false;
    Hand HandMode = Hand::Both;
    /// The hand choice holds only while a run is on (from its start until the button is given
    /// back): outside a run every note is expected whatever the button shows.
    bool HandsInForce = false;
    bool PlayOrnaments = false;
    bool PlayRepeats = false;
    bool ShowKeys = true;   ///< the keys of the expected chord are highlighted
    bool ShowPlayed = true; ///< the keys played show their captions
};

/// The pictures of the mode, hand and key display buttons.
constexpr ImageId ModeImage(Mode mode) {
    switch (mode) {
    case Mode::Play:
        return ImageId::ModePlay;
    case Mode::Guide:
        return ImageId::ModeGuide;
    case Mode::Learn:
        break;
    }
    return ImageId::ModeLearn;
}

constexpr ImageId HandImage(Hand hand, bool inRun) {
    switch (hand) {
    case Hand::Left:
        return inRun ? ImageId::LeftHandInRun : ImageId::LeftHand;
    case Hand::Right:
        return inRun ? ImageId::RightHandInRun : ImageId::RightHand;
    case Hand::Both:
        break;
    }
    return inRun ? ImageId::HandsTogetherInRun : ImageId::HandsTogether;
}

constexpr ImageId KeyDisplayImage(KeyDisplay display) {
    switch (display) {
    case KeyDisplay::KeysOnly:
        return ImageId::KeysOnly;
    case KeyDisplay::PlayedOnly:
        return ImageId::PlayedOnly;
    case KeyDisplay::Neither:
        return ImageId::KeysNeither;
    case KeyDisplay::KeysAndPlayed:
        break;
    }
    return ImageId::KeysAndPlayed;
}

constexpr const char* HandTip(Hand hand) {
    switch (hand) {
    case Hand::Left:
        return "Left Hand";
    case Hand::Right:
        return "Right Hand";
    case Hand::Both:
        break;
    }
    return "Hands Together";
}

/// True when the run leaves this hand's notes out.
constexpr bool HandLeftOut(const RunOptions& options, bool rightHand) {
    return options.HandsInForce &&
           ((options.HandMode == Hand::Left && rightHand) || (options.HandMode == Hand::Right && !rightHand));
}

} // namespace scorvia
