#pragma once

#include "online/version.h"

#include <pugixml.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scorvia {

/// One node of the directory tree `trvDir`; `parent` is "" for the root.
struct DirectoryNode {
    std::string key;
    std::string text;
    std::string parent;
};

/// The directory as the window shows it: the nodes in the order they were added (which is also
/// the tree's order from top to bottom), and for each title node the file it chooses.
struct DirectoryTree {
    std::string versionText; ///< the `version` attribute of `Directory` as written
    VersionNumber version;
    std::vector<DirectoryNode> nodes;
    /// Title key -> the score's folder and file name below "/xml/" ("" when the score names no
    /// file after that title).
    std::map<std::string, std::string> files;

    const DirectoryNode* Find(std::string_view key) const;
    /// The children of a node, in order.
    std::vector<const DirectoryNode*> Children(std::string_view key) const;
};

/// Reads the directory document into the tree. Keys are a letter and running counters that
/// count the nodes added under each parent, starting at 1: "R"; collection "P"+p; grade "G"+p+g;
/// title "T"+p+g+t; composer "C"+p+g+t and opus "O"+p+g+t under their title. A grade's text is
/// its first attribute's name, a space and its `Grade` value ("Grade 3"); its folder is the same
/// followed by "/", or the first attribute's name and "/" without `Grade`. Scores that `program`
/// cannot use are left out, and so is a score whose file would not stay below "/xml/". A node
/// whose key is already in the tree is not added again.
DirectoryTree BuildDirectoryTree(const pugi::xml_document& document, const VersionNumber& program);

/// A path taken from the directory that stays below "/xml/": one or more segments separated by
/// "/", each a safe document name (no "." or "..", no "\", no scheme, drive, query, fragment or
/// escape, no control characters); no leading, trailing or doubled "/".
bool IsSafeLibraryPath(std::string_view path);

} // namespace scorvia
