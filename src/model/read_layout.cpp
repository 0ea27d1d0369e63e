/*
 * Reads page layout from the score's defaults and print elements into ReaderState, converting
 * tenths to score units through Scale. Values are taken in document order, so a layout value read
 * before the scaling element uses the Scale in force at that point. ReadDefaults fixes the default
 * staff distance. Each ReadPrint restores that default, applies the print's own overrides, then
 * moves MeasureX, SystemTopY and LayoutBottom down to a new system. LayoutBottom keeps growing
 * from print to print.
 */
#include "model/reader_state.h"
#include "model/xml_text.h"

#include <cmath>

namespace scorvia {
namespace {

/// nearest(text x Scale + base) into target; a missing element or a bad number leaves target.
void SetScaled(const ReaderState& st, const pugi::xml_node& node, std::int32_t& target,
               std::int32_t base = 0) {
    if (auto value = NumberOf(node)) {
        if (auto scaled = Nearest32(*value * st.Scale + base)) {
            target = *scaled;
        }
    }
}

void ReadScaling(ReaderState& st, const pugi::xml_node& scaling) {
    if (auto mm = NumberOf(FirstChild(scaling, "millimeters"))) {
        // Truncated to two decimals. For example, 7 millimetres gives floor(96.79)/100 = 0.96.
        double scale = std::floor(*mm / 7.2319 * 100) / 100;
        if (std::isfinite(scale)) {
            st.Scale = scale;
        }
    }
}

void ReadSystemLayout(ReaderState& st, const pugi::xml_node& layout, bool inDefaults) {
    for (pugi::xml_node child = layout.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "system-margins")) {
            SetScaled(st, FirstChild(child, "left-margin"), st.LeftMargin);
        } else if (IsNamed(child, "system-distance")) {
            SetScaled(st, child, st.SystemDistance);
        } else if (IsNamed(child, "top-system-distance")) {
            // In the defaults the top distance adds to a system distance read before it.
            SetScaled(st, child, st.SystemDistance, inDefaults ? st.SystemDistance : 0);
        }
    }
}

} // namespace

void ReadDefaults(ReaderState& st, const pugi::xml_node& defaults) {
    for (pugi::xml_node child = defaults.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "scaling")) {
            ReadScaling(st, child);
        } else if (IsNamed(child, "system-layout")) {
            ReadSystemLayout(st, child, true);
        } else if (IsNamed(child, "staff-layout")) {
            SetScaled(st, FirstChild(child, "staff-distance"), st.StaffDistance);
            // This is copied even when staff-distance is missing, so the default then keeps the
            // current StaffDistance.
            st.DefaultStaffDistance = st.StaffDistance;
        }
    }
}

void ReadPrint(ReaderState& st, const pugi::xml_node& print) {
    // A print's staff-distance override lasts only until the next print.
    st.StaffDistance = st.DefaultStaffDistance;
    for (pugi::xml_node child = print.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "system-layout")) {
            ReadSystemLayout(st, child, false);
        } else if (IsNamed(child, "staff-layout")) {
            SetScaled(st, FirstChild(child, "staff-distance"), st.StaffDistance);
        }
    }
    // Every print starts a new system below the ones laid out so far.
    if (auto x = Add32(st.LeftMargin, 20)) {
        st.MeasureX = *x;
    }
    // The margin is used once, so a later print without system-margins starts its measures at x
    // 20.
    st.LeftMargin = 0;
    if (auto top = Add32(st.SystemDistance, st.LayoutBottom)) {
        st.SystemTopY = *top;
    }
    // For example, with LayoutBottom 0, StaffDistance 60 and SystemDistance 100, SystemTopY
    // becomes 100 and LayoutBottom becomes 240. If the sum overflows 32 bits, LayoutBottom keeps
    // its old value.
    std::int64_t bottom = std::int64_t{st.LayoutBottom} + st.StaffDistance + st.SystemDistance + 80;
    if (auto b = Add32(bottom, 0)) {
        st.LayoutBottom = *b;
    }
}

} // namespace scorvia
