// scorvia: the program. Opens the main window, optionally on a score file or a level number.

#include "app/run_control.h"
#include "app/score_open.h"
#include "app/toolbar.h"
#include "midi/loopback/loopback_driver.h"
#include "midi/system_midi_driver.h"
#include "state/form1.h"
#include "ui/app_host.h"
#include "ui/exercise_control.h"
#include "ui/main_window.h"
#include "ui/program_options.h"
#include "ui/score_loading.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

/// The folder that holds the bundled files (sight/, xml/): next to the program when installed,
/// else the build tree's.
QString ApplicationFolder() {
    const QString beside = QCoreApplication::applicationDirPath();
    if (QDir(beside + "/sight").exists()) {
        return beside;
    }
    return QStringLiteral(SCORVIA_APP_DIR);
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before the window system is asked for: --help and a usage error
    // answer without a display.
    scorvia::ProgramOptions options;
    std::string error;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (!scorvia::ParseProgramOptions(arguments, options, error)) {
        std::fprintf(stderr, "scorvia: %s\n%s", error.c_str(), scorvia::ProgramUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", scorvia::ProgramUsage().c_str());
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Scorvia");
    QApplication::setOrganizationName("Scorvia");
    QApplication::setApplicationVersion(QStringLiteral("4.0"));

    auto form = std::make_unique<scorvia::Form1>();
    form->AppPath = ApplicationFolder().toStdString();
    form->CommandLine = options.commandLine;
    form->ServerBase = options.serverBase;
    std::shared_ptr<scorvia::MidiDriver> driver;
    if (options.loopbackMidi) {
        driver = std::make_shared<scorvia::LoopbackMidiDriver>(1, 1);
    } else {
        driver = std::make_shared<scorvia::SystemMidiDriver>(scorvia::SystemMidiDriver::Options{});
    }
    scorvia::AppHost host(*form, driver);
    host.SetQuietStart(options.quietStart);
    scorvia::MainWindow window(*form, host);
    // The graded exercises: the grade table next to the program (the built-in one when it cannot
    // be read), the grade and recent results in the user's settings.
    std::vector<scorvia::generate::GradeRow> grades;
    if (!scorvia::generate::GradesForAppFolder(form->AppPath, grades, error)) {
        std::fprintf(stderr, "scorvia: %s; the built-in grades are used\n", error.c_str());
        grades = scorvia::generate::BuiltInGrades();
    }
    scorvia::ExerciseSession exercises(std::move(grades));
    QSettings settings;
    scorvia::ExerciseControl exerciseControl(
        window, host, *form, exercises, settings,
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), [&](const std::string& path) {
            scorvia::OpenScoreFile(*form, host, path, scorvia::LoadScoreForWindow(host));
        });
    window.PlaceAtDesignSize();
    if (options.windowSize.isValid()) {
        window.PlaceAtSize(options.windowSize);
    }
    window.show();

    const QString startFile = scorvia::StartScorePath(options, *form);
    if (!startFile.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, startFile] { window.OpenScore(startFile); });
    }
    if (options.showPiano) {
        QTimer::singleShot(0, &window,
                           [&window, &form] { window.Run([&form] { scorvia::imgPiano_Click(*form); }); });
    }
    if (options.quitAfterMs >= 0) {
        QTimer::singleShot(options.quitAfterMs, &window, [&] {
            if (!options.screenshot.isEmpty()) {
                if (!window.grab().save(options.screenshot)) {
                    std::fprintf(stderr, "scorvia: could not write %s\n", qPrintable(options.screenshot));
                }
            }
            QCoreApplication::exit(0);
        });
    }
    return QApplication::exec();
}
