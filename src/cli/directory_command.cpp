/*
 * Runs the command-line directory listing. It reads the --server and --choose pairs, fetches the
 * directory document from the effective server base and fills a directory window from it. Each
 * tree node and the update check are then written to standard output as JSON lines. With --choose
 * it clicks that node, presses OK if the window enables it or Cancel if not, prints the selected
 * file and, when one was chosen, loads its score through a headless host to report the note count.
 * Bad arguments exit with 2; fetch, load and output failures exit with 1.
 */
#include "cli/directory_command.h"

#include "app/headless_host.h"
#include "app/score_loader.h"
#include "model/json_text.h"
#include "online/directory_window.h"
#include "state/form1.h"
#include "ui/network_source.h"

#include <iostream>

namespace scorvia {
namespace {

int Usage() {
    std::cerr << "usage: scorvia-cli directory [--server BASE] [--choose KEY]\n";
    return 2;
}

} // namespace

int DirectoryCommand(const std::vector<std::string>& args, const std::string& appFolder) {
    std::string server;
    std::string choose;
    bool choosing = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Each option needs a value after it. A flag at the end, or any other word, ends the
        // command with the usage text. If an option is repeated, its last value wins.
        if ((args[i] == "--server" || args[i] == "--choose") && i + 1 < args.size()) {
            (args[i] == "--server" ? server : choose) = args[i + 1];
            // Only --choose turns on the choice step, so an empty KEY still counts as a choice.
            choosing = choosing || args[i] == "--choose";
            ++i;
        } else {
            return Usage();
        }
    }

    Form1 form;
    form.AppPath = appFolder;
    form.ServerBase = server;
    const std::string base = EffectiveServerBase(form);
    NetworkDocumentSource source;
    const DirectoryDocument document = FetchDirectory(source, base);
    // No answer fails before the window is built. Any other status that is not Ok passes through
    // frmInet_Load first and is reported after it.
    if (document.status == DirectoryFetchStatus::NoAnswer) {
        std::cerr << "Unable to establish an Internet Connection\n";
        return 1;
    }
    DirectoryWindow window;
    // The update notice is a window message; here the update line says the same.
    bool updateAsked = true;
    frmInet_Load(window, document, ProgramVersion(), updateAsked, "\n");
    if (document.status != DirectoryFetchStatus::Ok) {
        std::cerr << DirectoryErrorText(document, "\n") << "\n";
        return 1;
    }
    std::ios::sync_with_stdio(false);
    for (const DirectoryNode& n : window.trvDir.nodes) {
        std::cout << "{\"key\": " << JsonString(n.key) << ", \"text\": " << JsonString(n.text)
                  << ", \"parent\": " << JsonString(n.parent) << "}\n";
    }
    std::cout << "{\"update\": {\"available\": "
              << (IsNewerVersion(window.trvDir.version, ProgramVersion()) ? "true" : "false")
              << ", \"version\": " << JsonString(VersionText(window.trvDir.version)) << "}}\n";
    if (!choosing) {
        std::cout.flush();
        // Even after a full listing, a failed write to standard output turns the exit code into 1.
        return std::cout ? 0 : 1;
    }

    trvDir_NodeClick(window, choose);
    if (window.cmdOKEnabled) {
        cmdOK_Click(window);
    } else {
        cmdCancel_Click(window);
    }
    std::cout << "{\"SelectedFile\": " << JsonString(window.SelectedFile) << "}\n";
    int rc = 0;
    // An empty SelectedFile, as after Cancel, skips the load and keeps exit code 0.
    if (!window.SelectedFile.empty()) {
        // As the window loads it, falling back to the level file when the score is not found.
        form.FilePath = LibraryAddress(base, window.SelectedFile);
        HeadlessHost host(form);
        AssumeConnected connection;
        ScoreLoaderServices services{source, connection, host};
        const LoadError error = LoadNextLevel(form, services);
        const bool loaded = error.code == LoadErrorCode::None;
        std::cout << "{\"loaded\": " << (loaded ? "true" : "false")
                  << ", \"notes\": " << (loaded ? form.score.NoteCount : 0) << "}\n";
        if (!loaded) {
            std::cerr << "error " << static_cast<int>(error.code) << ": " << error.reason << "\n";
            rc = 1;
        }
    }
    std::cout.flush();
    return std::cout ? rc : 1;
}

} // namespace scorvia
