/*
 * Strips layout from a score tree. A walk with an explicit stack removes width, position and curve
 * attributes from every element it reaches. It sets aside `defaults` and `print` elements without
 * descending into them.
 */
#include "layout/strip_layout.h"

#include "layout/score_model.h"

#include <vector>

namespace scorvia {

void StripLayout(pugi::xml_node root) {
    static const char* const kAttributes[] = {"width",      "default-x",     "default-y",     "relative-x",
                                              "relative-y", "bezier-x",      "bezier-y",      "bezier-x2",
                                              "bezier-y2",  "bezier-offset", "bezier-offset2"};
    // Without recursion: documents may nest deeply.
    std::vector<pugi::xml_node> stack{root};
    // These elements are detached only after the walk, because removing a child inside the
    // `children()` loop would break that iteration. They go whole, so their own attributes are
    // never visited.
    std::vector<pugi::xml_node> doomed;
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        for (const char* a : kAttributes) {
            n.remove_attribute(a);
        }
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element) {
                continue;
            }
            const std::string_view name = layout::BaseNameOf(c);
            if (name == "defaults" || name == "print") {
                doomed.push_back(c);
            } else {
                stack.push_back(c);
            }
        }
    }
    for (pugi::xml_node d : doomed) {
        d.parent().remove_child(d);
    }
}

} // namespace scorvia
