/*
 * Gives lenient access to the text and numbers of pugixml elements: names are compared without a
 * namespace prefix and texts are trimmed. Numbers are read in two ways: ParseNumber needs the
 * whole text to be a finite plain decimal, and LeadingNumber takes whatever number a text starts
 * with. Conversions to 16- and 32-bit integers and Add32 return no value instead of wrapping, and
 * the Read helpers combine NumberOf with them, so a caller keeps its previous value when a number
 * is missing, malformed or too large.
 */
#include "model/xml_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace scorvia {
namespace {

// The four XML white-space characters used by Trim; SkipBlanks uses isspace, which also accepts
// vertical tab and form feed.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Returns the end of the longest number starting at i, or i when there is none: an optional sign,
// then digits with an optional fraction, with at least one digit in total. For example ".5"
// counts, while "-" and "+." do not.
std::size_t NumberEnd(std::string_view s, std::size_t i) {
    std::size_t j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
        ++j;
    }
    const std::size_t digitsStart = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
        ++j;
    }
    std::size_t digits = j - digitsStart;
    if (j < s.size() && s[j] == '.') {
        ++j;
        const std::size_t fracStart = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            ++j;
        }
        digits += j - fracStart;
    }
    if (digits == 0) {
        return i;
    }
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
            ++k;
        }
        const std::size_t expStart = k;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
            ++k;
        }
        // An exponent with no digits is left outside the number, so "2e" and "1e+" end after their
        // first digit.
        if (k > expStart) {
            j = k;
        }
    }
    return j;
}

std::size_t SkipBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    return i;
}

} // namespace

std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsNamed(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && LocalName(node) == name;
}

pugi::xml_node FirstChild(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, name)) {
            return child;
        }
    }
    return {};
}

// Preorder walk: each node is tested before its children, so the first match is in document order,
// and climbing stops at root, so the walk never leaves root's subtree.
pugi::xml_node FindFirstElement(const pugi::xml_node& root, std::string_view name) {
    pugi::xml_node node = root.first_child();
    while (node) {
        if (IsNamed(node, name)) {
            return node;
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs to the nearest ancestor that has a next sibling; reaching root means the subtree
        // is exhausted.
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
        }
        if (!node || node == root) {
            return {};
        }
        node = node.next_sibling();
    }
    return {};
}

std::string_view TextOf(const pugi::xml_node& node) {
    return Trim(node.child_value());
}

std::string_view AttrText(const pugi::xml_node& node, const char* name) {
    return Trim(node.attribute(name).value());
}

std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    // from_chars does not accept a leading plus, so it is removed here ("+1e2" gives 100).
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Only plain decimals: from_chars would also take "inf", "nan" and hexadecimal forms.
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) {
            return std::nullopt;
        }
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to reach the end rejects texts that pass the character filter but are
    // not one number, such as "1-2"; an out-of-range exponent like "1e400" makes from_chars fail
    // and also gives no value.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double LeadingNumber(std::string_view text) {
    const std::size_t i = SkipBlanks(text);
    const std::size_t end = NumberEnd(text, i);
    if (end == i) {
        return 0;
    }
    // strtod reads only a copy of the matched prefix, so it cannot go further than NumberEnd
    // allowed: "0x10" gives 0 and "12a" gives 12. The copy also supplies the terminator that a
    // string_view may lack.
    const std::string number(text.substr(i, end - i));
    const double v = std::strtod(number.c_str(), nullptr);
    // Overflowing exponents would poison every later computation; treat them as no number.
    return std::isfinite(v) ? v : 0;
}

bool StartsWithNumber(std::string_view text) {
    const std::size_t i = SkipBlanks(text);
    return NumberEnd(text, i) > i;
}

std::optional<double> NumberOf(const pugi::xml_node& node) {
    if (!node) {
        return std::nullopt;
    }
    return ParseNumber(node.child_value());
}

std::optional<double> AttrNumber(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        return std::nullopt;
    }
    return ParseNumber(attr.value());
}

std::optional<std::int32_t> Nearest32(double x) {
    if (!std::isfinite(x)) {
        return std::nullopt;
    }
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    double r = std::nearbyint(x);
    // The range is checked on the double before the cast, because converting an out-of-range
    // double to an integer is undefined.
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(r);
}

std::optional<std::int16_t> Nearest16(double x) {
    auto v = Nearest32(x);
    // For example 40000 fits 32 bits but not 16, so there is no value.
    if (!v || *v < std::numeric_limits<std::int16_t>::min() ||
        *v > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*v);
}

std::optional<std::int32_t> Floor32(double x) {
    if (!std::isfinite(x)) {
        return std::nullopt;
    }
    // Rounds toward minus infinity: -0.5 gives -1.
    double r = std::floor(x);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(r);
}

// On failure target keeps its previous value.
bool ReadNearest16(const pugi::xml_node& node, std::int16_t& target) {
    auto n = NumberOf(node);
    auto v = n ? Nearest16(*n) : std::nullopt;
    if (v) {
        target = *v;
    }
    return v.has_value();
}

bool ReadNearest32(const pugi::xml_node& node, std::int32_t& target) {
    auto n = NumberOf(node);
    auto v = n ? Nearest32(*n) : std::nullopt;
    if (v) {
        target = *v;
    }
    return v.has_value();
}

std::optional<std::int32_t> Add32(std::int64_t a, std::int64_t b) {
    // The sum is taken in 64 bits, so two 32-bit operands cannot overflow before the range check;
    // 2147483647 + 1 gives no value.
    std::int64_t s = a + b;
    if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(s);
}

} // namespace scorvia
