#pragma once

#include "generate/compose.h"
#include "generate/exercise.h"
#include "generate/grade_table.h"

#include <string>
#include <vector>

namespace scorvia::generate {

/// An exercise and its MusicXML text.
struct GeneratedExercise {
    Exercise exercise;
    std::string xml;
};

/// Composes and writes one exercise of options.grade from the table. Returns false with a message
/// for a grade outside the table or options the grade cannot meet.
bool GenerateExercise(const std::vector<GradeRow>& grades, const GenerateOptions& options,
                      GeneratedExercise& out, std::string& error);

} // namespace scorvia::generate
