#pragma once

#include "app/exercise_session.h"

#include <QString>

#include <functional>
#include <string>

class QSettings;

namespace scorvia {

struct Form1;
class AppHost;
class MainWindow;

/// Wires the graded exercises into the window: "New exercise" writes a new exercise of the
/// player's grade into the given folder and opens it; every score the window opens is reported to
/// the session; a run that ends by itself may move the grade; the grade and the recent results
/// live in the user's settings and the panel shows the grade. The rule itself is the session's.
class ExerciseControl {
public:
    /// opener is how the window opens a score file; the control puts itself in front of it.
    ExerciseControl(MainWindow& window, AppHost& host, Form1& form, ExerciseSession& session,
                    QSettings& settings, QString folder, std::function<void(const std::string&)> opener);

    void NewExercise();
    void RunFinished();

private:
    void Save();

    MainWindow& m_window;
    Form1& m_form;
    ExerciseSession& m_session;
    QSettings& m_settings;
    QString m_folder;
};

} // namespace scorvia
