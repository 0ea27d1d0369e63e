/*
 * Tracks graded exercises. WriteNewExercise generates an exercise at the clamped grade and records
 * its path, which ScoreOpened compares later paths against. RunFinished records a run's score only
 * when that path matched.
 */
#include "app/exercise_session.h"

#include "generate/generate.h"
#include "state/form1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace scorvia {

ExerciseSession::ExerciseSession(std::vector<generate::GradeRow> grades) : m_grades(std::move(grades)) {
    progress.grade = 1;
}

bool ExerciseSession::WriteNewExercise(const std::string& path, std::uint64_t seed, std::string& error) {
    generate::GenerateOptions options;
    // The grade is clamped to 1..count; with an empty table, max(1, 0) keeps it at 1.
    progress.grade = std::clamp(progress.grade, 1, std::max(1, GradeCount()));
    options.grade = progress.grade;
    options.seed = seed;
    generate::GeneratedExercise exercise;
    if (!generate::GenerateExercise(m_grades, options, exercise, error)) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << exercise.xml;
    out.close();
    // The stream is checked after close, so a failed flush also counts as a write error.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    // The path is recorded only after a successful write.
    m_exercisePath = path;
    return true;
}

generate::GradeMove ExerciseSession::RunFinished(const Form1& form) {
    if (!m_onExercise) {
        return generate::GradeMove::Stay;
    }
    return generate::RecordExerciseScore(progress, ScoreOfLabel(form.lblScore.text), GradeCount());
}

std::string ExerciseSession::GradeText() const {
    return "Grade " + std::to_string(progress.grade);
}

int ScoreOfLabel(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // If nothing was parsed, or the value is infinite or NaN, the result is 0. For example, "87.5"
    // floors to 87 and "-3" clamps to 0.
    if (end == text.c_str() || !std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::floor(value), 0.0, 100.0));
}

} // namespace scorvia
