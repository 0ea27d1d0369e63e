// The real main window with the loopback MIDI system: open a score, start a run from the toolbar,
// play the expected notes on the keyboard, watch the counters, stop, and keep a screenshot.

#include "app/form1.h"
#include "app/score_open.h"
#include "midi/loopback/loopback_driver.h"
#include "ui/app_host.h"
#include "ui/main_window.h"
#include "ui/score_loading.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace scorvia {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "ui_window_smoke_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // A real X server when there is one (scripts/with-services starts Xvfb), else off-screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
        }
        return new QApplication(argc, argv);
    }();
    return *app;
}

/// Runs the event loop until the condition holds or the time is up; returns the condition.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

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
        for (int k : keys) {
            ASSERT_TRUE(driver->Play(0, {0x80, static_cast<std::uint8_t>(k + 21), 0}));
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
    ASSERT_TRUE(w.form->RunActive) << (w.prompter.shown.empty() ? "" : w.prompter.shown.back());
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
    EXPECT_TRUE(w.form->RunActive);

    start->trigger();
    EXPECT_FALSE(w.form->RunActive);
    EXPECT_TRUE(w.form->Stopped);
    EXPECT_EQ(start->toolTip(), "Start");
    EXPECT_TRUE(w.window->ToolbarAction("PLAY")->isEnabled());
    // Every note the keyboard sent came back on the output as the echo.
    EXPECT_GE(w.driver->SentMessages().size(), 10u);

    WaitFor([] { return false; }, 300);
    const QImage shot = w.window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(SCORVIA_BINARY_DIR "/gui-smoke.png"));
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
    EXPECT_EQ(w.form->Mode, 24);
    EXPECT_EQ(w.window->ToolbarAction("MODE")->toolTip(), "Play Mode");
    w.window->OpenScore(SCORVIA_SOURCE_DIR "/tests/ui/fixtures/scale.xml");
    EXPECT_TRUE(w.window->ToolbarAction("START")->isEnabled());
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

} // namespace
} // namespace scorvia
