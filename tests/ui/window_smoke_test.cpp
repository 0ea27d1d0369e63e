// The real main window with the loopback MIDI system: open a score, start a run from the toolbar,
// play the expected notes on the keyboard, watch the counters, stop, and keep a screenshot.

#include "app/panel_controls.h"
#include "app/score_open.h"
#include "midi/loopback/loopback_driver.h"
#include "midi/midi_devices.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "state/form1.h"
#include "ui/app_host.h"
#include "ui/exercise_control.h"
#include "ui/main_window.h"
#include "ui/score_loading.h"
#include "ui/splash_dialog.h"
#include "ui/time_accuracy_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>

namespace scorvia {
namespace {

/// Message boxes answered Yes/OK and remembered.
struct ScriptedPrompter : Prompter {
    std::vector<std::string> shown;
    PromptAnswer MessageBox(const std::string& text, const std::string&, PromptButtons buttons,
                            PromptIcon) override {
        shown.push_back(text);
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
};

struct SmokeWindow {
    std::shared_ptr<LoopbackMidiDriver> driver = std::make_shared<LoopbackMidiDriver>(1, 1);
    std::unique_ptr<Form1> form = std::make_unique<Form1>();
    ScriptedPrompter prompter;
    std::unique_ptr<AppHost> host;
    std::unique_ptr<MainWindow> window;

    SmokeWindow() {
        App();
        form->AppPath = SCORVIA_APP_DIR;
        host = std::make_unique<AppHost>(*form, driver);
        host->SetQuietStart(true);
        host->SetPrompter(&prompter);
        window = std::make_unique<MainWindow>(*form, *host);
        window->SetScoreOpener([this](const std::string& path) {
            OpenScoreFile(*form, *host, path, LoadScoreForWindow(*host));
        });
        window->PlaceAtDesignSize();
        window->show();
    }
    ~SmokeWindow() {
        window.reset();
        host.reset();
    }
    QString Text(const char* name) const {
        auto* label = window->findChild<QLabel*>(name);
        return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    /// The keys of the chord the run waits for now.
    std::vector<int> ExpectedKeys() const {
        std::vector<int> keys;
        for (const auto& slot : form->run.ExpectedNotes) {
            if (slot[0] >= 0 && slot[1] >= 0) {
                keys.push_back(slot[0]);
            }
        }
        return keys;
    }
    /// Strikes and releases keys on the loopback keyboard; the window drains them itself.
    void Play(const std::vector<int>& keys) {
        for (int k : keys) {
            ASSERT_TRUE(driver->Play(0, {0x90, static_cast<std::uint8_t>(k + 21), 80}));
        }
        WaitFor([] { return false; }, 60);
        // The last strike may end the run, which closes the input before the releases.
        for (int k : keys) {
            driver->Play(0, {0x80, static_cast<std::uint8_t>(k + 21), 0});
        }
        WaitFor([] { return false; }, 60);
    }
};

TEST(WindowSmoke, PracticeRunFromTheToolbarWithTheKeyboard) {
    SmokeWindow w;
    // The first activation opens the devices chosen at start (the loopback keyboard and output).
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    EXPECT_EQ(w.window->windowTitle(), "Scorvia 4.0");
    QAction* start = w.window->ToolbarAction("START");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());

    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    ASSERT_TRUE(w.prompter.shown.empty()) << w.prompter.shown.front();
    ASSERT_TRUE(w.form->ScoreLoaded);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(w.Text("lblScoreName"), "scale");

    start->trigger();
    ASSERT_TRUE(w.form->run.RunActive) << (w.prompter.shown.empty() ? "" : w.prompter.shown.back());
    EXPECT_EQ(start->toolTip(), "Stop");
    EXPECT_FALSE(w.window->ToolbarAction("PLAY")->isEnabled());
    EXPECT_EQ(w.Text("lblCorrect"), "0");

    // Three chords right; then a wrong note, which makes the fourth chord wrong once it is played.
    for (int chord = 0; chord < 3; ++chord) {
        const std::vector<int> keys = w.ExpectedKeys();
        ASSERT_FALSE(keys.empty()) << "chord " << chord;
        w.Play(keys);
        ASSERT_TRUE(WaitFor([&] { return w.Text("lblCorrect") == QString::number(chord + 1); }))
            << "chord " << chord << ": correct " << w.Text("lblCorrect").toStdString();
    }
    const std::vector<int> fourth = w.ExpectedKeys();
    ASSERT_FALSE(fourth.empty());
    w.Play({fourth.front() + 1});
    w.Play(fourth);
    EXPECT_TRUE(WaitFor([&] { return w.Text("lblWrong") == "1"; })) << w.Text("lblWrong").toStdString();
    EXPECT_EQ(w.Text("lblCorrect"), "3");
    EXPECT_EQ(w.Text("lblNotesPlayed"), "5");
    EXPECT_TRUE(w.form->run.RunActive);

