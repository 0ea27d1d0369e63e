#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

namespace scorvia {

struct Form1;

/// What the program's command line asks for.
struct ProgramOptions {
    std::string commandLine;   ///< the level number or score path as given (Form1::CommandLine)
    QString scorePath;         ///< a score file to open at start
    int levelNumber = 0;       ///< a level number given instead of a file
    QString screenshot;        ///< save a picture of the window here before quitting
    int quitAfterMs = -1;      ///< quit this long after start; -1 = run until closed
    QSize windowSize;          ///< window size in pixels instead of the design size
    bool showPiano = false;    ///< slide the on-screen piano into view
    bool quietStart = false;   ///< no splash and no device dialog
    bool loopbackMidi = false; ///< an in-memory MIDI system instead of the computer's devices
    std::string serverBase;    ///< folder or http(s) address above "/xml/" (Form1::ServerBase)
    bool help = false;
};

/// Reads the arguments (the first is the program). Returns false with a message on a bad argument.
bool ParseProgramOptions(const QStringList& arguments, ProgramOptions& options, std::string& error);

/// The usage text.
std::string ProgramUsage();

/// The score to open at start: the file given, or the level file of the level number given when it
/// exists; empty for none.
QString StartScorePath(const ProgramOptions& options, const Form1& form);

} // namespace scorvia
