#pragma once

#include "model/document_source.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace scorvia {

/// Why a score could not be loaded. The numbers are what the command-line tool prints.
enum class LoadErrorCode : int {
    None = 0,
    NotFound = 1,         ///< no file (or server document) at that address
    ReadFailed = 2,       ///< it exists but could not be read
    TooLarge = 3,         ///< larger than kMaxDocumentBytes (file or compressed entry)
    ParseError = 4,       ///< not well-formed XML; the reason holds the parser's text and offset
    BadEncoding = 5,      ///< bytes that do not match the encoding the file declares
    NotScorePartwise = 6, ///< well-formed, but no score-partwise element
    BadArchive = 7,       ///< a compressed score that is not a readable zip archive
    NoRootfile = 8,       ///< a compressed score without META-INF/container.xml or its rootfile
    NoConnection = 9,     ///< a remote address while the computer is offline
    Unsupported = 10,     ///< an address this build cannot fetch
    AccessDenied = 11,    ///< the server refused the document
};

/// A load failure: the code and the reason text shown to the user.
struct LoadError {
    LoadErrorCode code = LoadErrorCode::None;
    std::string reason;
};

/// A parsed document, or the error that prevented it. The document is shared so that the window
/// state, the reader and the engraving can hold the same tree.
struct LoadedDocument {
    std::shared_ptr<pugi::xml_document> document;
    LoadError error;
    explicit operator bool() const { return document != nullptr; }
};

/// Parses the bytes of a MusicXML file: plain XML in UTF-8, UTF-16 or UTF-32 (with or without a
/// byte order mark), ISO-8859-1 / windows-1252 when the declaration says so, or compressed MusicXML
/// (a zip archive, read through META-INF/container.xml). With requireScore a document without
/// score-partwise is refused. Bytes that match no supported encoding are refused, never guessed.
LoadedDocument ParseMusicXml(const std::string& bytes, bool requireScore);

/// Plain XML only (no archive), with the encoding rules above.
LoadedDocument ParseXml(const std::string& bytes);

/// Parses what a source fetched from `location`, or turns its failure into the load error. A file
/// named .mxl that is not a zip archive and does not read as MusicXML either is a bad archive: the
/// XML parser's complaint about compressed bytes would only mislead.
LoadedDocument ParseFetchedDocument(const FetchResult& fetched, bool requireScore,
                                    const std::string& location = {});

/// Fetches location from source and parses it as above.
LoadedDocument LoadMusicXml(DocumentSource& source, const std::string& location, bool requireScore);

/// The first score-partwise element in document order, or an empty handle.
pugi::xml_node FindScorePartwise(const pugi::xml_document& document);

/// The entry that META-INF/container.xml names as the score, read out of a zip archive in memory.
/// On failure returns false and fills error (BadArchive, NoRootfile or TooLarge).
bool ExtractRootfile(const std::string& archive, std::string& rootBytes, LoadError& error);

} // namespace scorvia
