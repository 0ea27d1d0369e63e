// Systems: the page from the defaults, where systems break, how each system is justified to the
// page width, and the print elements and measure widths that tell the engraving.

#include "layout/systems.h"

#include "layout/xml_edit.h"

#include <algorithm>
#include <cmath>

namespace scorvia::layout {

namespace {

// The defaults the pass writes: 7 mm per staff height of 40 tenths on an A4 page (210 x 297 mm
// = 1200 x 1697 tenths at that size), margins of 15 mm.
constexpr double kMillimeters = 7.0;
constexpr double kPageWidth = 1200;
constexpr double kPageHeight = 1697;
constexpr double kPageMargin = 85;
constexpr double kSystemDistance = 120;
constexpr double kStaffDistance = 70;
// A file whose measures run a little past the page width keeps its single system: only a real
// overflow (measures laid out as one endless line) is broken into systems.
constexpr double kOverflow = 1.1;

pugi::xml_node TextChild(pugi::xml_node parent, const char* name, double value,
                         std::initializer_list<std::string_view> later) {
    pugi::xml_node c = InsertChildInOrder(parent, name, later);
    c.text().set(FormatNumber(value).c_str());
    return c;
}

/// A first part of two staves needs a staff distance, or the engraving draws one staff; a file
/// that gives one in any print has chosen. (A second part of one staff finds its place below the
/// first without it.)
bool NeedsLowerStaff(const ScoreModel& model) {
    if (model.parts.empty() || model.parts.front().staves < 2) {
        return false;
    }
    for (const PartMeasure& pm : model.parts.front().measures) {
        for (pugi::xml_node print : pm.node.children()) {
            if (BaseNameOf(print) == "print" && ChildNamed(print, "staff-layout")) {
                return false;
            }
        }
    }
    return true;
}

/// Whether the file's prints say how far apart its systems stand.
bool PrintsGiveDistances(const ScoreModel& model) {
    for (const PartModel& part : model.parts) {
        for (const PartMeasure& pm : part.measures) {
            for (pugi::xml_node print : pm.node.children()) {
                if (BaseNameOf(print) != "print") {
                    continue;
                }
                const pugi::xml_node layout = ChildNamed(print, "system-layout");
                if (ChildNamed(layout, "system-distance") || ChildNamed(layout, "top-system-distance")) {
                    return true;
                }
            }
        }
    }
    return false;
}

double ChildValue(pugi::xml_node node, std::string_view name) {
    return LeadingNumber(ChildNamed(node, name).child_value());
}

} // namespace

bool FillDefaults(ScoreModel& model) {
    bool added = false;
    pugi::xml_node defaults = ChildNamed(model.score, "defaults");
    if (!defaults) {
        defaults = InsertChildInOrder(model.score, "defaults", {"credit", "part-list", "part"});
        added = true;
    }
    pugi::xml_node scaling = ChildNamed(defaults, "scaling");
    if (!scaling) {
        scaling = defaults.prepend_child("scaling");
        added = true;
    }
    if (!ChildNamed(scaling, "millimeters")) {
        TextChild(scaling, "millimeters", kMillimeters, {"tenths"});
        if (!ChildNamed(scaling, "tenths")) {
            TextChild(scaling, "tenths", 40, {});
        }
        added = true;
    }
    pugi::xml_node page = ChildNamed(defaults, "page-layout");
    if (!page) {
        page = InsertChildInOrder(defaults, "page-layout",
                                  {"system-layout", "staff-layout", "appearance", "music-font", "word-font",
                                   "lyric-font", "lyric-language"});
        added = true;
    }
    if (!ChildNamed(page, "page-height")) {
        TextChild(page, "page-height", kPageHeight, {"page-width", "page-margins"});
        added = true;
    }
    if (!ChildNamed(page, "page-width")) {
        TextChild(page, "page-width", kPageWidth, {"page-margins"});
        added = true;
    }
    if (!ChildNamed(page, "page-margins")) {
        pugi::xml_node margins = page.append_child("page-margins");
        margins.append_attribute("type").set_value("both");
        for (const char* name : {"left-margin", "right-margin", "top-margin", "bottom-margin"}) {
            TextChild(margins, name, kPageMargin, {});
        }
        added = true;
    }
    pugi::xml_node system = ChildNamed(defaults, "system-layout");
    if (!system && !PrintsGiveDistances(model)) {
        system = InsertChildInOrder(
            defaults, "system-layout",
            {"staff-layout", "appearance", "music-font", "word-font", "lyric-font", "lyric-language"});
        added = true;
    }
    if (system && !ChildNamed(system, "system-distance") && !ChildNamed(system, "top-system-distance") &&
        !PrintsGiveDistances(model)) {
        TextChild(system, "system-distance", kSystemDistance, {"top-system-distance", "system-dividers"});
        added = true;
    }
    if (NeedsLowerStaff(model) && !ChildNamed(defaults, "staff-layout")) {
        pugi::xml_node staff =
            InsertChildInOrder(defaults, "staff-layout",
                               {"appearance", "music-font", "word-font", "lyric-font", "lyric-language"});
        TextChild(staff, "staff-distance", kStaffDistance, {});
        added = true;
    }
    return added;
}

PageGeometry ReadPageGeometry(const ScoreModel& model) {
    PageGeometry g;
    double scale = 0, pageWidth = 0, left = 0, right = 0, systemLeft = 0;
    for (pugi::xml_node defaults : model.score.children()) {
        if (BaseNameOf(defaults) != "defaults") {
            continue;
        }
        for (pugi::xml_node c : defaults.children()) {
            const std::string_view name = BaseNameOf(c);
            if (name == "scaling" && ChildNamed(c, "millimeters")) {
                // A tenth is one score unit at every staff size: the engraving draws a staff as 40
                // tenths and lets the millimetres zoom the view.
                scale = ChildValue(c, "millimeters") > 0 ? 1 : 0;
            } else if (name == "page-layout") {
                if (ChildNamed(c, "page-width")) {
                    pageWidth = std::round(ChildValue(c, "page-width") * scale);
                }
                for (pugi::xml_node margins : c.children()) {
                    if (BaseNameOf(margins) == "page-margins") {
                        left = std::round(ChildValue(margins, "left-margin") * scale);
                        right = std::round(ChildValue(margins, "right-margin") * scale);
                    }
                }
            } else if (name == "system-layout") {
                if (pugi::xml_node m = ChildNamed(c, "system-margins")) {
                    systemLeft = std::round(ChildValue(m, "left-margin") * scale);
                }
                if (ChildNamed(c, "system-distance")) {
                    g.systemDistance = std::round(ChildValue(c, "system-distance") * scale);
                }
            } else if (name == "staff-layout") {
                g.staffDistance = std::round(ChildValue(c, "staff-distance") * scale);
            }
        }
    }
    g.scale = scale > 0.01 && scale < 100 ? scale : 1;
    g.systemLeft = systemLeft;
    // The engraving's line runs from systemLeft + 20 to pageWidth - margins + 20.
    g.systemWidth = std::max(200.0, pageWidth - left - right - systemLeft);
    return g;
}

namespace {

void SetCourtesy(std::vector<MeasureSpacing>& spacing) {
    for (std::size_t m = 0; m + 1 < spacing.size(); ++m) {
        const MeasureSpacing& next = spacing[m + 1];
        double trailing = next.clefChangeAtStart ? 30 : 0;
        if (next.systemStart) {
            trailing += next.keyChangeAtStart ? 12.0 * next.keyAccidentals + 15 : 0;
            trailing += next.timeAtStart ? 30 : 0;
        }
        spacing[m].trailing = trailing;
    }
}

std::vector<bool> GreedyBreaks(std::vector<MeasureSpacing>& spacing, double first, double later) {
    std::vector<bool> starts(spacing.size(), false);
    for (MeasureSpacing& sp : spacing) {
        sp.systemStart = false;
    }
    SetCourtesy(spacing);
    double used = 0;
    double line = first;
    for (std::size_t m = 0; m < spacing.size(); ++m) {
        MeasureSpacing& sp = spacing[m];
        const double w = sp.SystemWidth(1);
        if (m == 0 || (!sp.covered && used + w > line)) {
            line = m == 0 ? first : later;
            starts[m] = true;
            sp.systemStart = true;
            used = sp.SystemWidth(1);
        } else {
            used += w;
        }
    }
    return starts;
}

double SystemWidthAt(const std::vector<MeasureSpacing>& spacing, std::size_t a, std::size_t b, double s) {
    double total = 0;
    for (std::size_t m = a; m < b; ++m) {
        total += spacing[m].SystemWidth(s);
    }
    return total;
}

void Justify(std::vector<MeasureSpacing>& spacing, std::size_t a, std::size_t b, double available,
             bool last) {
    bool stretches = false;
    for (std::size_t m = a; m < b; ++m) {
        stretches |= spacing[m].Stretches();
    }
    if (!stretches) {
        return;
    }
    const double natural = SystemWidthAt(spacing, a, b, 1);
    double s = 1;
    if (!(last && natural <= available)) {
        double lo = 0, hi = 1;
        while (SystemWidthAt(spacing, a, b, hi) < available && hi < 1024) {
            hi *= 2;
        }
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            (SystemWidthAt(spacing, a, b, mid) < available ? lo : hi) = mid;
        }
        s = lo;
    }
    for (std::size_t m = a; m < b; ++m) {
        spacing[m].stretch = s;
    }
}

void AddPrint(PartMeasure& pm, bool newSystem) {
    if (pm.hasPrint) {
        return;
    }
    pugi::xml_node print = pm.node.prepend_child("print");
    if (newSystem) {
        print.append_attribute("new-system").set_value("yes");
    }
    pm.hasPrint = true;
    pm.breakBefore = newSystem;
    pm.printAdded = true;
}

} // namespace

