/*
 * Turns the directory server's XML document into the flat node list that the directory window
 * shows as a tree. BuildDirectoryTree walks Directory, collections, grades and scores, skipping
 * anything that is not an element, and adds nodes through a TreeBuilder that refuses duplicate
 * keys. Scores are filtered by version and by the safety of their file paths before AddScore adds
 * their titles, composers and opuses. Each added title also gets an entry in files, and Find and
 * Children search the node list in order.
 */
#include "online/directory_tree.h"

#include "model/document_source.h"
#include "model/xml_text.h"

#include <set>

namespace scorvia {
namespace {

/// Adds nodes while keeping keys unique, as a tree view does.
class TreeBuilder {
public:
    explicit TreeBuilder(DirectoryTree& tree) : m_tree(tree) {}

    // Returns false and leaves the tree unchanged for a key already added. The callers then do not
    // advance their counter, so the next element tries the same number again.
    bool Add(std::string key, std::string text, std::string parent) {
        if (!m_keys.insert(key).second) {
            return false;
        }
        m_tree.nodes.push_back({std::move(key), std::move(text), std::move(parent)});
        return true;
    }

private:
    DirectoryTree& m_tree;
    std::set<std::string> m_keys;
};

std::string ElementText(const pugi::xml_node& node) {
    return std::string(TextOf(node));
}

/// For each Title of a score element, the first FileName after it in the same score.
std::vector<std::string> FilesAfterTitles(const pugi::xml_node& score) {
    std::vector<std::string> files;
    std::size_t pending = 0; // titles still waiting for their file
    for (pugi::xml_node child = score.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "Title")) {
            files.emplace_back();
            ++pending;
        } else if (IsNamed(child, "FileName")) {
            for (std::size_t i = files.size() - pending; i < files.size(); ++i) {
                files[i] = ElementText(child);
            }
            pending = 0;
        }
    }
    return files;
}

// Every FileName in the score is checked, even one that follows no title, and a single unsafe name
// drops the whole score.
bool ScoreFilesAreSafe(const std::string& folder, const pugi::xml_node& score) {
    for (pugi::xml_node child = score.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "FileName") && !IsSafeLibraryPath(folder + ElementText(child))) {
            return false;
        }
    }
    return true;
}

// titles and lastTitle belong to the grade and carry over between its scores, so title numbers
// keep counting and a Composer before any Title in a later score attaches to the previous score's
// last title.
void AddScore(TreeBuilder& builder, DirectoryTree& tree, const pugi::xml_node& score,
              const std::string& gradeKey, const std::string& folder, const std::string& counters,
              int& titles, std::string& lastTitle) {
    const std::vector<std::string> files = FilesAfterTitles(score);
    std::size_t titleIndex = 0;
    for (pugi::xml_node child = score.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "Title")) {
            // For example, with grade counters "12" and two titles already added, this title's key
            // is "T123".
            std::string number = counters + std::to_string(titles + 1);
            if (builder.Add("T" + number, ElementText(child), gradeKey)) {
                ++titles;
                lastTitle = number;
                const std::string& file = files[titleIndex];
                tree.files["T" + number] = file.empty() ? std::string() : folder + file;
            }
            // Counts titles that were refused too, so the index stays aligned with
            // FilesAfterTitles.
            ++titleIndex;
        } else if ((IsNamed(child, "Composer") || IsNamed(child, "Opus")) && !lastTitle.empty()) {
            const char letter = IsNamed(child, "Composer") ? 'C' : 'O';
            // A second Composer or Opus for the same title produces the same key, and the builder
            // drops it.
            builder.Add(letter + lastTitle, ElementText(child), "T" + lastTitle);
        }
    }
}

} // namespace

const DirectoryNode* DirectoryTree::Find(std::string_view key) const {
    for (const DirectoryNode& n : nodes) {
        if (n.key == key) {
            return &n;
        }
    }
    return nullptr;
}

std::vector<const DirectoryNode*> DirectoryTree::Children(std::string_view key) const {
    std::vector<const DirectoryNode*> children;
    for (const DirectoryNode& n : nodes) {
        if (n.parent == key && !n.key.empty()) {
            children.push_back(&n);
        }
    }
    return children;
}

DirectoryTree BuildDirectoryTree(const pugi::xml_document& document, const VersionNumber& program) {
    DirectoryTree tree;
    TreeBuilder builder(tree);
    const pugi::xml_node root = FirstChild(document, "Directory");
    tree.versionText = root.attribute("version").value();
    tree.version = ParseVersion(tree.versionText);
    // The root is added first, even when the document has no Directory element, in which case its
    // version text is "".
    builder.Add("R", "Directory " + tree.versionText, "");

    int collections = 0;
    for (pugi::xml_node collection = root.first_child(); collection; collection = collection.next_sibling()) {
        if (collection.type() != pugi::node_element) {
            continue;
        }
        const std::string p = std::to_string(collections + 1);
        if (!builder.Add("P" + p, collection.attribute("Name").value(), "R")) {
            continue;
        }
        ++collections;
        int grades = 0;
        for (pugi::xml_node grade = collection.first_child(); grade; grade = grade.next_sibling()) {
            if (grade.type() != pugi::node_element) {
                continue;
            }
            // The grade's text uses whatever attribute comes first, and the value is "" when Grade
            // is absent. Concatenated counters can collide: p "1" with g "11" and p "11" with g
            // "1" both give "G111", and the later one is skipped.
            const std::string attributeName = grade.first_attribute().name();
            const pugi::xml_attribute gradeNumber = grade.attribute("Grade");
            const std::string counters = p + std::to_string(grades + 1);
            if (!builder.Add("G" + counters, attributeName + " " + gradeNumber.value(), "P" + p)) {
                continue;
            }
            ++grades;
            const std::string folder =
                gradeNumber ? attributeName + " " + gradeNumber.value() + "/" : attributeName + "/";
            int titles = 0;
            std::string lastTitle;
            for (pugi::xml_node score = grade.first_child(); score; score = score.next_sibling()) {
                if (score.type() != pugi::node_element ||
                    !IsUsableVersion(ParseVersion(score.attribute("version").value()), program) ||
                    !ScoreFilesAreSafe(folder, score)) {
                    continue;
                }
                AddScore(builder, tree, score, "G" + counters, folder, counters, titles, lastTitle);
            }
        }
    }
    return tree;
}

// Splits the path at each "/" and passes every segment to IsSafeDocumentName, including an empty
// one produced by a leading, trailing or doubled slash. "Grade 3/a.xml" checks "Grade 3", then
// "a.xml".
bool IsSafeLibraryPath(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!IsSafeDocumentName(segment)) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

} // namespace scorvia
