#pragma once

#include "generate/exercise.h"
#include "generate/grade_table.h"

#include <cstdint>
#include <optional>
#include <string>

namespace scorvia::generate {

enum class HandChoice { Both, Left, Right };

/// What to generate: a grade and a seed, and optionally the measures, key, time and hands instead of
/// the grade's own choice.
struct GenerateOptions {
    int grade = 1;
    std::uint64_t seed = 0;
    int measures = 0; ///< 0: the grade's number
    std::optional<KeySpec> key;
    std::optional<TimeSignature> time;
    HandChoice hands = HandChoice::Both;
};

/// Composes an exercise. The same gradeRow and options always give the same exercise. Returns false
/// with a message when the options cannot be met (a time signature the grade's note values cannot
/// fill).
bool ComposeExercise(const GradeRow& gradeRow, const GenerateOptions& options, Exercise& out,
                     std::string& error);

} // namespace scorvia::generate
