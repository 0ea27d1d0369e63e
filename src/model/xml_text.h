#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace scorvia {

/// Small helpers for reading MusicXML elements leniently: a missing element, a missing attribute
/// or a text that is not a number gives "no value", and the caller keeps what it had. Nothing
/// here throws.

/// The element's name without a namespace prefix ("mx:note" -> "note").
std::string_view LocalName(const pugi::xml_node& node);

/// True when the node is an element with this local name.
bool IsNamed(const pugi::xml_node& node, std::string_view name);

/// First child element with this local name, or an empty handle.
pugi::xml_node FirstChild(const pugi::xml_node& node, std::string_view name);

/// First element with this local name below root, in document order, or an empty handle. Walks
/// without recursion: the tree may be arbitrarily deep.
pugi::xml_node FindFirstElement(const pugi::xml_node& root, std::string_view name);

/// The element's text with surrounding white space removed ("" for a missing element).
std::string_view TextOf(const pugi::xml_node& node);

/// The attribute's value with surrounding white space removed ("" when absent).
std::string_view AttrText(const pugi::xml_node& node, const char* name);

/// A finite decimal number such as "12", " -3.5 ", "+1e2"; anything else gives no value.
std::optional<double> ParseNumber(std::string_view text);

/// The number a text starts with, after leading blanks; anything after it is ignored ("12a" is 12)
/// and a text that does not start with a number gives 0. The engraving reads numbers this way.
double LeadingNumber(std::string_view text);

/// Whether LeadingNumber finds a number at the start of the text.
bool StartsWithNumber(std::string_view text);

/// ParseNumber of the element's text / of an attribute.
std::optional<double> NumberOf(const pugi::xml_node& node);
std::optional<double> AttrNumber(const pugi::xml_node& node, const char* name);

/// nearest(x) when the result fits 32 bits; no value for NaN, infinities and overflow.
std::optional<std::int32_t> Nearest32(double x);

/// nearest(x) when the result fits a 16-bit field.
std::optional<std::int16_t> Nearest16(double x);

/// floor(x) when the result fits 32 bits.
std::optional<std::int32_t> Floor32(double x);

/// nearest() of the element's number into target when it is a number and fits; returns whether
/// target was set.
bool ReadNearest16(const pugi::xml_node& node, std::int16_t& target);
bool ReadNearest32(const pugi::xml_node& node, std::int32_t& target);

/// The sum when it fits 32 bits.
std::optional<std::int32_t> Add32(std::int64_t a, std::int64_t b);

} // namespace scorvia
