/*
 * Helpers for editing a pugixml tree. Every numeric attribute is written through FormatNumber, so
 * numbers always take the same short form. New children can be placed before named siblings to
 * keep element order.
 */
#include "layout/xml_edit.h"

#include "layout/score_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scorvia::layout {

// Rounds to two decimals with "%.2f", which always prints a point, so trimming zeros stops at the
// point and never eats integer digits. For example, 100 becomes "100.00", then "100.", then "100".
// Likewise -0.001 becomes "-0.00", then "-0", which maps to "0". NaN and infinities are written as
// 0.
std::string FormatNumber(double v) {
    if (!std::isfinite(v)) {
        v = 0;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

void SetNumberAttribute(pugi::xml_node node, const char* name, double v) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        a = node.append_attribute(name);
    }
    a.set_value(FormatNumber(v).c_str());
}

pugi::xml_node InsertChildInOrder(pugi::xml_node parent, const char* name,
                                  std::initializer_list<std::string_view> later) {
    // Only element children are compared, by BaseNameOf; text and comment nodes are passed over.
    // With no match in later, the new child goes last.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element &&
            std::find(later.begin(), later.end(), BaseNameOf(c)) != later.end()) {
            return parent.insert_child_before(name, c);
        }
    }
    return parent.append_child(name);
}

pugi::xml_node AppendTextChild(pugi::xml_node parent, const char* name, std::string_view text) {
    pugi::xml_node c = parent.append_child(name);
    c.text().set(std::string(text).c_str());
    return c;
}

} // namespace scorvia::layout
