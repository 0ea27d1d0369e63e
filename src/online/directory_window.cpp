/*
 * Holds the handlers and message texts of the online directory window, which keep all their state
 * in a DirectoryWindow value. FetchDirectory downloads and parses Directory.xml. frmInet_Load
 * resets the window, then either builds trvDir or returns an error message, and may add one update
 * notice. trvDir_NodeClick records the selection and enables OK only for titles, and the OK and
 * Cancel handlers set SelectedFile and close the window. frmInet_Load returns its message boxes
 * for the caller to show.
 */
#include "online/directory_window.h"

#include "model/score_document.h"

namespace scorvia {

std::string DirectoryAddress(std::string_view serverBase) {
    return LibraryAddress(serverBase, "Directory.xml");
}

DirectoryDocument FetchDirectory(DocumentSource& source, std::string_view serverBase) {
    DirectoryDocument result;
    const FetchResult fetched = source.Fetch(DirectoryAddress(serverBase));
    result.reason = fetched.reason;
    // Without an answer there is nothing to parse, and errorCode keeps its default.
    if (fetched.status == FetchStatus::NoAnswer) {
        result.status = DirectoryFetchStatus::NoAnswer;
        return result;
    }
    const LoadedDocument loaded = ParseFetchedDocument(fetched, false);
    if (loaded) {
        result.status = DirectoryFetchStatus::Ok;
        result.document = loaded.document;
        return result;
    }
    result.accessDenied = fetched.status == FetchStatus::AccessDenied;
    // The HTTP status is preferred; when it is 0 the parse error's code is used, so a 404 shows as
    // "Error Code: 404".
    result.errorCode =
        fetched.httpStatus != 0 ? fetched.httpStatus : static_cast<std::int64_t>(loaded.error.code);
    result.reason = loaded.error.reason;
    return result;
}

std::string DirectoryErrorText(const DirectoryDocument& document, const std::string& newLine) {
    const char* what = document.accessDenied ? "Hosting Error: Access Denied" : "Directory Not Found";
    return what + newLine + newLine + "Error Code: " + std::to_string(document.errorCode);
}

std::string UpdateNoticeText(const VersionNumber& newer, const std::string& newLine) {
    return "A new version of Scorvia is available." + newLine + "Version " + VersionText(newer) +
           " can be installed through the package or the source Scorvia was installed from.";
}

std::vector<DirectoryMessage> frmInet_Load(DirectoryWindow& w, const DirectoryDocument& document,
                                           const VersionNumber& program, bool& updateAsked,
                                           const std::string& newLine) {
    std::vector<DirectoryMessage> messages;
    w.cmdOKEnabled = false;
    w.BusyPointer = true;
    w.SelectedFile.clear();
    w.UpdateNow = false;
    // The tree is cleared before the status check, so a failed load shows an empty tree rather
    // than the previous directory.
    w.trvDir = DirectoryTree{};
    if (document.status != DirectoryFetchStatus::Ok || !document.document) {
        messages.push_back(
            {DirectoryErrorText(document, newLine), "Online Directory", DirectoryMessageIcon::Critical});
        w.BusyPointer = false;
        return messages;
    }
    w.trvDir = BuildDirectoryTree(*document.document, program);
    // updateAsked belongs to the caller, so the notice appears once for as long as the caller
    // keeps the flag set.
    if (IsNewerVersion(w.trvDir.version, program) && !updateAsked) {
        // Scorvia has no updater of its own: the notice says where an update comes from.
        messages.push_back({UpdateNoticeText(w.trvDir.version, newLine), "Software Update Available",
                            DirectoryMessageIcon::Information});
        updateAsked = true;
    }
    // BuildDirectoryTree adds the root first, so this expands "R".
    w.ExpandedKey = w.trvDir.nodes.empty() ? std::string() : w.trvDir.nodes.front().key;
    w.BusyPointer = false;
    return messages;
}

void trvDir_NodeClick(DirectoryWindow& w, const std::string& key) {
    const DirectoryNode* node = w.trvDir.Find(key);
    if (node == nullptr) {
        return;
    }
    w.SelectedKey = key;
    // Title keys start with "T"; the label becomes the title followed by its composer and opus in
    // child order. Other clicks keep the previous label, and the caption below repeats it.
    if (key.starts_with("T")) {
        w.cmdOKEnabled = true;
        w.lblTitle = node->text;
        for (const DirectoryNode* child : w.trvDir.Children(key)) {
            w.lblTitle += ", " + child->text;
        }
    } else {
        w.cmdOKEnabled = false;
    }
    w.Caption = "Directory - " + w.lblTitle;
}

void cmdOK_Click(DirectoryWindow& w) {
    auto it = w.trvDir.files.find(w.SelectedKey);
    // OK is enabled only after a title click, and a title whose score names no file gives "".
    w.SelectedFile = it == w.trvDir.files.end() ? std::string() : it->second;
    w.Closed = true;
}

void cmdCancel_Click(DirectoryWindow& w) {
    // An empty SelectedFile tells the caller that nothing was chosen, as it does after OK on a
    // title without a file.
    w.SelectedFile.clear();
    w.Closed = true;
}

} // namespace scorvia
