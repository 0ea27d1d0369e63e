#pragma once

#include "model/note_record.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace scorvia {

/// Quarter notes per counted beat for a time signature and metronome mark: the factor that turns
/// the tempo box's beats per minute into quarter notes per minute (1.5 in 6/8 counted in dotted
/// quarters). Empty where the combination has no entry; the pulse is then a fixed 1250 ms.
/// timeBeats and timeBeatType are the time signature's texts, beatUnit is "h", "q" or "e".
std::optional<double> TempoBeatFactor(std::string_view timeBeats, std::string_view timeBeatType,
                                      std::string_view beatUnit, bool beatUnitDotted);

/// Ticks in one metronome beat, judged from the first of note indexes 0..10 that has a positive
/// duration and is neither the start nor the end of a tie; 0 when none qualifies or its type and
/// the beat unit make no known pair.
std::int32_t GetBeatValue(const NoteTable& notes, std::int32_t noteCount, std::string_view beatUnit,
                          bool beatUnitDotted);

} // namespace scorvia
