#pragma once

#include <cstdint>

namespace scorvia {

/// The practice range: the measures and start times a run or playback covers. The reader raises
/// the end to the last onset; pointing on the score narrows it.
struct PracticeRange {
    std::int16_t RangeStartMeasure = 0;
    std::int16_t RangeEndMeasure = 0;
    std::int32_t RangeStartOrdinal = 0; ///< ticks
    std::int32_t RangeEndOrdinal = 0;   ///< ticks
    std::int32_t ScoreLastOrdinal = 0;  ///< ticks
    std::int16_t ScoreFirstMeasure = 0;
    std::int16_t ScoreLastMeasure = 0;
    std::int16_t FirstMeasureNumber = 1;
};

} // namespace scorvia
