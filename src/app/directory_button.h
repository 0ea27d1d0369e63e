#pragma once

#include "app/score_open.h"
#include "model/document_source.h"
#include "online/directory_window.h"
#include "state/form1.h"
#include "state/window_host.h"

#include <functional>

namespace scorvia {

/// Shows the directory window modally on its model and returns when it has closed.
using DirectoryDialogFunction = std::function<void(DirectoryWindow&)>;

/// The directory button (`Image8` Click, toolbar DIRECTORY): clears the marked notes, fetches the
/// directory from the server base (a server that does not answer at all is "Unable to establish
/// an Internet Connection"), loads the directory window with the update check, shows it, and opens
/// the chosen score the way a local score is opened.
void Image8_Click(Form1& f, WindowHost& host, DocumentSource& source,
                  const DirectoryDialogFunction& showDialog, const ScoreLoadFunction& load);

} // namespace scorvia
