#include "engrave/xml_values.h"

#include <cctype>
#include <cmath>

namespace scorvia {

namespace {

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

double LenientNumber(std::string_view text) {
    const std::size_t i = SkipBlanks(text);
    const std::size_t end = NumberEnd(text, i);
    if (end == i) {
        return 0;
    }
    const std::string number(text.substr(i, end - i));
    const double v = std::strtod(number.c_str(), nullptr);
    // Overflowing exponents would poison every later computation; treat them as no number.
    return std::isfinite(v) ? v : 0;
}

bool HasLeadingNumber(std::string_view text) {
    const std::size_t i = SkipBlanks(text);
    return NumberEnd(text, i) > i;
}

pugi::xml_node NextElement(pugi::xml_node n) {
    for (pugi::xml_node s = n.next_sibling(); s; s = s.next_sibling()) {
        if (s.type() == pugi::node_element) {
            return s;
        }
    }
    return {};
}

pugi::xml_node PreviousElement(pugi::xml_node n) {
    for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling()) {
        if (s.type() == pugi::node_element) {
            return s;
        }
    }
    return {};
}

pugi::xml_node FirstElement(pugi::xml_node n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            return c;
        }
    }
    return {};
}

std::string_view BaseName(pugi::xml_node n) {
    std::string_view name = n.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace scorvia
