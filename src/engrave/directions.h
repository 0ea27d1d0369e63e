#pragma once

#include <string>
#include <string_view>

namespace scorvia {

struct Form1;

/// The music-font glyph of a dynamics element name ("mf" gives "F"); empty for a name outside
/// the table.
std::string PrintDynamicSignEX(std::string_view strSign);

/// Sets the tempo box, the tempo bar and the half-beat timer from the score's tempo
/// (`ScoreTempo`, quarter notes per minute) counted in the beat of the time signature in force
/// (`TimeBeats`, `TimeBeatType`, `BeatUnit`, `BeatUnitDotted`): 120 in 6/8 gives 80. A beat type
/// outside the table, or no tempo, leaves the box as it is. The value is kept within the tempo
/// bar's range, 40 to 260.
void SetTempo(Form1& form);

} // namespace scorvia