    start->trigger();
    EXPECT_FALSE(w.form->run.RunActive);
    EXPECT_TRUE(w.form->run.Stopped);
    EXPECT_EQ(start->toolTip(), "Start");
    EXPECT_TRUE(w.window->ToolbarAction("PLAY")->isEnabled());
    // Every note the keyboard sent came back on the output as the echo.
    EXPECT_GE(w.driver->SentMessages().size(), 10u);

    WaitFor([] { return false; }, 300);
    const QImage shot = w.window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(SCORVIA_BINARY_DIR "/gui-smoke.png"));
}

/// Presses, moves and releases the left button on a widget.
void Mouse(QWidget* widget, QEvent::Type type, int x, int y) {
    const QPointF at(x, y);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, widget->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

TEST(WindowSmoke, TheTimeAccuracyWindowOpensWhenARunIsFinished) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    ASSERT_TRUE(w.form->ScoreLoaded);

    // What the window shows once it is open; it is modal, so it is looked at from a timer.
    struct Seen {
        bool opened = false;
        QString title, accuracy, tempoGoal, tempoPlayed, staccato, lblScore;
        QImage graph, roll, scrolled;
        int offsetAfterDrag = -1;
    } seen;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TimeAccuracyDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || seen.opened) {
            return;
        }
        seen.opened = true;
        auto text = [&](const char* name) {
            auto* label = dialog->findChild<QLabel*>(name);
            return label ? label->text() : QString("<missing>");
        };
        seen.title = dialog->windowTitle();
        seen.accuracy = text("lblAccuracy");
        seen.tempoGoal = text("lblTempoGoal");
        seen.tempoPlayed = text("lblTempo");
        seen.staccato = text("lblStaccato");
        seen.lblScore = w.Text("lblScore"); // the main window behind it already shows the rating
        seen.graph = dialog->grab().toImage();
        seen.graph.save(SCORVIA_BINARY_DIR "/gui-time-accuracy.png");
        auto* roll = dialog->findChild<QWidget*>("imgMidi");
        Mouse(roll, QEvent::MouseButtonRelease, 5, 5);
        seen.roll = dialog->grab().toImage();
        seen.roll.save(SCORVIA_BINARY_DIR "/gui-time-accuracy-roll.png");
        auto* view = dialog->findChild<QWidget*>("Picture2");
        Mouse(view, QEvent::MouseButtonPress, 400, 100);
        for (int x = 400; x > 300; x -= 10) {
            Mouse(view, QEvent::MouseMove, x, 100);
        }
        Mouse(view, QEvent::MouseButtonRelease, 300, 100);
        seen.offsetAfterDrag = dialog->Scroll().ViewOffset;
        seen.scrolled = dialog->grab().toImage();
        dialog->accept();
    });
    watch.start();

    w.window->ToolbarAction("START")->trigger();
    ASSERT_TRUE(w.form->run.RunActive);
    for (int chord = 0; chord < 20 && w.form->run.RunActive; ++chord) {
        const std::vector<int> keys = w.ExpectedKeys();
        if (keys.empty()) {
            break;
        }
        w.Play(keys);
        WaitFor([] { return false; }, 120); // an even pulse
    }
    ASSERT_TRUE(WaitFor([&] { return seen.opened; })) << "the window did not open at the end of the run";
    EXPECT_EQ(seen.title, "Time Accuracy");
    EXPECT_TRUE(seen.accuracy.endsWith("%")) << seen.accuracy.toStdString();
    EXPECT_EQ(seen.tempoGoal, "120");
    EXPECT_FALSE(seen.tempoPlayed.isEmpty());
    EXPECT_EQ(seen.staccato, ""); // no staccato note in the scale
    EXPECT_EQ(seen.lblScore.toStdString(), w.form->lblScore.text);
    // The note roll has its keyboard at the left edge: white keys on black, the highest at the top.
    EXPECT_EQ(seen.roll.pixelColor(20, 12), QColor(Qt::white));
    EXPECT_EQ(seen.roll.pixelColor(20, 15), QColor(Qt::black));
    EXPECT_NE(seen.graph, seen.roll);
    // The scale fits the view: a drag moves it at most 25 pixels past the end.
    EXPECT_EQ(seen.offsetAfterDrag, 20);
}

