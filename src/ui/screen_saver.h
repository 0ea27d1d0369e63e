#pragma once

#include <cstdint>

namespace scorvia {

/// Keeps the desktop's screen saver from starting while it is held: a pianist reading at the
/// keyboard touches neither mouse nor keys for minutes. Asks the session's screen-saver service
/// (org.freedesktop.ScreenSaver) and gives the hold back when released or destroyed, so the
/// user's own setting is never changed. Without a session bus it does nothing.
class ScreenSaverHold {
public:
    ScreenSaverHold() = default;
    ~ScreenSaverHold();
    ScreenSaverHold(const ScreenSaverHold&) = delete;
    ScreenSaverHold& operator=(const ScreenSaverHold&) = delete;

    /// Returns true when the service granted the hold (or already had).
    bool Hold();
    void Release();
    bool Held() const { return m_held; }

private:
    bool m_held = false;
    std::uint32_t m_cookie = 0;
};

} // namespace scorvia
