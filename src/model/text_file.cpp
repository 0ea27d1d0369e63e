/*
 * Reads and writes small text files in a comma-and-line-end field format, and appends diagnostic
 * lines through them. ReadTextFile splits the raw bytes into fields at commas and line ends,
 * removes the quotes around a quoted field and the surrounding blanks of an unquoted one, and
 * joins the fields with nothing between them. WriteTextFile writes the whole text as one quoted
 * field, so Trace can read the log back, append a line and rewrite the file.
 */
#include "model/text_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace scorvia {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

/// Consumes a comma or one line end (CR LF, LF or CR) at i, if there is one.
void SkipDelimiter(const std::string& s, std::size_t& i) {
    if (i >= s.size()) {
        return;
    }
    if (s[i] == ',') {
        ++i;
    } else if (s[i] == '\r') {
        ++i;
        if (i < s.size() && s[i] == '\n') {
            ++i;
        }
    } else if (s[i] == '\n') {
        ++i;
    }
}

} // namespace

bool ReadTextFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    std::string result;
    std::size_t i = 0;
    // Each pass reads one field and its delimiter and always consumes at least one character, so
    // the loop ends: a comma or line end at i makes an empty field, and SkipDelimiter then steps
    // over it.
    while (i < raw.size()) {
        while (i < raw.size() && IsBlank(raw[i])) {
            ++i;
        }
        if (i < raw.size() && raw[i] == '"') {
            // A quoted field may contain commas and line ends; an unclosed quote runs to the end
            // of the file, leaving i past the end ("ab with no closing quote gives ab).
            std::size_t close = raw.find('"', i + 1);
            if (close == std::string::npos) {
                close = raw.size();
            }
            // A doubled quote is not an escape: "a""b" closes after a, the rest up to the
            // delimiter is skipped, and the field is a.
            result.append(raw, i + 1, close - i - 1);
            i = close + 1;
            // Anything between the closing quote and the delimiter is not part of the field.
            while (i < raw.size() && raw[i] != ',' && !IsLineEnd(raw[i])) {
                ++i;
            }
        } else {
            std::size_t start = i;
            while (i < raw.size() && raw[i] != ',' && !IsLineEnd(raw[i])) {
                ++i;
            }
            std::size_t end = i;
            // Leading blanks were skipped before the branch, so " x , y" reads as "xy".
            while (end > start && IsBlank(raw[end - 1])) {
                --end;
            }
            result.append(raw, start, end - start);
        }
        SkipDelimiter(raw, i);
    }
    text = std::move(result);
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    // Binary mode writes CR LF exactly as given, and trunc drops the old contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    out << '"' << text << "\"\r\n";
    out.close();
    // close flushes the stream, so a failed write also shows up in fail().
    return !out.fail();
}

void Trace(std::string_view message, bool enabled, const std::string& appFolder) {
    if (!enabled) {
        return;
    }
    std::string path = (std::filesystem::path(appFolder) / kTraceFileName).string();
    std::string log;
    if (!ReadTextFile(path, log)) {
        log.clear();
    }
    // The log is stored as one quoted field, so commas and line breaks in earlier messages come
    // back unchanged on the next read.
    log.append(message);
    log.append("\r\n");
    WriteTextFile(path, log);
}

} // namespace scorvia
