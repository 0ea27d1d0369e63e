/*
 * Loads a score and prints its tables for the notes command and for other commands that load the
 * same way. LoadForNotes reads MusicXML through a network-capable source into a Form1, seeds the
 * tempo box when it is empty, and fills the form's tables through ReadLoadedScore. Callers run the
 * engraving pass between loading and printing, since the durations, measures and picture fields
 * printed here are written by it. PrintNotes then writes one JSON object per note, followed by one
 * summary line of derived tables and tempos.
 */
#include "cli/notes_command.h"

#include "app/score_loader.h"
#include "model/document_source.h"
#include "model/json_text.h"
#include "model/score_document.h"
#include "state/form1.h"
#include "ui/network_source.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace scorvia {
namespace {

const char* Bool(bool b) {
    return b ? "true" : "false";
}

// Prints a comma-separated JSON array. Values from a std::vector<bool> go through Bool because
// streamed bools would print as 1 and 0, which JSON does not read as booleans.
template <typename Vector> void PrintArray(std::ostream& out, const Vector& values) {
    out << '[';
    bool first = true;
    for (auto v : values) {
        out << (first ? "" : ",");
        if constexpr (std::is_same_v<Vector, std::vector<bool>>) {
            out << Bool(v);
        } else {
            out << v;
        }
        first = false;
    }
    out << ']';
}

// TieOrientation is the only text field, so it alone goes through JsonString for quoting and
// escaping.
void PrintNote(std::ostream& out, std::int32_t index, const NoteRecord& n) {
    out << "{\"index\": " << index << ", \"StartTime\": " << n.StartTime << ", \"KeyIndex\": " << n.KeyIndex
        << ", \"Duration\": " << n.Duration << ", \"MeasureNumber\": " << n.MeasureNumber
        << ", \"Staff\": " << n.Staff << ", \"Voice\": " << n.Voice
        << ", \"IsTieStop\": " << Bool(n.IsTieStop) << ", \"IsChordMember\": " << Bool(n.IsChordMember)
        << ", \"IsInserted\": " << Bool(n.IsInserted)
        << ", \"HasInvertedMordent\": " << Bool(n.HasInvertedMordent)
        << ", \"ReplacedByOrnament\": " << Bool(n.ReplacedByOrnament) << ", \"TieStartX\": " << n.TieStartX
        << ", \"TieStopX\": " << n.TieStopX << ", \"TieOrientation\": " << JsonString(n.TieOrientation)
        << ", \"StemUp\": " << Bool(n.StemUp) << ", \"SignKind\": " << n.SignKind
        << ", \"IsGrace\": " << Bool(n.IsGrace) << ", \"Dynamics\": " << n.Dynamics
        << ", \"OrnamentKind\": " << n.OrnamentKind << ", \"OrnamentX\": " << n.OrnamentX
        << ", \"OrnamentY\": " << n.OrnamentY << "}\n";
}

// The tempo box as a number (0 when it holds none).
long TempoValue(const Form1& form) {
    // strtol stops at the first non-digit, so "96 bpm" gives 96, and empty or non-numeric text
    // gives 0.
    return std::strtol(form.txtTempo.text.c_str(), nullptr, 10);
}

} // namespace

bool LoadForNotes(Form1& form, const std::string& file, std::ostream& err) {
    // Scores and ornament realizations may come from an http(s) server.
    NetworkDocumentSource source;
    LoadedDocument loaded = LoadMusicXml(source, file, true);
    if (!loaded) {
        err << "error " << static_cast<int>(loaded.error.code) << ": " << loaded.error.reason << "\n";
        return false;
    }
    form.score.Document = loaded.document;
    form.ScoreLoaded = true;
    // A caller that already filled txtTempo keeps its value; otherwise the box starts at 120
    // before ReadLoadedScore runs.
    if (form.txtTempo.text.empty()) {
        form.VScroll1.text = "120"; // the tempo box at start-up; the score's tempo may preset it
        form.txtTempo.text = form.VScroll1.text;
    }
    ReadLoadedScore(form, source, nullptr);
    return true;
}

void PrintNotes(const Form1& form, std::ostream& out) {
    const ScoreTables& t = form.score;
    // Only the first NoteCount entries are printed, and each entry's printed index is its position
    // in Notes.
    for (std::int32_t i = 0; i < t.NoteCount; ++i) {
        PrintNote(out, i, t.Notes[i]);
    }
    out << "{\"tables\": {\"PositionTable\": ";
    PrintArray(out, t.PositionNote);
    out << ", \"ChordOnsets\": ";
    PrintArray(out, t.ChordOnsets);
    out << ", \"SkipPosition\": ";
    PrintArray(out, t.SkipPosition);
    out << ", \"RightHandPosition\": ";
    PrintArray(out, t.RightHandPosition);
    out << ", \"AccidentalOrdinal\": ";
    PrintArray(out, t.AccidentalOrdinal);
    out << ", \"FirstMeasureLength\": " << t.FirstMeasureLength << ", \"InsertTable\": [";
    for (std::size_t i = 0; i < t.Inserts.size(); ++i) {
        out << (i ? ", " : "") << "{\"InsertKey\": " << JsonString(t.Inserts[i].InsertKey)
            << ", \"InsertNoteCount\": " << t.Inserts[i].InsertNoteCount << "}";
    }
    // ScoreTempo comes from the engraving results, while Tempo is the tempo box's text parsed by
    // TempoValue.
    out << "], \"ScoreTempo\": " << form.engraving.ScoreTempo << ", \"Tempo\": " << TempoValue(form)
        << "}}\n";
}

} // namespace scorvia
