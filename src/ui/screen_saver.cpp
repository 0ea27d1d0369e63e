#include "ui/screen_saver.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace scorvia {

namespace {

const char* kService = "org.freedesktop.ScreenSaver";
const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr int kTimeoutMs = 1000; // a stuck service must not hold up the window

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
    QDBusInterface saver(kService, kPath, kService, bus);
    if (!saver.isValid()) {
        return false;
    }
    saver.setTimeout(kTimeoutMs);
    const QDBusReply<std::uint32_t> reply = saver.call(QStringLiteral("Inhibit"), QStringLiteral("Scorvia"),
                                                       QStringLiteral("Practising at the keyboard"));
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
        QDBusInterface saver(kService, kPath, kService, bus);
        saver.setTimeout(kTimeoutMs);
        saver.call(QStringLiteral("UnInhibit"), m_cookie);
    }
}

} // namespace scorvia
