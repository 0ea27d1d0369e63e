#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace scorvia {

/// Lenient number parse of element text and attributes: leading blanks skipped, the leading
/// number taken, anything after it ignored; no number gives 0.
double LenientNumber(std::string_view text);

/// Whether a text starts with a number the lenient parse would take.
bool HasLeadingNumber(std::string_view text);

inline double ValueOf(pugi::xml_attribute a) {
    return LenientNumber(a.value());
}
inline double ValueOf(pugi::xml_node n) {
    return LenientNumber(n.child_value());
}
/// Number of the child element's text (0 when the child is missing).
inline double ChildValue(pugi::xml_node n, const char* child) {
    return LenientNumber(n.child(child).child_value());
}
inline std::string ChildText(pugi::xml_node n, const char* child) {
    return n.child(child).child_value();
}

/// The next sibling that is an element (comments and text between elements are not elements).
pugi::xml_node NextElement(pugi::xml_node n);
/// The previous sibling that is an element.
pugi::xml_node PreviousElement(pugi::xml_node n);
/// First child element.
pugi::xml_node FirstElement(pugi::xml_node n);
/// The colour a `color` attribute gives ("#RRGGBB" or "#AARRGGBB") as 0x00BBGGRR, or fallback
/// when the element has none or it cannot be read.
std::int32_t FileColour(pugi::xml_node element, std::int32_t fallback);
/// Element name without a namespace prefix.
std::string_view BaseName(pugi::xml_node n);

} // namespace scorvia
