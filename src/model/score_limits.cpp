/*
 * Rewrites a parsed score in place so that the numbers the readers take stay within the limits
 * from score_limits.h. BoundScoreValues visits every element without recursion, and BoundElement
 * clamps out-of-range text and attributes to the nearest bound. Elements whose values cannot be
 * clamped usefully are collected and removed after the walk. Then each part of the first
 * score-partwise goes through BoundDurations, which judges each duration against the divisions in
 * force at that point; by then all divisions are already bounded.
 */
#include "model/score_limits.h"

#include "model/xml_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace scorvia {
namespace {

/// The number a text starts with, as the readers take it; none when it starts with none.
std::optional<double> Leading(std::string_view text) {
    // Text that StartsWithNumber rejects gives no value, and Outside is false for no value, so
    // such text is left as it is by every clamp below.
    if (!StartsWithNumber(text)) {
        return std::nullopt;
    }
    return LeadingNumber(text);
}

bool Outside(std::optional<double> v, double lo, double hi) {
    return v && !(*v >= lo && *v <= hi); // NaN is outside too
}

// Up to ten significant digits with no trailing zeros, so a clamp to 2.5 writes "2.5".
std::string Format(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// NaN goes to the low bound because std::clamp would pass NaN through unchanged.
double Clamp(double v, double lo, double hi) {
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

void ClampText(pugi::xml_node element, double lo, double hi) {
    const auto v = Leading(TextOf(element));
    if (Outside(v, lo, hi)) {
        element.text().set(Format(Clamp(*v, lo, hi)).c_str());
    }
}

bool OutsideText(const pugi::xml_node& element, double lo, double hi) {
    return Outside(Leading(TextOf(element)), lo, hi);
}

bool IsTenthsAttribute(std::string_view name) {
    return name == "default-x" || name == "default-y" || name == "relative-x" || name == "relative-y" ||
           name == "bezier-x" || name == "bezier-y" || name == "bezier-x2" || name == "bezier-y2" ||
           name == "bezier-offset" || name == "bezier-offset2";
}

bool IsTenthsElement(std::string_view name) {
    return name == "left-margin" || name == "right-margin" || name == "top-margin" ||
           name == "bottom-margin" || name == "system-distance" || name == "top-system-distance" ||
           name == "staff-distance";
}

/// "3+2" as its summands; each must be in range.
bool BeatsOutside(std::string_view text) {
    while (true) {
        const std::size_t plus = text.find('+');
        if (Outside(Leading(text.substr(0, plus)), 1, kMaxBeats)) {
            return true;
        }
        if (plus == std::string_view::npos) {
            return false;
        }
        text.remove_prefix(plus + 1);
    }
}

void BoundAttributes(pugi::xml_node element, std::string_view name) {
    // The next attribute is fetched first because remove_attribute invalidates a.
    for (pugi::xml_attribute a = element.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        const std::string_view attr = a.name();
        const auto v = Leading(a.value());
        if (IsTenthsAttribute(attr) && Outside(v, -kMaxTenths, kMaxTenths)) {
            a.set_value(Format(Clamp(*v, -kMaxTenths, kMaxTenths)).c_str());
        } else if (attr == "width" && name == "measure" && Outside(v, 0, kMaxTenths)) {
            a.set_value(Format(Clamp(*v, 0, kMaxTenths)).c_str());
        } else if (attr == "font-size" && Outside(v, 1, kMaxFontPoints)) {
            a.set_value(Format(Clamp(*v, 1, kMaxFontPoints)).c_str());
        } else if (attr == "size" && name == "octave-shift" && !(v == 8.0 || v == 15.0 || v == 22.0)) {
            element.remove_attribute(a); // the default size, an octave
        } else if (attr == "tempo" && name == "sound" && v && !(*v > 0 && *v <= kMaxSoundTempo)) {
            element.remove_attribute(a);
        }
        a = next;
    }
}

/// Checks one element's own numbers; what must go is collected, not removed during the walk.
void BoundElement(pugi::xml_node element, std::vector<pugi::xml_node>& drop) {
    const std::string_view name = LocalName(element);
    if (element.first_attribute()) {
        BoundAttributes(element, name);
    }
    if (IsTenthsElement(name)) {
        ClampText(element, -kMaxTenths, kMaxTenths);
    } else if (name == "page-width" || name == "page-height") {
        ClampText(element, 1, kMaxTenths);
    } else if (name == "octave" || name == "display-octave") {
        ClampText(element, 0, kMaxOctave);
    } else if (name == "alter") {
        ClampText(element, -kMaxAlter, kMaxAlter);
    } else if (name == "staves" || name == "staff") {
        // Only the top: the readers already pass over staff numbers below 1.
        ClampText(element, -kMaxStaves, kMaxStaves);
    } else if (name == "divisions") {
        // Unlike the clamped values, divisions with no number, zero, a negative or an excess value
        // is removed whole, so the readers keep the divisions in force.
        const auto v = Leading(TextOf(element));
        if (!v || !(*v > 0 && *v <= kMaxDivisions)) {
            drop.push_back(element);
        }
    } else if (name == "key") {
        // An out-of-range fifths drops the whole key; otherwise only a bad cancel goes.
        if (OutsideText(FirstChild(element, "fifths"), -kMaxFifths, kMaxFifths)) {
            drop.push_back(element);
        } else if (pugi::xml_node cancel = FirstChild(element, "cancel");
                   OutsideText(cancel, -kMaxFifths, kMaxFifths)) {
            drop.push_back(cancel);
        }
    } else if (name == "time") {
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
            if ((IsNamed(c, "beats") && BeatsOutside(TextOf(c))) ||
                (IsNamed(c, "beat-type") && OutsideText(c, 1, kMaxBeatType))) {
                // The break keeps one time element from being queued twice.
                drop.push_back(element);
                break;
            }
        }
    } else if (name == "time-modification") {
        if (OutsideText(FirstChild(element, "actual-notes"), 1, kMaxTupletNotes) ||
            OutsideText(FirstChild(element, "normal-notes"), 1, kMaxTupletNotes)) {
            drop.push_back(element);
        }
    } else if (name == "scaling") {
        const auto mm = Leading(TextOf(FirstChild(element, "millimeters")));
        const auto tenths = Leading(TextOf(FirstChild(element, "tenths")));
        // A five-line staff spans 40 tenths, so mm / tenths * 40 is the staff height in
        // millimetres; for example 7 mm per 40 tenths gives 7.
        if (Outside(mm, 1e-3, kMaxScalingMillimeters) || Outside(tenths, 1e-3, kMaxScalingTenths) ||
            (mm && tenths && *mm / *tenths * 40 > kMaxStaffMillimeters)) {
            drop.push_back(element);
        }
    }
}

/// Durations depend on the part's divisions, so each part is walked in order.
void BoundDurations(pugi::xml_node part) {
    // Divisions carry across measures in document order; every value found here is positive and
    // within kMaxDivisions, since BoundElement has already removed the rest.
    double divisions = 1;
    for (pugi::xml_node measure = part.first_child(); measure; measure = measure.next_sibling()) {
        for (pugi::xml_node c = measure.first_child(); c; c = c.next_sibling()) {
            const std::string_view name = LocalName(c);
            if (name == "attributes") {
                if (auto d = Leading(TextOf(FirstChild(c, "divisions")))) {
                    divisions = *d;
                }
            } else if (name == "note" || name == "backup" || name == "forward") {
                // Longer than any note: read as if the file gave none, as the readers skip a
                // number they cannot use.
                pugi::xml_node duration = FirstChild(c, "duration");
                // The upper bound is infinite, so only negatives change here: "-3" becomes "0",
                // and NaN becomes 0 as well.
                ClampText(duration, 0, std::numeric_limits<double>::infinity());
                // With divisions 4 the limit is 4 * kMaxDurationQuarters; anything longer loses
                // its duration element.
                if (OutsideText(duration, 0, divisions * kMaxDurationQuarters)) {
                    c.remove_child(duration);
                }
            }
        }
    }
}

} // namespace

void BoundScoreValues(pugi::xml_node document) {
    pugi::xml_node root = document;
    // Given the document node, the walk starts at its first element child.
    if (document.type() == pugi::node_document) {
        root = document.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    }
    if (!root) {
        return;
    }
    // Every element once, without recursion: the tree may be arbitrarily deep.
    std::vector<pugi::xml_node> drop;
    // Pre-order walk: down to the first child, else up until a sibling exists, never rising past
    // root.
    for (pugi::xml_node n = root; n;) {
        if (n.type() == pugi::node_element) {
            BoundElement(n, drop);
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) {
            n = n.parent();
        }
        n = (n && n != root) ? n.next_sibling() : pugi::xml_node();
    }
    // Backwards: an element dropped inside another dropped one goes first, while its parent lives.
    for (auto n = drop.rbegin(); n != drop.rend(); ++n) {
        n->parent().remove_child(*n);
    }
    // When no score-partwise exists the handle is empty and the loop below has no children to
    // visit.
    const pugi::xml_node score =
        IsNamed(root, "score-partwise") ? root : FindFirstElement(root, "score-partwise");
    for (pugi::xml_node part = score.first_child(); part; part = part.next_sibling()) {
        if (IsNamed(part, "part")) {
            BoundDurations(part);
        }
    }
}

} // namespace scorvia
