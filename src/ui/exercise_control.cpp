/*
 * Connects an ExerciseSession to the main window and to the user's QSettings. The constructor
 * restores the grade and the recent results, then installs three callbacks. The window's score
 * opener is wrapped so the session hears of every opened path before the real opener runs. The
 * window's New exercise action calls NewExercise, and the host's run-finished hook calls
 * RunFinished, which lets the session judge the run and saves both values. The callbacks capture
 * this, so the control must outlive the window and the host.
 */
#include "ui/exercise_control.h"

#include "state/form1.h"
#include "ui/app_host.h"
#include "ui/main_window.h"

#include <QDir>
#include <QSettings>

#include <cstdio>
#include <random>

namespace scorvia {

namespace {

constexpr const char* kGradeKey = "exercises/grade";
constexpr const char* kRecentKey = "exercises/recent";

} // namespace

ExerciseControl::ExerciseControl(MainWindow& window, AppHost& host, Form1& form, ExerciseSession& session,
                                 QSettings& settings, QString folder,
                                 std::function<void(const std::string&)> opener)
    : m_window(window), m_form(form), m_session(session), m_settings(settings), m_folder(std::move(folder)) {
    // Example: a stored 7 with 5 grades becomes 5, and a stored 0 becomes 1. The max keeps the
    // upper bound at least 1 when the session has no grades, so the clamp's range stays valid.
    m_session.progress.grade =
        std::clamp(m_settings.value(kGradeKey, 1).toInt(), 1, std::max(1, m_session.GradeCount()));
    m_session.progress.recent =
        generate::ParseRecentScores(m_settings.value(kRecentKey).toString().toStdString());
    m_window.SetGradeText(QString::fromStdString(m_session.GradeText()));
    m_window.SetScoreOpener([this, opener = std::move(opener)](const std::string& path) {
        m_session.ScoreOpened(path);
        opener(path);
    });
    m_window.SetNewExercise([this] { NewExercise(); });
    host.SetRunFinished([this] { RunFinished(); });
}

void ExerciseControl::NewExercise() {
    // One file in the program's own data folder, replaced by each new exercise.
    QDir().mkpath(m_folder);
    const QString path = QDir(m_folder).filePath("exercise.musicxml");
    std::random_device device;
    // Two random draws are joined into 64 bits and then reduced below 1000000000, so the seed has
    // at most nine digits.
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32 | device()) % 1000000000ULL;
    std::string error;
    // On failure the message goes to stderr and the window keeps the score it shows.
    if (!m_session.WriteNewExercise(path.toStdString(), seed, error)) {
        std::fprintf(stderr, "scorvia: no new exercise: %s\n", error.c_str());
        return;
    }
    // The open goes through the wrapped opener, so the session records this path like any other
    // score.
    m_window.OpenScore(path);
}

void ExerciseControl::RunFinished() {
    // The grade label is rewritten only when the session reports a move.
    if (m_session.RunFinished(m_form) != generate::GradeMove::Stay) {
        m_window.SetGradeText(QString::fromStdString(m_session.GradeText()));
    }
    // Saving happens after every finished run, whether or not the grade moved.
    Save();
}

void ExerciseControl::Save() {
    m_settings.setValue(kGradeKey, m_session.progress.grade);
    m_settings.setValue(kRecentKey,
                        QString::fromStdString(generate::RecentScoresText(m_session.progress.recent)));
    m_settings.sync();
}

} // namespace scorvia
