/*
 * Opens a compressed score held in memory and extracts its main document. ExtractRootfile wraps
 * the bytes in a libzip source, reads META-INF/container.xml under a small limit, parses it, takes
 * the first rootfile path it names, and reads that entry under kMaxDocumentBytes. Each step that
 * fails fills error with its own code and reason and returns false. The two closer types release
 * the archive and any opened entry on every return path, so the early returns need no cleanup of
 * their own.
 */
#include "model/score_document.h"

#include "model/xml_text.h"

#include <zip.h>

#include <memory>

namespace scorvia {
namespace {

/// The container file is a few hundred bytes; anything beyond this is not a container.
constexpr std::size_t kMaxContainerBytes = std::size_t{1} << 20;

// zip_discard closes without writing anything back, which suits an archive opened read-only from a
// buffer.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

/// Reads one entry, refusing to hold more than limit bytes whatever its header claims.
bool ReadEntry(zip_t* archive, zip_int64_t index, std::size_t limit, std::string& out, LoadError& error,
               const std::string& name) {
    // The size in the header may be absent or untrue, so it is only a first check; the read loop
    // enforces the limit again on the bytes actually received.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_SIZE) && st.size > limit) {
        error = {LoadErrorCode::TooLarge,
                 name + " in the archive is larger than " + std::to_string(limit) + " bytes"};
        return false;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        error = {LoadErrorCode::BadArchive,
                 "cannot open " + name + " in the archive: " + zip_strerror(archive)};
        return false;
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            error = {LoadErrorCode::BadArchive,
                     "cannot read " + name + " in the archive: " + zip_file_strerror(file.get())};
            return false;
        }
        // zip_fread returns 0 at the end of the entry, which is the only successful exit.
        if (got == 0) {
            return true;
        }
        // Checked before appending, so out never exceeds limit: with the 1 MiB container limit, a
        // chunk that would bring it one byte past 1 MiB fails with TooLarge.
        if (out.size() + static_cast<std::size_t>(got) > limit) {
            error = {LoadErrorCode::TooLarge,
                     name + " in the archive is larger than " + std::to_string(limit) + " bytes"};
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

/// full-path of the first rootfile that names one ("" when none).
std::string RootfilePath(const pugi::xml_document& container) {
    pugi::xml_node root = container.document_element();
    // Only rootfiles children of the root element are searched, and the first rootfile with a
    // non-empty full-path wins; any later rootfile is ignored.
    for (pugi::xml_node files = root.first_child(); files; files = files.next_sibling()) {
        if (!IsNamed(files, "rootfiles")) {
            continue;
        }
        for (pugi::xml_node file = files.first_child(); file; file = file.next_sibling()) {
            if (IsNamed(file, "rootfile") && !AttrText(file, "full-path").empty()) {
                return std::string(AttrText(file, "full-path"));
            }
        }
    }
    return {};
}

} // namespace

bool ExtractRootfile(const std::string& archiveBytes, std::string& rootBytes, LoadError& error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The last-but-one argument 0 means the source does not free the buffer, so archiveBytes must
    // stay alive while the archive is open, which holds within this call.
    zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &zerr);
    if (!source) {
        error = {LoadErrorCode::BadArchive,
                 std::string("cannot read the archive: ") + zip_error_strerror(&zerr)};
        zip_error_fini(&zerr);
        return false;
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    if (!archive) {
        // When opening fails the caller still owns the source, so it is freed here; after a
        // successful open the archive owns it and ZipCloser releases both.
        zip_source_free(source);
        error = {LoadErrorCode::BadArchive,
                 std::string("not a readable zip archive: ") + zip_error_strerror(&zerr)};
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);

    const std::string containerName = "META-INF/container.xml";
    zip_int64_t containerIndex = zip_name_locate(archive.get(), containerName.c_str(), 0);
    if (containerIndex < 0) {
        error = {LoadErrorCode::NoRootfile, "the archive has no " + containerName};
        return false;
    }
    std::string containerBytes;
    if (!ReadEntry(archive.get(), containerIndex, kMaxContainerBytes, containerBytes, error, containerName)) {
        return false;
    }
    LoadedDocument container = ParseXml(containerBytes);
    if (!container) {
        error = {LoadErrorCode::NoRootfile, containerName + " is unreadable: " + container.error.reason};
        return false;
    }
    std::string path = RootfilePath(*container.document);
    if (path.empty()) {
        error = {LoadErrorCode::NoRootfile, containerName + " names no rootfile"};
        return false;
    }
    zip_int64_t rootIndex = zip_name_locate(archive.get(), path.c_str(), 0);
    // A full-path written with a leading "/" is retried without it when the name as written is not
    // found.
    if (rootIndex < 0 && path.front() == '/') {
        rootIndex = zip_name_locate(archive.get(), path.c_str() + 1, 0);
    }
    if (rootIndex < 0) {
        error = {LoadErrorCode::NoRootfile, "the rootfile " + path + " is not in the archive"};
        return false;
    }
    // The rootfile is read under the document limit, not the much smaller container limit.
    return ReadEntry(archive.get(), rootIndex, kMaxDocumentBytes, rootBytes, error, path);
}

} // namespace scorvia
