#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <string>
#include <string_view>

namespace scorvia::layout {

/// A number as the pass writes it: at most two decimals, no trailing zeros.
std::string FormatNumber(double v);

/// Sets an attribute to a number, adding the attribute when it is missing.
void SetNumberAttribute(pugi::xml_node node, const char* name, double v);

/// Adds a child element named name to parent, before the first existing child whose base name is
/// one of later (so that children keep their usual order), or at the end.
pugi::xml_node InsertChildInOrder(pugi::xml_node parent, const char* name,
                                  std::initializer_list<std::string_view> later);

/// Adds a child element with a text.
pugi::xml_node AppendTextChild(pugi::xml_node parent, const char* name, std::string_view text);

} // namespace scorvia::layout
