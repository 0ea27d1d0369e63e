#include "state/device_mapping.h"

#include "model/nearest.h"

#include <algorithm>
#include <cmath>

namespace scorvia {

double DeviceMapping::Scale() const {
    if (mode == Mode::Pixels || windowExtX == 0 || windowExtY == 0) {
        return 1.0;
    }
    double sx = std::fabs(static_cast<double>(viewportExtX) / windowExtX);
    double sy = std::fabs(static_cast<double>(viewportExtY) / windowExtY);
    double s = std::min(sx, sy);
    // A zero-sized viewport (a minimised window) would make every later division fail; keep a
    // tiny positive scale instead.
    return s > 0 ? s : 1e-6;
}

std::int32_t DeviceMapping::LogicalToDeviceX(double x) const {
    return nearest(x * Scale());
}
std::int32_t DeviceMapping::LogicalToDeviceY(double y) const {
    return nearest(y * Scale());
}
std::int32_t DeviceMapping::DeviceToLogicalX(double x) const {
    return nearest(x / Scale());
}
std::int32_t DeviceMapping::DeviceToLogicalY(double y) const {
    return nearest(y / Scale());
}

DeviceMapping ScoreMappingFor(std::int32_t clientWidthPx, std::int32_t clientHeightPx, double zoom) {
    DeviceMapping m;
    m.mode = DeviceMapping::Mode::Isotropic;
    if (!(zoom > 0.05 && zoom < 20)) {
        zoom = 1; // an absurd staff size in a file keeps the usual view
    }
    m.windowExtX = nearest(14000 / zoom);
    m.windowExtY = nearest(5000 / zoom);
    m.viewportExtX = clientWidthPx * 12;
    m.viewportExtY = clientHeightPx * 12;
    return m;
}

} // namespace scorvia
