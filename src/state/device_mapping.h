#pragma once

#include <cstdint>

namespace scorvia {

/// A logical-to-device mapping of a drawing surface, modelled on the two modes the program uses:
/// plain pixels, and an isotropic mapping where a window extent is fitted into a viewport extent
/// with equal units on both axes. Origins are always (0, 0).
struct DeviceMapping {
    enum class Mode : std::int16_t { Pixels, Isotropic };
    Mode mode = Mode::Pixels;
    std::int32_t windowExtX = 1, windowExtY = 1;
    std::int32_t viewportExtX = 1, viewportExtY = 1;

    /// Device pixels per logical unit (1 for plain pixels). The isotropic mapping takes the
    /// smaller of the two axis ratios, so the window extent fits inside the viewport.
    double Scale() const;

    /// Logical point to device pixels, rounded to whole pixels.
    std::int32_t LogicalToDeviceX(double x) const;
    std::int32_t LogicalToDeviceY(double y) const;
    /// Device pixels to logical units, rounded to whole units.
    std::int32_t DeviceToLogicalX(double x) const;
    std::int32_t DeviceToLogicalY(double y) const;
};

/// The score mapping of a picture of the given client size: window extent 14000 x 5000 fitted
/// isotropically into the client rectangle scaled by 12, so 14000 / 12 score units span the width
/// whenever the width is the binding side.
/// With zoom other than 1 the window extent is divided by it (a zoom of 0.5 shows twice as many
/// units, each half as large).
DeviceMapping ScoreMappingFor(std::int32_t clientWidthPx, std::int32_t clientHeightPx, double zoom = 1);

} // namespace scorvia
