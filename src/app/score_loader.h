#pragma once

#include "model/document_source.h"
#include "model/score_document.h"
#include "state/form1.h"
#include "state/window_host.h"

#include <string>

namespace scorvia {

/// What the loader talks to besides the window state: documents, the connection state, and the
/// window (message boxes, clearing Picture1, the engraving pass, pending events).
struct ScoreLoaderServices {
    DocumentSource& source;
    ConnectionCheck& connection;
    WindowHost& host;
};

/// Where ornament realizations are looked up: Form1::ServerBase, or the application folder (its
/// bundled "xml" library) when none is set.
std::string EffectiveServerBase(const Form1& form);

/// The local level file "sight/Sight<level>.xml" under the application folder.
std::string LevelFilePath(const Form1& form);

/// Reads Form1::Document into the note tables and engraves it: clears Picture1, fills in the
/// layout the file leaves out (LayOutScore), runs the note reader with the window's settings (the
/// window disabled, Timer1 and Timer2 stopped, the progress bar running), gives Picture1 its grey
/// background, runs the engraving pass for a new score and marks the score as shown. Without a host (the
/// command-line tool) only the reader runs.
void ReadLoadedScore(Form1& form, DocumentSource& source, WindowHost* host);

/// Loads the score at Form1::FilePath and shows it. A remote address is only tried when the
/// computer is online (otherwise "Unable to establish an Internet Connection" and nothing
/// changes); a score that is not found is replaced by the local level file of LevelNumber. On
/// failure the controls are enabled again and the error (code and reason) is returned; the
/// caller decides how to show it. Returns an error with code None on success.
LoadError LoadNextLevel(Form1& form, ScoreLoaderServices& services);

} // namespace scorvia