int LayOutSystems(ScoreModel& model, std::vector<MeasureSpacing>& spacing, const PageGeometry& page) {
    const std::size_t n = spacing.size();
    if (n == 0) {
        return 0;
    }
    std::vector<bool> starts(n, false);
    starts[0] = true;
    bool anyToLayOut = false;
    double givenTotal = 0;
    for (const MeasureSpacing& sp : spacing) {
        anyToLayOut |= sp.mode != MeasureMode::Given;
        givenTotal += sp.givenWidth;
    }
    bool computedBreaks = false;
    std::vector<bool> added(n, false); // breaks the pass adds among the file's own
    if (model.hasAnyBreak) {
        for (std::size_t m = 1; m < n; ++m) {
            for (const PartModel& part : model.parts) {
                if (m < part.measures.size() && part.measures[m].breakBefore) {
                    starts[m] = true;
                }
            }
        }
        // The file's breaks stand; a measure the pass lays out that no longer fits its system
        // starts the next one instead of running past the line.
        for (std::size_t m = 0; m < n; ++m) {
            spacing[m].systemStart = starts[m];
        }
        SetCourtesy(spacing);
        double used = 0;
        double line = page.systemWidth;
        for (std::size_t m = 0; m < n; ++m) {
            MeasureSpacing& sp = spacing[m];
            if (starts[m] && m > 0) {
                line = page.systemWidth + page.systemLeft;
            }
            if (!starts[m] && sp.mode == MeasureMode::Computed && !sp.covered &&
                used + sp.SystemWidth(1) > line) {
                starts[m] = added[m] = true;
                sp.systemStart = true;
                line = page.systemWidth + page.systemLeft;
            }
            used = (starts[m] ? 0 : used) + sp.SystemWidth(1);
        }
    } else if (anyToLayOut || givenTotal > page.systemWidth * kOverflow) {
        starts = GreedyBreaks(spacing, page.systemWidth, page.systemWidth + page.systemLeft);
        computedBreaks = true;
    }
    for (std::size_t m = 0; m < n; ++m) {
        spacing[m].systemStart = starts[m];
    }
    SetCourtesy(spacing);

    int systems = 0;
    std::vector<double> shortfall(n, 0); // by a system's first measure: line left after its barline
    std::vector<bool> laidOut(n, true);  // by a system's first measure: the pass placed all of it
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a + 1;
        while (b < n && !starts[b]) {
            ++b;
        }
        // The engraving indents only the first system by the defaults' left margin.
        const double line = page.systemWidth + (a > 0 ? page.systemLeft : 0);
        Justify(spacing, a, b, line, b == n);
        ++systems;
        // Widths: the engraving advances by floor(width x scale) per measure, so each width is
        // written to land its barline on the rounded running position.
        double exact = 0;
        double placed = 0;
        double drawn = 0; // what the engraving advances: nothing for measures under a rest's bar
        for (std::size_t m = a; m < b; ++m) {
            MeasureSpacing& sp = spacing[m];
            const double w = sp.Place(sp.stretch);
            exact += w;
            laidOut[a] = laidOut[a] && sp.mode == MeasureMode::Computed;
            if (sp.mode != MeasureMode::Computed) {
                placed += std::floor(sp.givenWidth + 1e-9);
                drawn += sp.covered ? 0 : std::floor(sp.givenWidth + 1e-9);
                continue;
            }
            const double delta = std::max(1.0, std::round(exact) - placed);
            placed += delta;
            drawn += sp.covered ? 0 : delta;
            const double tenths = (delta + 0.3) / page.scale;
            for (PartModel& part : model.parts) {
                if (m < part.measures.size()) {
                    SetNumberAttribute(part.measures[m].node, "width", std::round(tenths * 100) / 100);
                    part.measures[m].hasWidth = true;
                }
            }
        }
        shortfall[a] = line - drawn;
        a = b;
    }
    // Every system starts with a print: the engraving draws staves only there.
    for (std::size_t m = 0; m < n; ++m) {
        if (!starts[m] || (m > 0 && !computedBreaks && !added[m])) {
            continue;
        }
        for (PartModel& part : model.parts) {
            if (m < part.measures.size()) {
                AddPrint(part.measures[m], m > 0);
            }
        }
    }
    // A system short of the line (the last, at its natural width) ends its staves at its last
    // barline instead of running them on to the margin: in the prints the pass added, and in the
    // file's own prints of systems it laid out that give no margins.
    for (std::size_t m = 0; m < n; ++m) {
        if (!starts[m] || shortfall[m] < 1) {
            continue;
        }
        for (PartModel& part : model.parts) {
            if (m >= part.measures.size()) {
                continue;
            }
            pugi::xml_node print = ChildNamed(part.measures[m].node, "print");
            pugi::xml_node layout = ChildNamed(print, "system-layout");
            if (!print ||
                (!part.measures[m].printAdded && (!laidOut[m] || ChildNamed(layout, "system-margins")))) {
                continue;
            }
            if (!layout) {
                layout = InsertChildInOrder(print, "system-layout",
                                            {"staff-layout", "measure-layout", "measure-numbering",
                                             "part-name-display", "part-abbreviation-display"});
            }
            pugi::xml_node margins = layout.prepend_child("system-margins");
            TextChild(margins, "left-margin", (m == 0 ? page.systemLeft : 0) / page.scale, {});
            TextChild(margins, "right-margin", std::floor(shortfall[m]) / page.scale, {});
        }
    }
    return systems;
}