TEST(WindowSmoke, AScoreThatFailsToLoadLeavesTheWindowUsable) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/window_smoke_test.cpp");
    ASSERT_EQ(w.prompter.shown.size(), 1u);
    EXPECT_NE(w.prompter.shown[0].find("Error Code: "), std::string::npos);
    EXPECT_FALSE(w.window->ToolbarAction("START")->isEnabled());
    EXPECT_TRUE(w.window->isEnabled());
    EXPECT_TRUE(w.window->ToolbarAction("MODE")->isEnabled());
    w.window->ClickToolbar("MODE");
    EXPECT_EQ(w.form->options.Mode, Mode::Play);
    EXPECT_EQ(w.window->ToolbarAction("MODE")->toolTip(), "Play Mode");
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    EXPECT_TRUE(w.window->ToolbarAction("START")->isEnabled());
}

TEST(WindowSmoke, TheHelpButtonsTitleStaysUntilTheScoreIsEngravedAgain) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    ASSERT_TRUE(w.form->ScoreShown);
    // The score is on the grey picture; the title picture is on black.
    const QImage& shown = w.host->Picture2Image();
    const QPoint corner(3, 3);
    EXPECT_EQ(shown.pixelColor(corner), QColor(0xC0, 0xC0, 0xC0));
    w.window->ClickToolbar("HELP");
    EXPECT_FALSE(w.form->ScoreShown);
    // Several run-timer ticks later the title is still there: black with its bright lettering.
    auto brightPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                n += qGray(image.pixel(x, y)) > 200;
            }
        }
        return n;
    };
    const int titleBright = brightPixels(w.host->Picture2Image());
    EXPECT_GT(titleBright, 500);
    WaitFor([] { return false; }, 600);
    EXPECT_EQ(w.host->Picture2Image().pixelColor(corner), QColor(Qt::black));
    EXPECT_EQ(brightPixels(w.host->Picture2Image()), titleBright);
    // A run engraves the score again and shows it.
    w.window->ClickToolbar("START");
    ASSERT_TRUE(w.form->run.RunActive);
    EXPECT_TRUE(w.form->ScoreShown);
    EXPECT_NE(w.host->Picture2Image().pixelColor(corner), QColor(Qt::black));
}

TEST(WindowSmoke, ClosingIsRefusedWhileARunIsPrepared) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.form->CanQuit = false;
    EXPECT_FALSE(w.window->close());
    EXPECT_TRUE(w.window->isVisible());
    ASSERT_EQ(w.prompter.shown.size(), 1u);
    EXPECT_EQ(w.prompter.shown[0], "Unable to Quit Application at this Time");
    w.form->CanQuit = true;
    EXPECT_TRUE(w.window->close());
}

