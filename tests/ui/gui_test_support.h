#pragma once

// What every window test needs: one application object and a way to let the window work.

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace scorvia {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "scorvia_gui_tests";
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
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

} // namespace scorvia
