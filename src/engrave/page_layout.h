#pragma once

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace scorvia {

/// One credit text of the first page, kept until the first system prints it.
struct CreditText {
    std::string text;
    std::int32_t x = 0; ///< score units
    std::int32_t y = 0; ///< score units, upwards from the page bottom
    std::string justify;
    std::string valign;
    std::int16_t fontSize = 0; ///< points; 0 when absent (and after printing)
};

constexpr int kCreditSlots = 21;

/// The page, system and staff layout an engraving reads from `defaults` and every `print`.
/// Lengths are score units: tenths times the page scale, rounded to the nearest whole unit.
struct PageLayout {
    /// Score units per tenth: 1 once a scaling with millimetres is read, 0 until then. A staff is
    /// 40 tenths whatever its size in millimetres, so one tenth is one score unit and the file's
    /// staff size only zooms the view (zoom).
    double scale = 0;
    double zoom = 1; ///< millimetres of a staff (40 tenths) / 7.2319
    std::int32_t pageHeight = 0;
    std::int32_t pageWidth = 0;
    std::int32_t pageLeftMargin = 0, pageRightMargin = 0, pageTopMargin = 0, pageBottomMargin = 0;
    std::int32_t lineWidth = 0; ///< page width - both margins + 20: where every staff line ends
    std::int32_t systemRightMargin = 0, systemLeftMargin = 0;
    std::int32_t systemDistance = 0;
    std::int32_t staffDistance = 0; ///< bottom line of staff 1 to top line of staff 2
    std::int32_t defaultStaffDistance = 0;
    std::int32_t staff2Offset = 0; ///< staffDistance - 20
    std::array<CreditText, kCreditSlots> credits{};
};

/// The size of a staff of a `scaling` element against the usual 7.2319 mm: millimetres x 40 /
/// tenths / 7.2319 (tenths 40 when missing); 1 when it cannot be read or is absurd.
double StaffZoom(pugi::xml_node scaling);

/// Fills the layout from a `defaults` element (scaling, page, system and staff layout), in
/// document order, each value scaled with the scale in force when it is read.
void ReadDefaults(PageLayout& layout, pugi::xml_node defaults);

/// Reads the `system-layout` and `staff-layout` of a `print` element.
void ReadPrintLayout(PageLayout& layout, pugi::xml_node print);

} // namespace scorvia
