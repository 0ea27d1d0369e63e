#include "app/score_open.h"

#include "model/score_document.h"
#include "state/form1_controls.h"

namespace scorvia {

namespace {

constexpr std::uint32_t kBlack = 0x000000;

void SetScoreButtons(Form1& f, bool loaded) {
    for (const char* key : {"START", "PLAY", "PIANO", "STATS"}) {
        const std::string k = key;
        SetToolbarButton(f, k, loaded ? k : k + "DIS", FindToolbarButton(f, k)->tooltip, loaded);
    }
    if (ToolbarButton* b = FindToolbarButton(f, "DIRECTORY")) {
        b->enabled = true;
    }
}

} // namespace

std::string ScoreOpenMessage(const std::string& path, const ScoreOpenResult& result) {
    return "The score could not be loaded:\r\n" + path + "\r\n\r\n" + result.reason +
           "\r\n\r\nError Code: " + std::to_string(result.code);
}

void OpenScoreFile(Form1& f, WindowHost& host, const std::string& path, const ScoreLoadFunction& load) {
    if (f.RunActive || !load) {
        return;
    }
    for (MarkedNote& m : f.view.MarkedNotes) {
        m = MarkedNote{};
    }
    f.FilePath = path;
    // The title shows while the score loads.
    host.ClearPicture(kBlack);
    host.PaintTitle();
    // Measures 1..1 for the moment: the engraving raises the end to the last measure it draws. The
    // ordinals start afresh too, or a shorter score would keep the last one's end.
    f.range.RangeStartMeasure = 1;
    f.range.RangeEndMeasure = 1;
    f.range.RangeStartOrdinal = 0;
    f.range.RangeEndOrdinal = 0;
    f.range.ScoreLastOrdinal = 0;
    f.fraVSlide.visible = false;
    f.imgVSlide.top = 0;
    f.BusyPointer = true;
    const ScoreOpenResult result = load(f);
    f.BusyPointer = false;
    f.Stopped = true;
    if (result.code != 0) {
        // Nothing usable is loaded: the window goes back to its state before any score.
        f.ScoreLoaded = false;
        f.ScoreShown = false;
        SetScoreButtons(f, false);
        host.ClearPicture(kBlack);
        host.PaintTitle();
        // The loader has already said that the server did not answer.
        if (result.code != static_cast<std::int64_t>(LoadErrorCode::NoConnection)) {
            host.prompter().MessageBox(ScoreOpenMessage(path, result), "Open Score", PromptButtons::Ok,
                                       PromptIcon::Critical);
        }
        return;
    }
    f.imgStart.enabled = true;
    f.imgStart.picture = 25;
    f.imgPlayMusic.enabled = true;
    f.imgPlayMusic.picture = 47;
    f.fraVSlide.visible = true;
    host.DrawSliderTrack();
    // The range the engraving found (from the first measure to the last it drew) is the whole score,
    // and it is the practice range.
    PracticeRange& r = f.range;
    r.ScoreFirstMeasure = r.RangeStartMeasure;
    r.ScoreLastMeasure = r.RangeEndMeasure;
    r.RangeStartOrdinal = 0;
    r.RangeEndOrdinal = r.ScoreLastOrdinal;
    f.RangeSet = true;
    for (Control* c : {&f.lblStartMeas, &f.lblEndMeas, &f.lblMeasStart, &f.lblMeasEnd}) {
        c->enabled = true;
    }
    f.lblMeasStart.text = std::to_string(r.RangeStartMeasure);
    f.lblMeasEnd.text = std::to_string(r.RangeEndMeasure);
    UpdateRepeatButton(f);
    host.UpdateRangeDisplay();
    SetScoreButtons(f, true);
}

} // namespace scorvia