namespace {

/// How far a system's notes and stems reach beyond its staves, in score units.
struct Reach {
    double above1 = 0, below1 = 0, above2 = 0, below2 = 0;
};

std::string_view TrimmedText(pugi::xml_node node) {
    std::string_view s = node.child_value();
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

Reach SystemReach(const ScoreModel& model, std::size_t a, std::size_t b, double scale) {
    Reach r;
    for (const PartModel& part : model.parts) {
        for (std::size_t m = a; m < b && m < part.measures.size(); ++m) {
            for (const NoteItem& n : part.measures[m].notes) {
                if (!n.printed || (n.rest && !n.hasDisplayStep)) {
                    continue;
                }
                // heights above the staff's top line; its bottom line is 40 lower
                const double head = 5.0 * (n.position - (n.drawStaff == 1 ? 10 : -2));
                double high = head + (n.rest ? 15 : 5), low = head - (n.rest ? 15 : 5);
                // the stems of a beam between the staves stay in the space they share
                const pugi::xml_node stem = n.crossStaffBeam ? pugi::xml_node() : ChildNamed(n.node, "stem");
                const std::string_view direction = TrimmedText(stem);
                const pugi::xml_attribute stemY = stem.attribute("default-y");
                if (direction == "up") {
                    high = std::max(high, stemY ? LeadingNumber(stemY.value()) * scale : head + 35);
                } else if (direction == "down") {
                    low = std::min(low, stemY ? LeadingNumber(stemY.value()) * scale : head - 35);
                }
                double& above = n.drawStaff == 1 ? r.above1 : r.above2;
                double& below = n.drawStaff == 1 ? r.below1 : r.below2;
                above = std::max(above, high);
                below = std::max(below, -40 - low);
            }
        }
    }
    return r;
}

void DistanceChild(pugi::xml_node print, const char* layout, const char* name, double tenths) {
    pugi::xml_node l = ChildNamed(print, layout);
    if (!l) {
        l = InsertChildInOrder(print, layout,
                               {"staff-layout", "measure-layout", "measure-numbering", "part-name-display",
                                "part-abbreviation-display"});
    }
    l.append_child(name).text().set(FormatNumber(tenths).c_str());
}

} // namespace

void SetSystemDistances(ScoreModel& model, const std::vector<MeasureSpacing>& spacing,
                        const PageGeometry& page) {
    constexpr double kClearance = 20; // two spaces between what reaches out of neighbouring staves
    const bool twoStaves = page.staffDistance > 0 || model.parts.size() == 2;
    Reach previous;
    for (std::size_t a = 0; a < spacing.size();) {
        std::size_t b = a + 1;
        while (b < spacing.size() && !spacing[b].systemStart) {
            ++b;
        }
        const Reach r = SystemReach(model, a, b, page.scale);
        for (PartModel& part : model.parts) {
            if (a >= part.measures.size() || !part.measures[a].printAdded) {
                continue;
            }
            const pugi::xml_node print = ChildNamed(part.measures[a].node, "print");
            if (a > 0) {
                const double below = twoStaves ? previous.below2 : previous.below1;
                const double least =
                    page.systemDistance > 0 ? page.systemDistance : kSystemDistance * page.scale;
                const double gap = std::max(least, below + r.above1 + kClearance);
                DistanceChild(print, "system-layout", "system-distance", std::round(gap / page.scale));
            }
            if (twoStaves) {
                // A second part without a distance of its own stands 60 below the first.
                const double least = page.staffDistance > 0 ? page.staffDistance : 60;
                const double gap = std::max(least, r.below1 + r.above2 + kClearance);
                if (gap > page.staffDistance) {
                    DistanceChild(print, "staff-layout", "staff-distance", std::round(gap / page.scale));
                }
            }
        }
        previous = r;
        a = b;
    }
}

} // namespace scorvia::layout
