#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scorvia::generate {

/// The player's grade and the scores of their latest exercises, as kept in the user's settings.
struct GradeProgress {
    int grade = 1;
    std::vector<int> recent; ///< scores of the latest finished exercises, oldest first, at most three
};

enum class GradeMove { Stay, Up, Down };

/// Records the score (0..100) of a finished exercise. The grade moves up one when the last three
/// scored 90 or more and down one when the last two scored under 60, within 1..maxGrade; after a
/// move the results start afresh, so the new grade is judged on exercises of its own.
GradeMove RecordExerciseScore(GradeProgress& progress, int score, int maxGrade);

/// The recent scores as settings text, "95,91", and back; unreadable text gives no scores.
std::string RecentScoresText(const std::vector<int>& recent);
std::vector<int> ParseRecentScores(std::string_view text);

} // namespace scorvia::generate
