#pragma once

#include "app/engrave_score.h"
#include "engrave/recording_canvas.h"
#include "layout/layout_pass.h"
#include "model/document_source.h"
#include "model/note_reader.h"
#include "model/score_document.h"
#include "state/form1.h"

#include <string>

namespace scorvia::fuzz {

/// Answers every ornament realization a score names with one fixed document, so a fuzzed score
/// also drives the realization reader; nothing touches the disk or the network.
class FixedSource : public DocumentSource {
public:
    explicit FixedSource(std::string bytes) : m_bytes(std::move(bytes)) {}
    FetchResult Fetch(const std::string&) override {
        FetchResult r;
        r.status = m_bytes.empty() ? FetchStatus::NotFound : FetchStatus::Ok;
        r.bytes = m_bytes;
        return r;
    }

private:
    std::string m_bytes;
};

/// Loads score bytes as the window does (layout pass, note reader, engraving) and replays the
/// display list onto a canvas without pixels. False when the loader refuses the bytes. The steps
/// are the score loader's, without the window layer and its devices, so the targets stay small.
inline bool LoadAndEngrave(Form1& form, RecordingCanvas& canvas, const std::string& bytes,
                           const std::string& realization) {
    LoadedDocument loaded = ParseMusicXml(bytes, true);
    if (!loaded) {
        return false;
    }
    form.score.Document = loaded.document;
    form.ScoreLoaded = true;
    FixedSource source(realization);
    LayOutScore(*form.score.Document);
    ReaderSettings settings;
    settings.ServerBase = "/nonexistent";
    SortNotesEX(*form.score.Document, form.score, form.score.range, settings, source);
    form.view.Picture1 = &canvas;
    EngraveScore(form, true);
    return true;
}

} // namespace scorvia::fuzz
