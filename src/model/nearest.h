#pragma once

#include <cmath>
#include <cstdint>

namespace scorvia {

/// The one rounding rule of the program: to the nearest whole number, halves to the even neighbour.
/// Values beyond the 32-bit range are clamped instead of overflowing.
inline std::int32_t nearest(double x) {
    if (!(x == x)) {
        return 0;
    }
    double r = std::nearbyint(x); // default rounding mode is to-nearest-even
    if (r > 2147483647.0) {
        return 2147483647;
    }
    if (r < -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(r);
}

/// floor(x) as a 32-bit integer, clamped like nearest().
inline std::int32_t floorInt(double x) {
    if (!(x == x)) {
        return 0;
    }
    double r = std::floor(x);
    if (r > 2147483647.0) {
        return 2147483647;
    }
    if (r < -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(r);
}

/// Narrows to a 16-bit value the way a stored 16-bit field would hold it: out-of-range values are
/// refused (the statement "fails") and the fallback is kept.
inline std::int16_t toInt16(std::int32_t v, std::int16_t fallback) {
    return (v < -32768 || v > 32767) ? fallback : static_cast<std::int16_t>(v);
}

} // namespace scorvia
