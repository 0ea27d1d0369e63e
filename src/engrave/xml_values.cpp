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

std::string_view BaseName(pugi::xml_node n) {
    std::string_view name = n.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace scorvia
