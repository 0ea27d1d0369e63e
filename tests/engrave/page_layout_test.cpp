/*
 * Checks how ReadDefaults and ReadPrintLayout turn MusicXML defaults and print elements into a
 * PageLayout. Each test builds its layout through Defaults, which parses one defaults body into a
 * fresh layout, then compares scale, zoom, page sizes, margins and staff and system distances.
 * ReadPrintLayout is called on a layout ReadDefaults has already filled, so its test shows which
 * fields a print replaces and which it keeps.
 */
#include "engrave/page_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace scorvia {
namespace {

// Every call starts from a new PageLayout, so nothing carries over between cases; a body that
// fails to parse is reported by the EXPECT_TRUE, and the read still runs on the null child.
PageLayout Defaults(const std::string& body) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(("<defaults>" + body + "</defaults>").c_str()));
    PageLayout layout;
    ReadDefaults(layout, doc.child("defaults"));
    return layout;
}

// A tenth is one score unit at every staff size (a staff is always 40 tenths); the millimetres
// only zoom the view, so notes keep their distance from each other and from the signs.
TEST(PageLayout, MillimetresZoomTheViewAndKeepTenthsAsUnits) {
    EXPECT_DOUBLE_EQ(Defaults("<scaling><millimeters>7.2319</millimeters></scaling>").scale, 1.0);
    // 14.4638 mm is twice 7.2319, so the zoom doubles while the scale stays 1; the line width
    // comes to 600 - 30 - 40 + 20 = 550.
    PageLayout twice = Defaults("<scaling><millimeters>14.4638</millimeters></scaling><page-layout>"
                                "<page-width>600</page-width><page-margins><left-margin>30</left-margin>"
                                "<right-margin>40</right-margin></page-margins></page-layout>");
    EXPECT_DOUBLE_EQ(twice.scale, 1.0);
    EXPECT_DOUBLE_EQ(twice.zoom, 2.0);
    EXPECT_EQ(twice.pageWidth, 600);
    EXPECT_EQ(twice.lineWidth, 600 - 30 - 40 + 20);
    // 5.6 / 7.2319 is about 0.7743, the zoom checked below.
    PageLayout small = Defaults("<scaling><millimeters>5.6</millimeters><tenths>40</tenths></scaling>");
    EXPECT_DOUBLE_EQ(small.scale, 1.0);
    EXPECT_NEAR(small.zoom, 0.7743, 1e-4);
    // Millimetres of another number of tenths than a staff's 40.
    EXPECT_NEAR(Defaults("<scaling><millimeters>210</millimeters><tenths>1200</tenths></scaling>").zoom,
                7.0 / 7.2319, 1e-9);
    // Without scaling everything collapses to 0.
    EXPECT_EQ(Defaults("<page-layout><page-width>600</page-width></page-layout>").pageWidth, 0);
}

// The order of the elements decides the sum: 70 read after 121 adds to give 191, while 121 read
// after 70 replaces it and leaves 121.
TEST(PageLayout, TopSystemDistanceAddsToAnEarlierSystemDistance) {
    const std::string scale = "<scaling><millimeters>7.2319</millimeters></scaling>";
    EXPECT_EQ(Defaults(scale + "<system-layout><system-distance>121</system-distance>"
                               "<top-system-distance>70</top-system-distance></system-layout>")
                  .systemDistance,
              191);
    EXPECT_EQ(Defaults(scale + "<system-layout><top-system-distance>70</top-system-distance>"
                               "<system-distance>121</system-distance></system-layout>")
                  .systemDistance,
              121);
}

TEST(PageLayout, PrintLayoutReplacesDistancesAndMargins) {
    PageLayout layout = Defaults("<scaling><millimeters>7.2319</millimeters></scaling><staff-layout>"
                                 "<staff-distance>65</staff-distance></staff-layout>");
    EXPECT_EQ(layout.defaultStaffDistance, 65);
    // In both cases the offset is the staff distance less 20: 65 gives 45 here, and 80 gives 60
    // after the print.
    EXPECT_EQ(layout.staff2Offset, 45);
    pugi::xml_document doc;
    doc.load_string("<print><system-layout><system-margins><left-margin>50</left-margin></system-margins>"
                    "<top-system-distance>100</top-system-distance></system-layout><staff-layout>"
                    "<staff-distance>80</staff-distance></staff-layout></print>");
    ReadPrintLayout(layout, doc.child("print"));
    EXPECT_EQ(layout.systemDistance, 100);
    EXPECT_EQ(layout.systemLeftMargin, 50);
    EXPECT_EQ(layout.staffDistance, 80);
    EXPECT_EQ(layout.staff2Offset, 60);
    EXPECT_EQ(layout.defaultStaffDistance, 65); // a print never changes the default
}

// A leading space and trailing unit text are accepted, text without digits reads as 0, and a
// fraction is rounded.
TEST(PageLayout, LenientNumbersAndMissingElements) {
    PageLayout layout = Defaults("<scaling><millimeters> 7.2319mm</millimeters></scaling><page-layout>"
                                 "<page-height>abc</page-height><page-width>1000.5 tenths</page-width>"
                                 "</page-layout>");
    EXPECT_DOUBLE_EQ(layout.scale, 1.0);
    EXPECT_EQ(layout.pageHeight, 0);
    EXPECT_EQ(layout.pageWidth, 1000); // 1000.5 rounds to the even neighbour
}

} // namespace
} // namespace scorvia
