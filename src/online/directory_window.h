#pragma once

#include "model/document_source.h"
#include "online/directory_tree.h"
#include "online/version.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scorvia {

enum class DirectoryMessageIcon { Warning, Information, Critical };

/// A message box the directory asks for; the window layer shows it (always with an OK button).
struct DirectoryMessage {
    std::string text;
    std::string title;
    DirectoryMessageIcon icon = DirectoryMessageIcon::Information;
};

enum class DirectoryFetchStatus {
    Ok,       ///< the document is parsed
    NoAnswer, ///< the server did not answer at all: the computer counts as offline
    Failed,   ///< the server (or the folder) answered, but there is no usable directory
};

/// The directory document as fetched from the server base.
struct DirectoryDocument {
    DirectoryFetchStatus status = DirectoryFetchStatus::Failed;
    std::shared_ptr<pugi::xml_document> document;
    bool accessDenied = false;
    /// The HTTP status when the server answered with an error; otherwise the loader's error code
    /// (1 not found, 2 unreadable, 3 too large, 4 not well-formed XML, 5 wrong encoding, ...).
    std::int64_t errorCode = 0;
    std::string reason;
};

/// serverBase + "/xml/Directory.xml".
std::string DirectoryAddress(std::string_view serverBase);

/// Fetches and parses the directory. A server that sends any answer, even an error, is online.
DirectoryDocument FetchDirectory(DocumentSource& source, std::string_view serverBase);

/// The text of the message for a directory that could not be loaded ("Directory Not Found" or
/// "Hosting Error: Access Denied", a blank line, "Error Code: " and the code).
std::string DirectoryErrorText(const DirectoryDocument& document, const std::string& newLine);

/// The directory window `frmInet`: its controls and its result, without any widget. The window
/// layer paints it and forwards the events.
struct DirectoryWindow {
    std::string Caption = "Directory";
    bool cmdOKEnabled = false;
    bool BusyPointer = false;
    bool Closed = false;
    std::string lblTitle;     ///< hidden label: the chosen title and its details
    DirectoryTree trvDir;     ///< empty when the directory could not be loaded
    std::string SelectedKey;  ///< the node last clicked
    std::string ExpandedKey;  ///< the node expanded when the tree is shown
    std::string SelectedFile; ///< the chosen score below "/xml/", "" when nothing was chosen
    bool UpdateNow = false;   ///< never set: Scorvia does not update itself
};

/// `frmInet` Load: builds the tree from the fetched directory and makes the update check. Returns
/// the messages to show, in order: the failure to load the directory, or the notice of a newer
/// version (only while updateAsked is false; it is then set).
std::vector<DirectoryMessage> frmInet_Load(DirectoryWindow& w, const DirectoryDocument& document,
                                           const VersionNumber& program, bool& updateAsked,
                                           const std::string& newLine = "\r\n");

/// A click on a tree node: a title enables OK and becomes the caption with its details; any other
/// node disables OK.
void trvDir_NodeClick(DirectoryWindow& w, const std::string& key);

/// OK: SelectedFile becomes the file of the clicked title, and the window closes.
void cmdOK_Click(DirectoryWindow& w);

/// Cancel: the window closes and SelectedFile stays empty.
void cmdCancel_Click(DirectoryWindow& w);

/// The text of the newer-version notice.
std::string UpdateNoticeText(const VersionNumber& newer, const std::string& newLine);

} // namespace scorvia
