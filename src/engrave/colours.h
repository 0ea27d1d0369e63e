#pragma once

#include <cstdint>

namespace scorvia::colours {

/// Colours of the display list are Windows RGB values, 0x00BBGGRR.
constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kGreen = 0x00FF00;
constexpr std::int32_t kMagenta = 0xFF00FF;
constexpr std::int32_t kLightRed = 0xC0C0FF; ///< notes outside the practice range

} // namespace scorvia::colours
