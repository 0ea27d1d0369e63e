#pragma once

#include <QGuiApplication>

#include <memory>
#include <string>

namespace scorvia::cli {

/// The application object the painting commands and the network fetcher need, on the offscreen
/// platform unless one is set. Null when the program already has one.
std::unique_ptr<QGuiApplication> MakeApp();

/// `scorvia-cli render FILE -o OUT.png [--width PX] [--server BASE]`: engraves FILE and replays
/// every band onto one tall PNG. Returns the exit code: 0, 1 when the score cannot be loaded or
/// the image not written, 2 for a usage error.
int RunRender(int argc, char** argv, const std::string& appPath);

/// `scorvia-cli dlist FILE [--server BASE]`: the display list as JSON lines.
int RunDlist(int argc, char** argv, const std::string& appPath);

} // namespace scorvia::cli
