#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace scorvia {

/// Appends s to out as a JSON string literal. Quotes and backslashes are escaped, and control
/// characters (and DEL) are written as \u00XX so that no raw control byte reaches a JSON line.
inline void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += '"';
}

/// s as a JSON string literal (see AppendJsonString).
inline std::string JsonString(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    AppendJsonString(out, s);
    return out;
}

} // namespace scorvia
