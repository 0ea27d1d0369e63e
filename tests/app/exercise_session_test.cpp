/*
 * Checks that an exercise session writes a MusicXML exercise and moves its grade only on runs of
 * that exercise. It also checks that score labels are read as whole numbers from 0 to 100.
 */
#include "app/exercise_session.h"
#include "state/form1.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace scorvia {
namespace {

// One test covers writing, grade movement and a failed write. It uses a temporary folder that is
// removed at the end.
TEST(ExerciseSession, OnlyRunsOfTheExerciseMoveTheGrade) {
    const auto folder = std::filesystem::temp_directory_path() / "scorvia_exercise_session_test";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "exercise.musicxml").string();
    ExerciseSession session(generate::BuiltInGrades());
    session.progress.grade = 2;
    std::string error;
    // Writes an exercise for grade 2 to the temporary path. On failure the error text is filled in
    // and shown.
    ASSERT_TRUE(session.WriteNewExercise(path, 7, error)) << error;
    std::ifstream written(path);
    // Reading the first 200 bytes is enough to find the score-partwise root near the start of the
    // written file.
    std::string head(200, '\0');
    written.read(head.data(), 200);
    EXPECT_NE(head.find("score-partwise"), std::string::npos);

    Form1 form;
    form.lblScore.text = "96.5";
    session.ScoreOpened((folder / "other.musicxml").string());
    // While another score is open, even three high-scoring runs leave the grade where it is.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(session.RunFinished(form), generate::GradeMove::Stay);
    }
    session.ScoreOpened(path);
    EXPECT_EQ(session.RunFinished(form), generate::GradeMove::Stay);
    EXPECT_EQ(session.RunFinished(form), generate::GradeMove::Stay);
    // With the exercise open and a label of 96.5, the first two runs stay and the third moves the
    // grade up to 3.
    EXPECT_EQ(session.RunFinished(form), generate::GradeMove::Up);
    EXPECT_EQ(session.GradeText(), "Grade 3");
    form.lblScore.text = "12";
    // A label of 12 is read as a low score. The first low run's result is not checked, and the
    // second moves the grade back down to 2.
    session.RunFinished(form);
    EXPECT_EQ(session.RunFinished(form), generate::GradeMove::Down);
    EXPECT_EQ(session.progress.grade, 2);

    // Writing into a folder that does not exist fails, and the error says it cannot write.
    EXPECT_FALSE(session.WriteNewExercise((folder / "missing" / "x.musicxml").string(), 1, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(ExerciseSession, ScoreLabelsReadAsWholeScores) {
    // Fractions are cut to whole numbers (89.99 becomes 89), empty or non-numeric text reads as 0,
    // and values above 100 are capped at 100.
    const std::pair<const char*, int> cases[] = {{"95", 95}, {"89.99", 89}, {"0", 0},
                                                 {"", 0},    {"x", 0},      {"140", 100}};
    for (const auto& [text, score] : cases) {
        EXPECT_EQ(ScoreOfLabel(text), score) << text;
    }
}

} // namespace
} // namespace scorvia
