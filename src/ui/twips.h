#pragma once

#include "state/control.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace scorvia {

/// Twips to whole pixels at the screen's twips per pixel (15 at 96 dots per inch).
inline int TwipsToPx(std::int32_t twips, int twipsPerPixel) {
    return static_cast<int>(
        std::lround(static_cast<double>(twips) / (twipsPerPixel > 0 ? twipsPerPixel : 15)));
}

inline std::int32_t PxToTwips(int px, int twipsPerPixel) {
    return px * (twipsPerPixel > 0 ? twipsPerPixel : 15);
}

/// A control's place in its parent, in pixels; negative sizes become empty.
inline QRect ControlRectPx(const Control& c, int twipsPerPixel) {
    return QRect(TwipsToPx(c.left, twipsPerPixel), TwipsToPx(c.top, twipsPerPixel),
                 std::max(0, TwipsToPx(c.width, twipsPerPixel)),
                 std::max(0, TwipsToPx(c.height, twipsPerPixel)));
}

} // namespace scorvia
