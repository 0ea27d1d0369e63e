/*
 * Turns a display list into two text forms: JSON lines, one object per command after a header per
 * band, and a listing meant to be read. For JSON, CommandJson opens the object with the kind from
 * KindOf, and std::visit with JsonFields appends that kind's fields. Field and Points each start
 * with a comma, which is valid only because the kind always comes first. The listing formats
 * lines, texts, fonts, sizes and colours itself and gives every other command only its kind. While
 * it walks, it remembers whether the last font name was the music font, so that later texts are
 * printed as glyph names.
 */
#include "engrave/display_list_text.h"

#include "engrave/brevant_glyphs.h"
#include "model/json_text.h"

#include <algorithm>
#include <sstream>
#include <type_traits>

namespace scorvia {

namespace {

// Appends ,"name":v as a decimal number; "colour" 255 gives ,"colour":255.
void Field(std::string& out, const char* name, long long v) {
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(v);
}

// Eight integers as one JSON array, comma-separated with no spaces: ,"points":[1,2,3,4,5,6,7,8].
void Points(std::string& out, const std::array<std::int32_t, 8>& points) {
    out += ",\"points\":[";
    for (std::size_t i = 0; i < 8; ++i) {
        out += (i ? "," : "") + std::to_string(points[i]);
    }
    out += "]";
}

// The fields of each kind, in the order the tool has always printed them.
struct JsonFields {
    // A reference to CommandJson's string, so each visit appends to the object being built.
    std::string& s;
    void operator()(const LineCommand& c) const {
        Field(s, "x1", c.x1);
        Field(s, "y1", c.y1);
        Field(s, "x2", c.x2);
        Field(s, "y2", c.y2);
        Field(s, "colour", c.colour);
        Field(s, "mode", c.mode);
        Field(s, "note", c.note);
    }
    void operator()(const BezierCommand& c) const { Points(s, c.points); }
    void operator()(const PolygonCommand& c) const { Points(s, c.points); }
    void operator()(const ForeColourCommand& c) const { Field(s, "colour", c.colour); }
    void operator()(const BackColourCommand& c) const { Field(s, "colour", c.colour); }
    void operator()(const FontNameCommand& c) const {
        s += ",\"text\":";
        AppendJsonString(s, c.name);
    }
    void operator()(const FontSizeCommand& c) const { Field(s, "fontSize", c.points); }
    // Text position goes under x1/y1, the same keys a line uses for its first end.
    void operator()(const TextCommand& c) const {
        s += ",\"text\":";
        AppendJsonString(s, c.text);
        Field(s, "x1", c.x);
        Field(s, "y1", c.y);
        Field(s, "note", c.note);
    }
    // Width and height go under x2/y2 and the raster operation under mode, so a reader of the JSON
    // must know the kind to read these keys.
    void operator()(const PictureCommand& c) const {
        Field(s, "x1", c.x);
        Field(s, "y1", c.y);
        Field(s, "x2", c.width);
        Field(s, "y2", c.height);
        Field(s, "mode", c.rasterOp);
    }
    // Bold and italic are printed as JSON booleans under "flag", not as numbers.
    void operator()(const BoldCommand& c) const { s += c.on ? ",\"flag\":true" : ",\"flag\":false"; }
    void operator()(const ItalicCommand& c) const { s += c.on ? ",\"flag\":true" : ",\"flag\":false"; }
    // Fill style and fill colour both go under "mode"; only the kind tells them apart.
    void operator()(const FillStyleCommand& c) const { Field(s, "mode", c.style); }
    void operator()(const FillColourCommand& c) const { Field(s, "mode", c.colour); }
};

// Twips as score units, with a decimal only where a position falls between units.
std::string Units(std::int32_t twips) {
    // Divides by 15: 45 prints "3", while 50 prints "3.3" (50 / 15 with one fixed decimal); -20
    // prints "-1.3".
    std::ostringstream s;
    if (twips % 15 == 0) {
        s << twips / 15;
    } else {
        s.setf(std::ios::fixed);
        s.precision(1);
        s << twips / 15.0;
    }
    return s.str();
}

// Music-font texts by their glyph names, so a reader sees "restQuarter" rather than a Latin-1
// letter; other texts as they are.
std::string TextOf(const std::string& text, bool musicFont) {
    // Non-music texts are put in quotes as they are, without the escaping CommandJson applies.
    if (!musicFont) {
        return "\"" + text + "\"";
    }
    std::string names;
    for (std::size_t i = 0; i < text.size();) {
        // The loop has no increment of its own; it relies on NextCodePoint to move i past each
        // code point.
        const char32_t ch = NextCodePoint(text, i);
        const BrevantGlyph* g = FindBrevantGlyph(ch);
        // Glyph names are joined with "+", and a code point missing from the glyph table prints
        // "?", so two glyphs read "a+b".
        names += (names.empty() ? "" : "+") + std::string(g != nullptr ? g->name : "?");
    }
    return names;
}

} // namespace

// The kind comes first so that each field's leading comma follows something; the closing brace is
// added after the visit.
std::string CommandJson(const DrawCommand& command) {
    std::string s = "{\"kind\":" + std::to_string(KindOf(command));
    std::visit(JsonFields{s}, command);
    return s + "}";
}

void AppendBandJson(std::string& out, const DisplayList& list, std::int32_t b) {
    const SystemBand& band = list.Bands[static_cast<std::size_t>(b)];
    // The header reports the band's stored count even when fewer commands are held.
    out += "{\"band\":" + std::to_string(b) + ",\"y\":" + std::to_string(band.y) +
           ",\"count\":" + std::to_string(band.count) + "}\n";
    // A negative count is read as 0, and no more commands are printed than the band holds: a count
    // of 7 over 5 stored commands prints 5.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(band.count, 0)), band.commands.size());
    for (std::size_t i = 0; i < count; ++i) {
        out += CommandJson(band.commands[i]);
        out += '\n';
    }
}

std::string DisplayListListing(const DisplayList& list) {
    std::ostringstream out;
    // Starts false and carries over from band to band; only a FontNameCommand changes it.
    bool music = false;
    for (std::size_t b = 0; b < list.Bands.size(); ++b) {
        const SystemBand& band = list.Bands[b];
        out << "band " << b << " y " << band.y << "\n";
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(band.count, 0)), band.commands.size());
        for (std::size_t i = 0; i < count; ++i) {
            const DrawCommand& command = band.commands[i];
            if (const auto* c = std::get_if<LineCommand>(&command)) {
                out << "line " << Units(c->x1) << "," << Units(c->y1) << " " << Units(c->x2) << ","
                    << Units(c->y2);
                // A filled box is checked before a plain box; any other mode adds nothing.
                out << (c->mode == kLineFilledBox ? " filled" : c->mode == kLineBox ? " box" : "");
                // Colour 0 is left out; std::dec restores decimal for the note number and later
                // lines.
                if (c->colour != 0) {
                    out << " colour " << std::hex << c->colour << std::dec;
                }
                // -1, the recording default, means no note, so only indices of 0 or more are
                // printed.
                if (c->note >= 0) {
                    out << " note " << c->note;
                }
            } else if (const auto* t = std::get_if<TextCommand>(&command)) {
                out << "text " << TextOf(t->text, music) << " " << Units(t->x) << "," << Units(t->y);
                if (t->note >= 0) {
                    out << " note " << t->note;
                }
            } else if (const auto* f = std::get_if<FontNameCommand>(&command)) {
                music = f->name == kMusicFont;
                out << "font " << f->name;
            } else if (const auto* z = std::get_if<FontSizeCommand>(&command)) {
                out << "size " << z->points;
            } else if (const auto* k = std::get_if<ForeColourCommand>(&command)) {
                out << "colour " << std::hex << k->colour << std::dec;
            } else {
                out << "kind " << KindOf(command);
            }
            out << "\n";
        }
    }
    return out.str();
}

} // namespace scorvia
