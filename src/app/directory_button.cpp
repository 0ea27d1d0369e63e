/*
 * Handles the directory button. The directory document is fetched from the effective server base,
 * and each message the directory window's load returns becomes a prompt. The window is then shown
 * through the supplied dialog function, and the chosen file is opened from its library address.
 * IconOf maps each message icon to its prompt icon.
 */
#include "app/directory_button.h"

#include "app/score_loader.h"

namespace scorvia {
namespace {

PromptIcon IconOf(DirectoryMessageIcon icon) {
    switch (icon) {
    case DirectoryMessageIcon::Warning:
        return PromptIcon::Warning;
    case DirectoryMessageIcon::Critical:
        return PromptIcon::Critical;
    case DirectoryMessageIcon::Information:
        break;
    }
    return PromptIcon::Information;
}

} // namespace

void Image8_Click(Form1& f, WindowHost& host, DocumentSource& source,
                  const DirectoryDialogFunction& showDialog, const ScoreLoadFunction& load) {
    // Clicks are ignored while a run is active.
    if (f.run.RunActive) {
        return;
    }
    f.view.MarkedNotes.fill(MarkedNote{});
    f.run.MarkedNotes.fill(MarkedNote{});
    const std::string base = EffectiveServerBase(f);
    f.BusyPointer = true;
    const DirectoryDocument document = FetchDirectory(source, base);
    f.BusyPointer = false;
    // Only a server that gives no answer stops here; every other status goes on to the window
    // load, which reports it as messages.
    if (document.status == DirectoryFetchStatus::NoAnswer) {
        host.prompter().MessageBox("Unable to establish an Internet Connection", "Connection Status",
                                   PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    DirectoryWindow window;
    for (const DirectoryMessage& m :
         frmInet_Load(window, document, ProgramVersion(), f.UpdateAsked, f.NewLine)) {
        host.prompter().MessageBox(m.text, m.title, PromptButtons::Ok, IconOf(m.icon));
    }
    // Without a dialog function nothing is shown, and only a file the load itself selected gets
    // opened.
    if (showDialog) {
        showDialog(window);
    }
    // An empty selection opens nothing.
    if (!window.SelectedFile.empty()) {
        OpenScoreFile(f, host, LibraryAddress(base, window.SelectedFile), load);
    }
}

} // namespace scorvia
