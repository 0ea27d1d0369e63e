/*
 * Turns the program's argument list into ProgramOptions, and from those options finds the score to
 * open at start. ParseProgramOptions walks the arguments once, left to right, filling the options.
 * It stops at the first bad argument and leaves a message in error. StartScorePath reads the
 * parsed options and prefers a score path over a level number; it returns a level file only when
 * that file exists.
 */
#include "ui/program_options.h"

#include "state/form1.h"

#include <QFileInfo>

namespace scorvia {

std::string ProgramUsage() {
    return "usage: scorvia [SCORE | LEVEL] [options]\n"
           "  SCORE                 a MusicXML score (.xml, .musicxml, .mxl) to open\n"
           "  LEVEL                 a level number: opens sight/Sight<LEVEL>.xml of the program\n"
           "  --screenshot FILE     save a PNG of the window before quitting (implies --quiet)\n"
           "  --quit-after MS       quit MS milliseconds after start\n"
           "  --size WxH            window size in pixels\n"
           "  --piano               show the on-screen piano\n"
           "  --quiet               no splash and no device dialog at start\n"
           "  --loopback-midi       no MIDI devices of the computer: an in-memory keyboard and output\n"
           "  --server BASE         folder or http(s) address above /xml/ for the directory and the\n"
           "                        ornament realizations (default: the bundled library)\n";
}

bool ParseProgramOptions(const QStringList& arguments, ProgramOptions& options, std::string& error) {
    // Starts at 1 because arguments[0] is the program itself; the value helper can move i past an
    // option's value, so each option consumes its own argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Takes the next argument as the option's value and steps i over it, so that value is
        // never read again as an option or a score. With no next argument it sets error to, say,
        // "--size needs a value" and returns false.
        auto value = [&](QString& out) {
            if (i + 1 >= arguments.size()) {
                error = a.toStdString() + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        QString v;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--screenshot") {
            if (!value(options.screenshot)) {
                return false;
            }
            // A screenshot run skips the splash and the device dialog. It also quits after 3000 ms
            // unless an earlier --quit-after set a time; a later --quit-after still overrides
            // that, because it assigns unconditionally.
            options.quietStart = true;
            if (options.quitAfterMs < 0) {
                options.quitAfterMs = 3000;
            }
        } else if (a == "--quit-after") {
            bool ok = false;
            // The comma expression stores the parsed number before testing ok. A negative value
            // such as -5 parses but is refused by the last test.
            if (!value(v) || (options.quitAfterMs = v.toInt(&ok), !ok) || options.quitAfterMs < 0) {
                // Keeps the message from value() when the value was missing, and otherwise reports
                // a bad number.
                error = error.empty() ? "--quit-after needs a number of milliseconds" : error;
                return false;
            }
        } else if (a == "--size") {
            if (!value(v)) {
                return false;
            }
            // For "800x600" parts is {"800","600"}. Anything that does not split into exactly two
            // parts leaves okW and okH false and reaches the error below. Each side must lie from
            // 100 to 10000 pixels.
            const QStringList parts = v.split('x');
            bool okW = false, okH = false;
            const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
            const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
            if (!okW || !okH || w < 100 || h < 100 || w > 10000 || h > 10000) {
                error = "--size needs WIDTHxHEIGHT in pixels";
                return false;
            }
            options.windowSize = QSize(w, h);
        } else if (a == "--piano") {
            options.showPiano = true;
        } else if (a == "--quiet") {
            options.quietStart = true;
        } else if (a == "--loopback-midi") {
            options.loopbackMidi = true;
        } else if (a == "--server") {
            if (!value(v)) {
                return false;
            }
            options.serverBase = v.toStdString();
        } else if (a.startsWith("--")) {
            error = "unknown option " + a.toStdString();
            return false;
        } else if (options.commandLine.empty()) {
            options.commandLine = a.toStdString();
            bool isNumber = false;
            // An argument that reads wholly as an integer is a level number, so "12" gives
            // levelNumber 12; "12.xml" fails toInt and becomes a score path.
            const int level = a.toInt(&isNumber);
            if (isNumber) {
                if (level < 1 || level > 32767) {
                    error = "a level number runs from 1 to 32767";
                    return false;
                }
                options.levelNumber = level;
            } else {
                options.scorePath = a;
            }
        } else {
            error = "only one score or level can be given";
            return false;
        }
    }
    return true;
}

QString StartScorePath(const ProgramOptions& options, const Form1& form) {
    if (!options.scorePath.isEmpty()) {
        // A relative score path is made absolute against the current directory at this call.
        return QFileInfo(options.scorePath).absoluteFilePath();
    }
    // levelNumber stays 0 when no level was given. Level 7 looks for AppPath +
    // "/sight/Sight7.xml", and a missing file yields the empty result, just like giving no
    // argument.
    if (options.levelNumber > 0) {
        const QString level = QString::fromStdString(form.AppPath) +
                              QStringLiteral("/sight/Sight%1.xml").arg(options.levelNumber);
        if (QFileInfo::exists(level)) {
            return level;
        }
    }
    return {};
}

} // namespace scorvia
