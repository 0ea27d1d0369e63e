#pragma once

// Engraves small inline MusicXML scores through the real reader and the engraving pass, and finds
// the recorded commands.

#include "app/engrave_score.h"
#include "engrave/display_list.h"
#include "model/document_source.h"
#include "model/note_reader.h"
#include "model/score_document.h"
#include "state/form1.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scorvia::testing {

/// A one-part score: the part-list with one score-part, defaults at scale 1 with the given staff
/// distance (0 for a single staff), and the measures given as XML.
inline std::string ScoreXml(const std::string& measures, int staffDistance = 0,
                            const std::string& extraDefaults = "") {
    std::string staff = staffDistance > 0 ? "<staff-layout><staff-distance>" + std::to_string(staffDistance) +
                                                "</staff-distance></staff-layout>"
                                          : "";
    return R"(<?xml version="1.0"?><score-partwise><defaults><scaling><millimeters>7.2319</millimeters>)"
           R"(<tenths>40</tenths></scaling><page-layout><page-height>1700</page-height><page-width>1200</page-width>)"
           R"(<page-margins><left-margin>70</left-margin><right-margin>70</right-margin></page-margins>)"
           R"(</page-layout><system-layout><system-margins><left-margin>0</left-margin></system-margins>)"
           R"(<top-system-distance>100</top-system-distance></system-layout>)" +
           staff + extraDefaults +
           R"(</defaults><part-list><score-part id="P1"/></part-list><part id="P1">)" + measures +
           "</part></score-partwise>";
}

/// A note element; extra goes inside after the pitch and duration.
inline std::string Note(const std::string& step, int octave, int defaultX,
                        const std::string& type = "quarter",
                        const std::string& extra = "<stem default-y=\"10\">up</stem><staff>1</staff>",
                        int duration = 1) {
    return "<note default-x=\"" + std::to_string(defaultX) + "\"><pitch><step>" + step + "</step><octave>" +
           std::to_string(octave) + "</octave></pitch><duration>" + std::to_string(duration) +
           "</duration><voice>1</voice><type>" + type + "</type>" + extra + "</note>";
}

/// The attributes of a treble (and bass, when grand) staff with one division per quarter.
inline std::string Attributes(bool grand = false, int fifths = 0) {
    std::string a = "<attributes><divisions>1</divisions><key><fifths>" + std::to_string(fifths) +
                    "</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>";
    a += grand ? "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                 "<clef number=\"2\"><sign>F</sign><line>4</line></clef>"
               : "<clef number=\"1\"><sign>G</sign><line>2</line></clef>";
    return a + "</attributes>";
}

inline std::string Measure(int number, int width, const std::string& body, bool newSystem = false) {
    std::string print = number == 1 ? "<print/>" : newSystem ? "<print new-system=\"yes\"/>" : "";
    return "<measure number=\"" + std::to_string(number) + "\" width=\"" + std::to_string(width) + "\">" +
           print + body + "</measure>";
}

/// A window state holding a read and engraved score.
struct Engraved {
    Form1 form;
    std::shared_ptr<pugi::xml_document> doc = std::make_shared<pugi::xml_document>();

    explicit Engraved(const std::string& xml, bool whole = true) {
        EXPECT_TRUE(doc->load_string(xml.c_str()));
        form.score.Document = doc;
        form.ScoreLoaded = true;
        LocalDocumentSource source;
        SortNotesEX(*doc, form.score, form.score.range, ReaderSettings{}, source);
        EngraveScore(form, whole);
    }

    /// All recorded commands, every band in order.
    std::vector<DrawCommand> Commands() const {
        std::vector<DrawCommand> all;
        for (std::size_t b = 0; b < form.view.Bands.size(); ++b) {
            const SystemBand& band = form.view.Bands[b];
            all.insert(all.end(), band.commands.begin(), band.commands.begin() + band.count);
        }
        return all;
    }
    /// Texts printed with this text, as (x, y) in twips.
    std::vector<std::pair<int, int>> Texts(const std::string& text) const {
        std::vector<std::pair<int, int>> found;
        for (const DrawCommand& c : Commands()) {
            if (const auto* t = std::get_if<TextCommand>(&c); t != nullptr && t->text == text) {
                found.emplace_back(t->x, t->y);
            }
        }
        return found;
    }
    /// Lines with these end points (twips), any mode.
    std::vector<LineCommand> LinesAt(int x1, int y1, int x2, int y2) const {
        std::vector<LineCommand> found;
        for (const DrawCommand& c : Commands()) {
            const auto* l = std::get_if<LineCommand>(&c);
            if (l != nullptr && l->x1 == x1 && l->y1 == y1 && l->x2 == x2 && l->y2 == y2) {
                found.push_back(*l);
            }
        }
        return found;
    }
    const NoteRecord& NoteAt(int i) const { return form.score.Notes.at(static_cast<std::size_t>(i)); }
};

} // namespace scorvia::testing
