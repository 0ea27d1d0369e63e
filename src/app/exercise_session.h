#pragma once

#include "generate/grade_progress.h"
#include "generate/grade_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scorvia {

struct Form1;

/// The window's graded exercises: writes a new exercise at the player's grade, remembers which
/// file that was so that only runs of exercises count, and moves the grade after each finished run
/// of one. No widgets and no settings store: the window loads and saves `progress` and shows
/// `GradeText`.
class ExerciseSession {
public:
    explicit ExerciseSession(std::vector<generate::GradeRow> grades);

    generate::GradeProgress progress;

    int GradeCount() const { return static_cast<int>(m_grades.size()); }

    /// Writes a new exercise of the current grade from seed to path (the caller opens it).
    bool WriteNewExercise(const std::string& path, std::uint64_t seed, std::string& error);

    /// Tells the session which score the window now shows; runs count only on the last exercise.
    void ScoreOpened(const std::string& path) {
        m_onExercise = !m_exercisePath.empty() && path == m_exercisePath;
    }

    /// After a run that ended by itself: records its score (`lblScore`) when the score shown is
    /// the exercise, and says how the grade moved.
    generate::GradeMove RunFinished(const Form1& form);

    /// The panel's text, "Grade 3".
    std::string GradeText() const;

private:
    std::vector<generate::GradeRow> m_grades;
    std::string m_exercisePath;
    bool m_onExercise = false;
};

/// The score a label shows ("95", "87.5") as a whole number 0..100; 0 when it is not a number.
int ScoreOfLabel(const std::string& text);

} // namespace scorvia