TEST(WindowSmoke, SplashShowsTheVersionAndClosesOnAClick) {
    App();
    QWidget owner;
    owner.resize(900, 600);
    owner.show();
    SplashDialog splash(&owner, 15, "version 4.0.7");
    splash.show();
    ASSERT_TRUE(WaitFor([&] { return splash.isVisible(); }));
    EXPECT_EQ(splash.size(), QSize(562, 374));
    auto* version = splash.findChild<QLabel*>("lblVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "version 4.0.7");
    EXPECT_TRUE(version->font().bold());
    WaitFor([] { return false; }, 100);
    EXPECT_TRUE(splash.grab().save(SCORVIA_BINARY_DIR "/gui-splash.png"));

    // A click anywhere lands on the transparent cover label and closes the splash.
    auto* cover = splash.findChild<QLabel*>("lblClose");
    ASSERT_NE(cover, nullptr);
    const QPointF at(40, 40);
    QMouseEvent press(QEvent::MouseButtonPress, at, cover->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, cover->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(cover, &press);
    QApplication::sendEvent(cover, &release);
    EXPECT_EQ(splash.result(), QDialog::Accepted);
    EXPECT_FALSE(splash.isVisible());
}

TEST(WindowSmoke, NewExercisePlayedThroughCountsTowardsTheNextGrade) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    settings.setValue("exercises/grade", 1);
    ExerciseSession session(generate::BuiltInGrades());
    ExerciseControl control(
        *w.window, *w.host, *w.form, session, settings, folder.filePath("data"),
        [&](const std::string& path) { OpenScoreFile(*w.form, *w.host, path, LoadScoreForWindow(*w.host)); });
    EXPECT_EQ(w.Text("lblGrade"), "Grade 1");
    QAction* newExercise = w.window->findChild<QAction*>("cmdNewExercise");
    ASSERT_NE(newExercise, nullptr);
    ASSERT_NE(w.window->findChild<QAction*>("mnuNewExercise"), nullptr);
    newExercise->trigger();
    ASSERT_TRUE(w.prompter.shown.empty()) << w.prompter.shown.front();
    ASSERT_TRUE(w.form->ScoreLoaded);
    ASSERT_GT(w.form->score.NoteCount, 0);

    // The time accuracy window opens, modal, when the run ends by itself: close it as a player would.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->accept();
        }
    });
    closer.start();

    // Every chord right, to the end of the exercise.
    w.window->ToolbarAction("START")->trigger();
    ASSERT_TRUE(w.form->run.RunActive);
    for (int chord = 0; chord < 200 && w.form->run.RunActive; ++chord) {
        const std::vector<int> keys = w.ExpectedKeys();
        if (keys.empty()) {
            WaitFor([] { return false; }, 50);
            continue;
        }
        // Wait until the window has taken every strike, so that a busy machine cannot make the
        // test strike the same chord twice. The final chord shows until the run timer closes the
        // run: struck again meanwhile, as a player may, it must cost nothing.
        const std::int32_t before = w.form->run.NotesPlayed;
        w.Play(keys);
        WaitFor([&] {
            return w.form->run.NotesPlayed >= before + static_cast<std::int32_t>(keys.size()) ||
                   w.form->run.RunFinished || !w.form->run.RunActive;
        });
    }
    ASSERT_TRUE(WaitFor([&] { return !w.form->run.RunActive; }));
    EXPECT_EQ(w.Text("lblWrong"), "0");
    // The run's own score counts, not the time accuracy rating the panel shows afterwards.
    EXPECT_EQ(settings.value("exercises/recent").toString(), "100");
    // Two more such runs move the grade up.
    for (int run = 0; run < 2; ++run) {
        w.form->lblScore.text = "100";
        w.host->RunFinished();
    }
    EXPECT_EQ(w.Text("lblGrade"), "Grade 2");
    EXPECT_EQ(settings.value("exercises/grade").toInt(), 2);
    EXPECT_EQ(settings.value("exercises/recent").toString(), "");
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    w.host->RunFinished(); // a run of another score does not count
    EXPECT_EQ(settings.value("exercises/recent").toString(), "");
}

TEST(WindowSmoke, KeyboardUnpluggedMidRunIsClosedAndTheRunKeepsItsScoreAndCounters) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    ASSERT_TRUE(w.form->ScoreLoaded);
    w.window->ToolbarAction("START")->trigger();
    ASSERT_TRUE(w.form->run.RunActive);
    for (int chord = 0; chord < 2; ++chord) {
        w.Play(w.ExpectedKeys());
        ASSERT_TRUE(WaitFor([&] { return w.Text("lblCorrect") == QString::number(chord + 1); }));
    }
    const std::vector<int> third = w.ExpectedKeys();
    ASSERT_FALSE(third.empty());

    w.driver->Unplug();
    ASSERT_TRUE(WaitFor([&] { return !w.prompter.shown.empty(); }));
    EXPECT_EQ(w.prompter.shown.back(), kInputLostMessage);
    EXPECT_EQ(w.form->midi.MIDIInput1->State(), 0) << "the device is closed";
    EXPECT_FALSE(w.driver->Play(0, {0x90, 60, 80}));
    // Nothing of the score or the run is lost, and the run goes on from the computer keyboard.
    EXPECT_TRUE(w.form->ScoreLoaded);
    EXPECT_EQ(w.Text("lblScoreName"), "scale");
    EXPECT_TRUE(w.form->run.RunActive);
    EXPECT_EQ(w.Text("lblCorrect"), "2");
    EXPECT_EQ(w.Text("lblNotesPlayed"), "2");
    for (int k : third) {
        PlayWindowNote(*w.form, k + 21, 80);
        PlayWindowNote(*w.form, k + 21, 0);
    }
    EXPECT_TRUE(WaitFor([&] { return w.Text("lblCorrect") == "3"; })) << w.Text("lblCorrect").toStdString();
    w.window->ToolbarAction("START")->trigger();
    EXPECT_FALSE(w.form->run.RunActive);
    EXPECT_EQ(w.Text("lblCorrect"), "3");
    EXPECT_EQ(w.prompter.shown.size(), 1u);
}

