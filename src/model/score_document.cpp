/*
 * Turns fetched bytes into a shared pugixml tree or a coded load error. ParseMusicXml unpacks a
 * zip through ExtractRootfile when the bytes start with a zip signature, then ParseXml chooses how
 * to read the text. Self-describing UTF-16 or UTF-32 is checked and left to the parser's own
 * detection, while 8-bit text declared as Latin-1 or windows-1252 is converted to UTF-8 first and
 * anything else must already be valid UTF-8. A parsed tree may then be required to hold
 * score-partwise and is always passed to BoundScoreValues; ParseFetchedDocument maps each fetch
 * status to a load error, and LoadMusicXml chains fetch and parse.
 */
#include "model/score_document.h"

#include "model/score_limits.h"
#include "model/xml_text.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace scorvia {
namespace {

// Compares by unsigned byte value, so prefix entries above 0x7F match even where char is signed;
// input shorter than the prefix never matches.
bool HasPrefix(const std::string& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < prefix.size()) {
        return false;
    }
    std::size_t i = 0;
    for (unsigned char b : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != b) {
            return false;
        }
    }
    return true;
}

// The first signature opens a local file entry; the second is the end-of-central-directory record,
// which is all an empty archive contains.
bool IsZip(const std::string& bytes) {
    return HasPrefix(bytes, {'P', 'K', 3, 4}) || HasPrefix(bytes, {'P', 'K', 5, 6});
}

// Case-insensitive, so "Song.MXL" matches; a location shorter than four characters never does.
bool HasCompressedSuffix(const std::string& location) {
    if (location.size() < 4) {
        return false;
    }
    std::string suffix = location.substr(location.size() - 4);
    for (char& c : suffix) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return suffix == ".mxl";
}

/// Unicode text whose encoding the parser recognises by itself: a byte order mark or the UTF-16 /
/// UTF-32 pattern of "<".
bool IsSelfDescribingUnicode(const std::string& bytes) {
    // The two-byte patterns also catch UTF-32: FF FE 00 00 starts with FF FE, and "<" in UTF-32
    // little-endian starts with '<' 0, so UnicodeFormOf must tell these apart.
    return HasPrefix(bytes, {0xFE, 0xFF}) || HasPrefix(bytes, {0xFF, 0xFE}) ||
           HasPrefix(bytes, {0, 0, 0xFE, 0xFF}) || HasPrefix(bytes, {0, '<'}) || HasPrefix(bytes, {'<', 0}) ||
           HasPrefix(bytes, {0, 0, 0, '<'});
}

/// The UTF-16 or UTF-32 form of self-describing text, told the way the parser tells it.
struct UnicodeForm {
    std::size_t unitBytes;
    bool bigEndian;
    const char* name;
};

// The four-byte patterns are tested first because each also begins with a two-byte pattern; for
// example "<" as 3C 00 00 00 would otherwise be taken as UTF-16 little-endian.
UnicodeForm UnicodeFormOf(const std::string& bytes) {
    if (HasPrefix(bytes, {0, 0, 0xFE, 0xFF}) || HasPrefix(bytes, {0, 0, 0, '<'})) {
        return {4, true, "UTF-32"};
    }
    if (HasPrefix(bytes, {0xFF, 0xFE, 0, 0}) || HasPrefix(bytes, {'<', 0, 0, 0})) {
        return {4, false, "UTF-32"};
    }
    if (HasPrefix(bytes, {0xFE, 0xFF}) || HasPrefix(bytes, {0, '<'})) {
        return {2, true, "UTF-16"};
    }
    // Reached for FF FE or '<' 0 not followed by two zero bytes.
    return {2, false, "UTF-16"};
}

/// Why UTF-16 / UTF-32 text is not valid (a partial code unit, a surrogate without its partner, a
/// code point past Unicode), or "" when it is. The parser would pass such text on silently.
std::string UnicodeFault(const std::string& bytes, const UnicodeForm& form) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // Checked before decoding so that every unit read below lies wholly inside the buffer; for
    // example 7 bytes of UTF-16 fail here.
    if (n % form.unitBytes != 0) {
        return "the length is not a whole number of " + std::to_string(form.unitBytes) + "-byte code units";
    }
    // Builds one code unit in the form's byte order; for little-endian UTF-16 bytes 3C 00, k=0
    // reads s[at+1]=0x00 and k=1 reads s[at]=0x3C, giving 0x003C.
    const auto unit = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < form.unitBytes; ++k) {
            const std::size_t b = form.bigEndian ? k : form.unitBytes - 1 - k;
            v = (v << 8) | s[at + b];
        }
        return v;
    };
    for (std::size_t i = 0; i < n; i += form.unitBytes) {
        const std::uint32_t u = unit(i);
        const std::string where = " at offset " + std::to_string(i);
        if (form.unitBytes == 4) {
            // In UTF-32 each unit is a code point, so surrogate values and anything past 0x10FFFF
            // are refused directly.
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
                return "invalid code point" + where;
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return "unpaired low surrogate" + where;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            // Because n is a whole number of 2-byte units, i + 2 < n guarantees a complete unit
            // after this one.
            if (i + 2 >= n || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) {
                return "unpaired high surrogate" + where;
            }
            // Steps over the low half; the loop's own increment then passes the high half.
            i += 2;
        }
    }
    return {};
}

