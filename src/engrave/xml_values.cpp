/*
 * Helpers over pugixml nodes for reading a score file. Number parsing is passed on to the model's
 * lenient text readers. Sibling and child walks skip non-element nodes such as comments and text.
 * A hex colour reader returns BGR order, and a name helper drops any namespace prefix.
 */
#include "engrave/xml_values.h"

#include "model/xml_text.h"

namespace scorvia {

double LenientNumber(std::string_view text) {
    return LeadingNumber(text);
}

bool HasLeadingNumber(std::string_view text) {
    return StartsWithNumber(text);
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

std::int32_t FileColour(pugi::xml_node element, std::int32_t fallback) {
    std::string_view text = element.attribute("color").value();
    // Only "#RRGGBB" and "#AARRGGBB" pass these checks, and six hex digits remain once the prefix
    // is dropped. For example, "#FF8000" builds rgb 0xFF8000, and the return swaps red and blue to
    // give 0x0080FF.
    if (text.size() != 7 && text.size() != 9) {
        return fallback;
    }
    if (text.front() != '#') {
        return fallback;
    }
    text.remove_prefix(text.size() == 9 ? 3 : 1); // the alpha of #AARRGGBB is not drawn
    std::int32_t rgb = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        // Any non-hex character rejects the whole attribute rather than keeping a partial colour.
        if (digit < 0) {
            return fallback;
        }
        rgb = rgb * 16 + digit;
    }
    // The display list keeps colours as 0x00BBGGRR.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

std::string_view BaseName(pugi::xml_node n) {
    std::string_view name = n.name();
    // Only the first colon splits, so "xs:note" gives "note" and a name without a colon comes back
    // whole.
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace scorvia
