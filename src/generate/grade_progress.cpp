/*
 * Keeps a player's grade moving with their results. RecordExerciseScore adds each clamped score to
 * a window of the last three, moves the grade by one on a streak, and empties the window after a
 * move. RecentScoresText and ParseRecentScores carry that window to and from comma-separated
 * settings text.
 */
#include "generate/grade_progress.h"

#include <algorithm>
#include <charconv>

namespace scorvia::generate {

namespace {

// Three is the longest streak any rule looks at, so older scores are dropped.
constexpr std::size_t kKept = 3;

// True when there are at least count scores and the newest count all pass test.
bool LastAll(const std::vector<int>& recent, std::size_t count, bool (*test)(int)) {
    return recent.size() >= count &&
           std::all_of(recent.end() - static_cast<std::ptrdiff_t>(count), recent.end(), test);
}

} // namespace

GradeMove RecordExerciseScore(GradeProgress& progress, int score, int maxGrade) {
    progress.grade = std::clamp(progress.grade, 1, std::max(1, maxGrade));
    progress.recent.push_back(std::clamp(score, 0, 100));
    if (progress.recent.size() > kKept) {
        progress.recent.erase(progress.recent.begin());
    }
    GradeMove move = GradeMove::Stay;
    // Example: 92, 95 then a 91 moves up; 70 then 55 stays, while 55 then 40 moves down.
    if (LastAll(progress.recent, 3, [](int s) { return s >= 90; }) && progress.grade < maxGrade) {
        move = GradeMove::Up;
        ++progress.grade;
    } else if (LastAll(progress.recent, 2, [](int s) { return s < 60; }) && progress.grade > 1) {
        move = GradeMove::Down;
        --progress.grade;
    }
    if (move != GradeMove::Stay) {
        progress.recent.clear();
    }
    return move;
}

std::string RecentScoresText(const std::vector<int>& recent) {
    std::string text;
    for (int s : recent) {
        text += (text.empty() ? "" : ",") + std::to_string(s);
    }
    return text;
}

std::vector<int> ParseRecentScores(std::string_view text) {
    std::vector<int> scores;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        int value = 0;
        auto r = std::from_chars(item.data(), item.data() + item.size(), value);
        // Any empty, malformed or out-of-range item rejects the whole text.
        if (item.empty() || r.ec != std::errc{} || r.ptr != item.data() + item.size() || value < 0 ||
            value > 100) {
            return {};
        }
        scores.push_back(value);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    if (scores.size() > kKept) {
        // Only the newest three are kept.
        scores.erase(scores.begin(), scores.end() - static_cast<std::ptrdiff_t>(kKept));
    }
    return scores;
}

} // namespace scorvia::generate
