// The screen-saver hold against a private session bus with a stand-in screen-saver service.

#include "ui/screen_saver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace scorvia {
namespace {

/// Answers Inhibit with a cookie and counts the holds still given.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::atomic<int> holds{0};
    std::atomic<std::uint32_t> lastReleased{0};

public slots:
    uint Inhibit(const QString&, const QString&) {
        ++holds;
        return 41u + static_cast<uint>(holds.load());
    }
    void UnInhibit(uint cookie) {
        --holds;
        lastReleased = cookie;
    }
};

TEST(ScreenSaverHold, HoldsOnceAndGivesTheHoldBack) {
    static int argc = 1;
    static char name[] = "screen_saver_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    // The service lives on its own connection and thread, as another program would.
    QThread serviceThread;
    serviceThread.start();
    FakeScreenSaver saver;
    saver.moveToThread(&serviceThread);
    QDBusConnection service = QDBusConnection::connectToBus(address, "fake-screen-saver");
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(
        service.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));

    {
        ScreenSaverHold hold;
        EXPECT_TRUE(hold.Hold());
        EXPECT_TRUE(hold.Hold()); // a second start-up step does not hold twice
        EXPECT_TRUE(hold.Held());
        EXPECT_EQ(saver.holds.load(), 1);
    } // the program ends: the hold is given back with its own cookie
    EXPECT_EQ(saver.holds.load(), 0);
    EXPECT_EQ(saver.lastReleased.load(), 42u);

    // Without the service nothing is held and nothing fails.
    service.unregisterService("org.freedesktop.ScreenSaver");
    ScreenSaverHold none;
    EXPECT_FALSE(none.Hold());
    EXPECT_FALSE(none.Held());

    QDBusConnection::disconnectFromBus("fake-screen-saver");
    serviceThread.quit();
    serviceThread.wait();
    bus.kill();
    bus.waitForFinished();
}

} // namespace
} // namespace scorvia

#include "screen_saver_test.moc"
