#pragma once

#include "state/engraving.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scorvia {

/// The music-font glyph of a dynamics element name ("mf" gives "F"); empty for a name outside
/// the table.
std::string PrintDynamicSignEX(std::string_view strSign);

/// The tempo box's value for the score's tempo (`ScoreTempo`, quarter notes per minute) counted
/// in the beat of the time signature in force (`TimeBeats`, `TimeBeatType`, `BeatUnit`,
/// `BeatUnitDotted`): 120 in 6/8 gives 80. Kept within the tempo bar's range, 40 to 260; 0 (leave
/// the box as it is) for a beat type outside the table or no tempo.
std::int32_t TempoBoxValue(const Engraving& e);

} // namespace scorvia
