#pragma once

// Small helpers for the note reader tests: wrap measures into a score, parse, read.

#include "model/document_source.h"
#include "model/note_reader.h"
#include "model/score_document.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace scorvia::testing {

/// A one-part score around the given measures; defaults go before the part.
inline std::string ScoreXml(std::string_view measures, std::string_view defaults = "") {
    return "<?xml version=\"1.0\"?><score-partwise version=\"4.0\">" + std::string(defaults) +
           "<part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">" + std::string(measures) +
           "</part></score-partwise>";
}

/// A pitched note: step+octave like "C4", duration in divisions, extra children after the duration.
inline std::string Note(std::string_view pitch, int duration, std::string_view extra = "",
                        std::string_view attributes = "") {
    return "<note " + std::string(attributes) + "><pitch><step>" + std::string(pitch.substr(0, 1)) +
           "</step><octave>" + std::string(pitch.substr(1)) + "</octave></pitch><duration>" +
           std::to_string(duration) + "</duration>" + std::string(extra) + "</note>";
}

inline std::string Rest(int duration, std::string_view extra = "", std::string_view attributes = "") {
    return "<note " + std::string(attributes) + "><rest/><duration>" + std::to_string(duration) +
           "</duration>" + std::string(extra) + "</note>";
}

inline std::string Measure(int number, std::string_view content, std::string_view attributes = "") {
    return "<measure number=\"" + std::to_string(number) + "\" " + std::string(attributes) + ">" +
           std::string(content) + "</measure>";
}

/// divisions 4: a quarter is 4 divisions, 48 ticks.
inline const std::string kDiv4 = "<attributes><divisions>4</divisions></attributes>";

/// Everything one read produces.
struct ReadResult {
    ScoreTables tables;
    PracticeRange range;
};

inline ReadResult ReadXml(const std::string& xml, const ReaderSettings& settings = {},
                          DocumentSource* source = nullptr, ReaderObserver* observer = nullptr) {
    ReadResult result;
    LoadedDocument loaded = ParseMusicXml(xml, false);
    EXPECT_TRUE(loaded) << loaded.error.reason;
    LocalDocumentSource local;
    pugi::xml_document empty;
    SortNotesEX(loaded ? *loaded.document : empty, result.tables, result.range, settings,
                source ? *source : local, observer);
    return result;
}

/// Start times of all notes by note index.
inline std::vector<std::int32_t> Starts(const ScoreTables& t) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < t.NoteCount; ++i) {
        out.push_back(t.Notes[i].StartTime);
    }
    return out;
}

} // namespace scorvia::testing