TEST(WindowSmoke, OutputUnpluggedMidPlaybackIsClosedAndSaidAndThePlaybackEnds) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    ASSERT_TRUE(w.form->ScoreLoaded);
    VScroll1_Change(*w.form, 260);
    w.form->midi.MidiOutDevice = 1; // the loopback output rather than the built-in synthesizer
    w.driver->ClearSent();
    w.window->ToolbarAction("PLAY")->trigger();
    ASSERT_TRUE(w.form->PlaybackActive);
    const auto noteOnsHeard = [&] {
        int count = 0;
        for (const auto& m : w.driver->SentMessages()) {
            count += m.device == 0 && m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
        }
        return count;
    };
    ASSERT_TRUE(WaitFor([&] { return noteOnsHeard() >= 2; }, 3000));

    w.driver->Unplug();
    ASSERT_TRUE(WaitFor([&] {
        return std::count(w.prompter.shown.begin(), w.prompter.shown.end(), kOutputLostMessage) == 1;
    }));
    EXPECT_EQ(w.form->midi.MIDIOutput1->State(), 0);
    // The playback goes on unheard to its end, and the score stays.
    ASSERT_TRUE(WaitFor([&] { return w.form->run.Stopped && !w.form->PlaybackActive; }, 8000));
    EXPECT_TRUE(w.form->ScoreLoaded);
    EXPECT_EQ(w.Text("lblScoreName"), "scale");
    EXPECT_EQ(std::count(w.prompter.shown.begin(), w.prompter.shown.end(), kOutputLostMessage), 1);
    EXPECT_LT(noteOnsHeard(), 8) << "the rest of the playback was not heard";
}

TEST(WindowSmoke, PlaybackFromTheToolbarSoundsTheScoreEndsAndExports) {
    SmokeWindow w;
    ASSERT_TRUE(WaitFor([&] { return w.form->Activated; }));
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    ASSERT_TRUE(w.form->ScoreLoaded);
    VScroll1_Change(*w.form, 260); // eight quarter notes in under two seconds
    w.driver->ClearSent();
    QAction* play = w.window->ToolbarAction("PLAY");
    ASSERT_NE(play, nullptr);
    play->trigger();
    EXPECT_TRUE(w.form->PlaybackActive);
    EXPECT_EQ(play->toolTip(), "Stop");
    // The display follows the chords as they sound, and the end of the queue ends the playback.
    std::int32_t chords = w.form->run.ChordTimeIndex;
    EXPECT_TRUE(WaitFor([&] { return w.form->run.ChordTimeIndex > chords + 2; }, 3000));
    ASSERT_TRUE(WaitFor([&] { return w.form->run.Stopped && !w.form->PlaybackActive; }, 8000));
    EXPECT_EQ(play->toolTip(), "Play Music");
    int noteOns = 0;
    bool programChange = false;
    for (const auto& sent : w.driver->SentMessages()) {
        noteOns += sent.bytes.size() == 3 && sent.bytes[0] == 0x95 && sent.bytes[2] > 0;
        programChange = programChange || (!sent.bytes.empty() && sent.bytes[0] == 0xC5);
    }
    EXPECT_EQ(noteOns, 8);
    EXPECT_TRUE(programChange) << "the piano is chosen on the channel the notes play on";

    const QString base =
        QDir::temp().filePath(QStringLiteral("scorvia_export_%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(w.window->ExportMidi(base + ".mid"));
    ASSERT_TRUE(w.window->ExportAudio(base + ".wav"));
    EXPECT_GT(QFileInfo(base + ".mid").size(), 8 * 8);
    EXPECT_GT(QFileInfo(base + ".wav").size(), 44100 * 4);
    QFile::remove(base + ".mid");
    QFile::remove(base + ".wav");

    // An export that cannot be written says so and leaves the score as it was.
    const QString nowhere = QDir::temp().filePath(QStringLiteral("scorvia-no-such-folder/export"));
    const std::size_t shown = w.prompter.shown.size();
    EXPECT_FALSE(w.window->ExportMidi(nowhere + ".mid"));
    EXPECT_FALSE(w.window->ExportAudio(nowhere + ".wav"));
    ASSERT_EQ(w.prompter.shown.size(), shown + 2);
    EXPECT_NE(w.prompter.shown[shown].find("Cannot write"), std::string::npos);
    EXPECT_TRUE(w.form->ScoreLoaded);
    EXPECT_EQ(w.Text("lblScoreName"), "scale");
    EXPECT_TRUE(w.window->ToolbarAction("PLAY")->isEnabled());
}

} // namespace
} // namespace scorvia
