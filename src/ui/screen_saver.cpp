#include "ui/screen_saver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace scorvia {

namespace {

constexpr int kTimeoutMs = 1000; // a stuck service must not hold up the window

QDBusMessage SaverCall(const QString& method) {
    // A plain call: no introspection round trip, so a missing or slow service costs one timeout.
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

} // namespace

ScreenSaverHold::~ScreenSaverHold() {
    Release();
}

bool ScreenSaverHold::Hold() {
    if (m_held) {
        return true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = SaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Scorvia") << QStringLiteral("Practising at the keyboard");
    const QDBusReply<std::uint32_t> reply = bus.call(call, QDBus::Block, kTimeoutMs);
    if (!reply.isValid()) {
        return false;
    }
    m_cookie = reply.value();
    m_held = true;
    return true;
}

void ScreenSaverHold::Release() {
    if (!m_held) {
        return;
    }
    m_held = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // The service also drops the hold when the program's connection closes; asking is tidier.
        QDBusMessage call = SaverCall(QStringLiteral("UnInhibit"));
        call << m_cookie;
        bus.call(call, QDBus::Block, kTimeoutMs);
    }
}

} // namespace scorvia
