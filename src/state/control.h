#pragma once

#include "state/image_id.h"

#include <cstdint>
#include <string>

namespace scorvia {

/// What the behaviour of the window touches on one control: the widget layer paints this and
/// forwards events, tests read it. Positions and sizes are twips; colours are 0x00BBGGRR values.
struct Control {
    std::string text;
    std::string tooltip;
    bool enabled = true;
    bool visible = true;
    ImageId picture = ImageId::None;
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::uint32_t backColour = 0;
    std::uint32_t foreColour = 0;
};

/// One button of the vertical toolbar: its key, its image key and state.
struct ToolbarButton {
    std::string key;
    std::string image; ///< image key ("START", "STOP", ...) or picture number as text
    std::string tooltip;
    bool enabled = true;
    bool separator = false;
};

/// A timer as the window keeps it: the interval in milliseconds, 0 when stopped.
struct TimerState {
    std::int32_t interval = 0;
    bool enabled = false;
};

} // namespace scorvia
