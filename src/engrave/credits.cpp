// Credits (title, composer, lyricist...) of the first page: read while the driver walks the score,
// printed once at the start of the first system at their own sizes and places.

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"

#include <string_view>

namespace scorvia {

void ReadCredit(WalkState& ws, pugi::xml_node credit) {
    const double scale = ws.layout.scale;
    for (pugi::xml_node c : credit.children()) {
        if (BaseName(c) != "credit-words" || ws.creditCounter > kCreditSlots - 1) {
            continue;
        }
        CreditText& r = ws.layout.credits[static_cast<std::size_t>(ws.creditCounter)];
        if (pugi::xml_attribute size = c.attribute("font-size")) {
            r.fontSize = toInt16(nearest(ValueOf(size)), 0);
        }
        if (pugi::xml_attribute x = c.attribute("default-x")) {
            r.x = nearest(ValueOf(x) * scale);
        }
        if (pugi::xml_attribute y = c.attribute("default-y")) {
            r.y = nearest(ValueOf(y) * scale);
        }
        r.text = c.child_value();
        if (pugi::xml_attribute justify = c.attribute("justify")) {
            r.justify = justify.value();
        }
        if (pugi::xml_attribute halign = c.attribute("halign")) {
            r.justify = halign.value();
        }
        if (pugi::xml_attribute valign = c.attribute("valign")) {
            r.valign = valign.value();
        }
        ws.creditCounter += 1;
    }
}

void DrawCredits(WalkState& ws) {
    ws.creditCounter = 0;
    // The first system's top line stands top-system-distance below the page's top margin, but
    // the engraving puts it 40 units below its system top: page places move up by the difference.
    const std::int32_t top = ws.layout.pageHeight - ws.layout.pageTopMargin + 40 - ws.results.ViewTop;
    for (CreditText& r : ws.layout.credits) {
        if (r.fontSize < 1) {
            break;
        }
        if (r.y < ws.layout.pageHeight / 4) {
            // A footer (rights, page number): the score scrolls as one page with no bottom, so
            // the page's foot would land among the systems.
            r.fontSize = 0;
            continue;
        }
        RecordFontSize(ws.view, r.fontSize);
        const double widthTwips = MeasureText(ws, r.text, kTextFont, r.fontSize, false, false) * 15;
        double x = r.x * 15.0;
        if (r.justify == "right") {
            x = r.x * 15.0 - widthTwips - 750;
        } else if (r.justify == "center") {
            x = nearest(r.x * 15.0 - widthTwips / 2);
        }
        // MusicXML measures y upwards from the page's bottom, to the text's baseline unless the
        // credit hangs from its top or centres on it.
        const double em = r.fontSize * 4.0 / 3.0;
        const double cellTop = r.valign == "top" ? 0 : r.valign == "middle" ? em * 0.55 : em * 0.9;
        RecordText(ws.view, r.text, x, nearest((top - r.y - cellTop) * 15.0));
        r.fontSize = 0;
    }
}

} // namespace scorvia
