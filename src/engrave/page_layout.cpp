/*
 * Reads the page, system and staff layout of a score's defaults and print elements into one
 * PageLayout, turning every length into score units through Scaled. Because scale stays 0 until a
 * scaling with positive millimetres is read, any length read before that comes out as 0, so the
 * order of children matters. ReadDefaults and ReadPrintLayout share the margin and staff-layout
 * readers. A print overwrites what the defaults set, but only the defaults record
 * defaultStaffDistance.
 */
#include "engrave/page_layout.h"

#include "engrave/xml_values.h"
#include "model/nearest.h"

namespace scorvia {

namespace {

// Multiplies by the current scale and rounds, so while scale is 0 every result is 0.
std::int32_t Scaled(const PageLayout& layout, pugi::xml_node n) {
    return nearest(ValueOf(n) * layout.scale);
}

void ReadPageMargins(PageLayout& layout, pugi::xml_node margins) {
    for (pugi::xml_node c : margins.children()) {
        const std::string_view name = BaseName(c);
        if (name == "left-margin") {
            layout.pageLeftMargin = Scaled(layout, c);
        } else if (name == "right-margin") {
            layout.pageRightMargin = Scaled(layout, c);
        } else if (name == "top-margin") {
            layout.pageTopMargin = Scaled(layout, c);
        } else if (name == "bottom-margin") {
            layout.pageBottomMargin = Scaled(layout, c);
        }
    }
}

void ReadPageLayout(PageLayout& layout, pugi::xml_node pageLayout) {
    for (pugi::xml_node c : pageLayout.children()) {
        const std::string_view name = BaseName(c);
        if (name == "page-height") {
            layout.pageHeight = Scaled(layout, c);
        } else if (name == "page-width") {
            layout.pageWidth = Scaled(layout, c);
        } else if (name == "page-margins") {
            ReadPageMargins(layout, c); // the type is ignored: the last margins read win
        }
    }
    // Worked out after all children, from whatever width and margins the layout holds by then,
    // including values kept from earlier calls; a width of 1200 and margins of 70 each give 1200 -
    // 140 + 20 = 1080.
    layout.lineWidth = layout.pageWidth - layout.pageLeftMargin - layout.pageRightMargin + 20;
}

void ReadSystemMargins(PageLayout& layout, pugi::xml_node margins) {
    for (pugi::xml_node c : margins.children()) {
        if (BaseName(c) == "left-margin") {
            layout.systemLeftMargin = Scaled(layout, c);
        } else if (BaseName(c) == "right-margin") {
            layout.systemRightMargin = Scaled(layout, c);
        }
    }
}

// isDefault is true only from ReadDefaults, so a print's staff distance changes staffDistance and
// staff2Offset but leaves defaultStaffDistance as the defaults set it.
void ReadStaffLayout(PageLayout& layout, pugi::xml_node staffLayout, bool isDefault) {
    for (pugi::xml_node c : staffLayout.children()) {
        if (BaseName(c) != "staff-distance") {
            continue;
        }
        layout.staffDistance = Scaled(layout, c);
        if (isDefault) {
            layout.defaultStaffDistance = layout.staffDistance;
        }
        // With several staff-distance children the last one wins; a distance of 65 gives an offset
        // of 45.
        layout.staff2Offset = layout.staffDistance - 20;
    }
}

} // namespace

double StaffZoom(pugi::xml_node scaling) {
    const double millimetres = ValueOf(scaling.child("millimeters"));
    double tenths = ValueOf(scaling.child("tenths"));
    // Written as a negation so that a zero, negative or NaN value also falls back to 40.
    if (!(tenths > 0)) {
        tenths = 40; // the tenths of one staff, as nearly every file writes them
    }
    // For example, 7 mm over 40 tenths gives 7 * 40 / 40 / 7.2319, about 0.97; zero, negative or
    // results outside 0.05 to 20 become 1.
    const double zoom = millimetres * 40 / tenths / 7.2319;
    return zoom > 0.05 && zoom < 20 ? zoom : 1;
}

void ReadDefaults(PageLayout& layout, pugi::xml_node defaults) {
    for (pugi::xml_node child : defaults.children()) {
        const std::string_view name = BaseName(child);
        if (name == "scaling") {
            // Only a scaling with a millimeters child changes scale or zoom; a value of 0 or less
            // sets scale back to 0, so lengths read after it become 0.
            if (pugi::xml_node mm = child.child("millimeters")) {
                // Everything in tenths keeps its size against the staff; the millimetres only
                // say how large the whole page is drawn.
                layout.scale = ValueOf(mm) > 0 ? 1 : 0;
                layout.zoom = StaffZoom(child);
            }
        } else if (name == "page-layout") {
            ReadPageLayout(layout, child);
        } else if (name == "system-layout") {
            for (pugi::xml_node c : child.children()) {
                const std::string_view n = BaseName(c);
                if (n == "system-margins") {
                    ReadSystemMargins(layout, c);
                } else if (n == "system-distance") {
                    layout.systemDistance = Scaled(layout, c);
                } else if (n == "top-system-distance") {
                    // Adds to a system distance read before it in the same defaults.
                    layout.systemDistance = nearest(ValueOf(c) * layout.scale + layout.systemDistance);
                }
            }
        } else if (name == "staff-layout") {
            ReadStaffLayout(layout, child, true);
        }
    }
}

void ReadPrintLayout(PageLayout& layout, pugi::xml_node print) {
    for (pugi::xml_node child : print.children()) {
        const std::string_view name = BaseName(child);
        if (name == "system-layout") {
            for (pugi::xml_node c : child.children()) {
                const std::string_view n = BaseName(c);
                if (n == "system-margins") {
                    ReadSystemMargins(layout, c);
                } else if (n == "system-distance" || n == "top-system-distance") {
                    // Unlike in ReadDefaults, a top-system-distance here replaces the system
                    // distance instead of adding to it.
                    layout.systemDistance = Scaled(layout, c); // the last one read wins
                }
            }
        } else if (name == "staff-layout") {
            ReadStaffLayout(layout, child, false);
        }
    }
}

} // namespace scorvia
