#pragma once

#include "app/form1.h"
#include "app/prompter.h"
#include "model/document_source.h"
#include "model/note_reader.h"
#include "model/score_document.h"

#include <functional>
#include <string>

namespace scorvia {

/// Steps of a load that belong to other areas; each may be left empty.
struct ScoreLoaderHooks {
    /// The metronome mark's beat unit back to a plain quarter (the reader does this as it starts).
    std::function<void(Form1&)> ResetTempoMark;
    /// The engraving pass's first measure number back to 1 and its vertical shift to 0.
    std::function<void(Form1&)> ResetEngravingStart;
    /// The engraving pass over Form1::Document; the flag is true for a newly loaded score.
    std::function<void(Form1&, bool)> DrawMusic;
    /// Lets the window run pending events while the reader groups notes.
    std::function<void()> PumpEvents;
};

/// What the loader talks to: documents, the connection state, message boxes, the other areas.
struct ScoreLoaderServices {
    DocumentSource& source;
    ConnectionCheck& connection;
    Prompter& prompter;
    ScoreLoaderHooks hooks;
};

/// Where ornament realizations are looked up: Form1::ServerBase, or the application folder (its
/// bundled "xml" library) when none is set.
std::string EffectiveServerBase(const Form1& form);

/// The local level file "sight/Sight<level>.xml" under the application folder.
std::string LevelFilePath(const Form1& form);

/// Reads Form1::Document into the note tables and engraves it: clears Picture1, runs the note
/// reader with the window's settings, gives Picture1 its grey background, runs the engraving pass
/// for a new score and marks the score as shown.
void ReadLoadedScore(Form1& form, DocumentSource& source, const ScoreLoaderHooks& hooks);

/// Loads the score at Form1::FilePath and shows it. A remote address is only tried when the
/// computer is online (otherwise "Unable to establish an Internet Connection" and nothing
/// changes); a score that is not found is replaced by the local level file of LevelNumber. On
/// failure the controls are enabled again and the error (code and reason) is returned; the
/// caller decides how to show it. Returns an error with code None on success.
LoadError LoadNextLevel(Form1& form, ScoreLoaderServices& services);

} // namespace scorvia