// ASCII-only and independent of the locale, which is enough for encoding names.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

/// The encoding named in the XML declaration of an 8-bit file, lower-cased ("" when none).
std::string DeclaredEncoding(const std::string& bytes) {
    // Start is 3 only when at least three bytes exist, so compare never begins past the end; a
    // shorter file simply compares unequal.
    std::size_t start = HasPrefix(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    if (bytes.compare(start, 5, "<?xml") != 0) {
        return {};
    }
    std::size_t end = bytes.find("?>", start);
    // The whole file is searched, but a close found more than 400 bytes after the start counts as
    // no declaration.
    if (end == std::string::npos || end > start + 400) {
        return {};
    }
    std::string_view decl(bytes.data() + start, end - start);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    // Either quote character opens the value and the same one must close it; for
    // encoding='ISO-8859-1' the result is "iso-8859-1".
    std::size_t quote = decl.find_first_of("\"'", at);
    if (quote == std::string_view::npos) {
        return {};
    }
    std::size_t close = decl.find(decl[quote], quote + 1);
    if (close == std::string_view::npos) {
        return {};
    }
    return Lower(decl.substr(quote + 1, close - quote - 1));
}

/// Offset of the first byte that breaks UTF-8, or npos when all of it is valid.
/// multiByte tells whether any character needed more than one byte.
std::size_t FirstInvalidUtf8(const std::string& bytes, bool& multiByte) {
    // Lead bytes 0xC0, 0xC1 and those above 0xF4 are refused at once, since they could only start
    // overlong or out-of-range sequences.
    multiByte = false;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        // A sequence cut off by the end of the buffer is reported at its lead byte.
        if (i + len > n) {
            return i;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return i;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Two-byte overlong forms are already excluded by the lead-byte range; E0 80 80 decodes to
        // 0, below 0x800, and is refused here.
        bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        // ED A0 80 decodes to U+D800, a surrogate, and F4 90 80 80 to a value past 0x10FFFF; both
        // are refused.
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return i;
        }
        // Set only after a complete valid sequence, so pure ASCII leaves it false.
        multiByte = true;
        i += len;
    }
    return std::string::npos;
}

// Emits at most three bytes, which covers all its callers: table entries are 16-bit and other
// inputs are single bytes; 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

/// windows-1252 to UTF-8. ISO-8859-1 files are decoded the same way, as browsers do: their bytes
/// 0x80..0x9F are almost always meant as windows-1252 punctuation.
std::string Cp1252ToUtf8(const std::string& bytes) {
    static constexpr std::array<std::uint16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    // Only a starting capacity; each byte above 0x7F grows to two or three output bytes.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        // Bytes 0x80..0x9F are looked up at index c - 0x80; every other byte is taken as its own
        // code point.
        AppendUtf8(out, (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c);
    }
    return out;
}

// The name arrives lower-cased from DeclaredEncoding, so only these exact spellings match.
bool IsLatinFamily(const std::string& encoding) {
    return encoding == "iso-8859-1" || encoding == "iso_8859-1" || encoding == "latin1" ||
           encoding == "latin-1" || encoding == "l1" || encoding == "windows-1252" || encoding == "cp1252";
}

// No declaration counts as compatible because XML defaults to UTF-8, and ASCII is a subset of
// UTF-8.
bool IsUtf8Compatible(const std::string& encoding) {
    return encoding.empty() || encoding == "utf-8" || encoding == "utf8" || encoding == "us-ascii" ||
           encoding == "ascii";
}

// The document stays null, so the result tests false.
LoadedDocument Fail(LoadErrorCode code, std::string reason) {
    LoadedDocument result;
    result.error = {code, std::move(reason)};
    return result;
}

} // namespace

LoadedDocument ParseXml(const std::string& bytes) {
    auto document = std::make_shared<pugi::xml_document>();
    pugi::xml_parse_result parsed;
    constexpr unsigned kOptions = pugi::parse_default;
    if (IsSelfDescribingUnicode(bytes)) {
        const UnicodeForm form = UnicodeFormOf(bytes);
        if (std::string fault = UnicodeFault(bytes, form); !fault.empty()) {
            return Fail(LoadErrorCode::BadEncoding, std::string("invalid ") + form.name + ": " + fault);
        }
        parsed = document->load_buffer(bytes.data(), bytes.size(), kOptions, pugi::encoding_auto);
    } else {
        std::string declared = DeclaredEncoding(bytes);
        bool multiByte = false;
        std::size_t bad = FirstInvalidUtf8(bytes, multiByte);
        bool utf8Bom = HasPrefix(bytes, {0xEF, 0xBB, 0xBF});
        // A file declaring Latin-1 that already holds valid multi-byte UTF-8, such as C3 A9, is
        // read as UTF-8 instead of being encoded twice; pure ASCII is converted, which leaves it
        // unchanged.
        if (IsLatinFamily(declared) && !utf8Bom && !(bad == std::string::npos && multiByte)) {
            std::string converted = Cp1252ToUtf8(bytes);
            parsed = document->load_buffer(converted.data(), converted.size(), kOptions, pugi::encoding_utf8);
        } else if (bad != std::string::npos) {
            std::string name = declared.empty() ? "none" : declared;
            if (IsUtf8Compatible(declared) || IsLatinFamily(declared) || declared.rfind("utf-", 0) == 0) {
                return Fail(LoadErrorCode::BadEncoding, "invalid UTF-8 at offset " + std::to_string(bad) +
                                                            " (declared encoding: " + name + ")");
            }
            return Fail(LoadErrorCode::BadEncoding, "unsupported encoding " + name);
        } else {
            // Valid UTF-8 is read as UTF-8 whatever the declaration claims (a common export fault).
            parsed = document->load_buffer(bytes.data(), bytes.size(), kOptions, pugi::encoding_utf8);
        }
    }
    // For converted Latin input the offset counts bytes of the converted UTF-8 text, not of the
    // file.
    if (!parsed) {
        return Fail(LoadErrorCode::ParseError,
                    std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
    }
    LoadedDocument result;
    result.document = std::move(document);
    return result;
}

pugi::xml_node FindScorePartwise(const pugi::xml_document& document) {
    return FindFirstElement(document, "score-partwise");
}

LoadedDocument ParseMusicXml(const std::string& bytes, bool requireScore) {
    LoadedDocument result;
    if (IsZip(bytes)) {
        std::string root;
        LoadError error;
        if (!ExtractRootfile(bytes, root, error)) {
            return Fail(error.code, error.reason);
        }
        result = ParseXml(root);
    } else {
        result = ParseXml(bytes);
    }
    // The root element's name goes into the reason, or "none" when the tree has no element.
    if (result && requireScore && !FindScorePartwise(*result.document)) {
        pugi::xml_node root = result.document->document_element();
        std::string name = root ? root.name() : "";
        return Fail(LoadErrorCode::NotScorePartwise,
                    "no score-partwise element (root element: " + (name.empty() ? "none" : name) + ")");
    }
    // Runs on every successful parse, whether or not a score was required.
    if (result) {
        BoundScoreValues(*result.document);
    }
    return result;
}

LoadedDocument ParseFetchedDocument(const FetchResult& fetched, bool requireScore,
                                    const std::string& location) {
    switch (fetched.status) {
    case FetchStatus::Ok: {
        LoadedDocument loaded = ParseMusicXml(fetched.bytes, requireScore);
        // Only a failed parse is relabelled; the parser's reason is kept after the new prefix.
        if (!loaded && !IsZip(fetched.bytes) && HasCompressedSuffix(location)) {
            loaded.error = {LoadErrorCode::BadArchive,
                            "not a compressed MusicXML archive (no zip signature): " + loaded.error.reason};
        }
        return loaded;
    }
    case FetchStatus::NotFound:
        return Fail(LoadErrorCode::NotFound, fetched.reason);
    case FetchStatus::TooLarge:
        return Fail(LoadErrorCode::TooLarge, fetched.reason);
    case FetchStatus::Unsupported:
        return Fail(LoadErrorCode::Unsupported, fetched.reason);
    case FetchStatus::AccessDenied:
        return Fail(LoadErrorCode::AccessDenied, fetched.reason);
    case FetchStatus::NoAnswer:
        return Fail(LoadErrorCode::NoConnection, fetched.reason);
    // Failed and any status not listed above end as ReadFailed.
    case FetchStatus::Failed:
        break;
    }
    return Fail(LoadErrorCode::ReadFailed, fetched.reason);
}

LoadedDocument LoadMusicXml(DocumentSource& source, const std::string& location, bool requireScore) {
    return ParseFetchedDocument(source.Fetch(location), requireScore, location);
}

} // namespace scorvia
