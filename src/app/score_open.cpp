/*
 * Opens a score into the window and turns a failed load into a message for the player.
 * OpenScoreFile saves the current path, range and slider state, clears the range fields and calls
 * the supplied load function. If the load fails, everything saved is put back and the error is
 * reported. If it succeeds, the range the engraving left becomes both the score's extent and the
 * practice range, and the run buttons are enabled. ScoreOpenMessage and ScoreOpenDetail build the
 * two halves of that report from the result's code and reason, and SetScoreButtons keeps the four
 * score-dependent toolbar buttons in step with whether a score is loaded.
 */
#include "app/score_open.h"
#include "state/colours.h"

#include "model/score_document.h"
#include "state/form1_controls.h"

#include <filesystem>

namespace scorvia {

using namespace colours;

namespace {

// For START, PLAY, PIANO and STATS, the image key is the button key itself when loaded and the key
// with "DIS" appended otherwise; for example, "PLAY" becomes "PLAYDIS". Each button keeps its
// tooltip. DIRECTORY is enabled either way.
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

// Only the file name goes into the text; for example, "/scores/fugue.mxl" gives "fugue.mxl". The
// numeric code is cast to LoadErrorCode, and any value not listed falls to the default text.
std::string ScoreOpenMessage(const std::string& path, const ScoreOpenResult& result) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::string what;
    switch (static_cast<LoadErrorCode>(result.code)) {
    case LoadErrorCode::NotFound:
        what = "Scorvia cannot find this score. It may have been moved, renamed or deleted.";
        break;
    case LoadErrorCode::ReadFailed:
        what = "Scorvia is not allowed to read this file, or the disk could not read it.";
        break;
    case LoadErrorCode::TooLarge:
        what = "This file is far too large to be a score.";
        break;
    case LoadErrorCode::ParseError:
        what = "This file is damaged or is not a MusicXML score, so Scorvia cannot read its notes.";
        break;
    case LoadErrorCode::BadEncoding:
        what = "This score is written in a text encoding that Scorvia cannot read.";
        break;
    case LoadErrorCode::NotScorePartwise:
        what = "This file is not a score that Scorvia can open. Scorvia opens MusicXML scores "
               "(.musicxml, .xml and compressed .mxl) written part by part.";
        break;
    case LoadErrorCode::BadArchive:
        what = "This compressed score (.mxl) is damaged or is not a compressed MusicXML file.";
        break;
    case LoadErrorCode::NoRootfile:
        what = "This compressed score (.mxl) holds no score.";
        break;
    case LoadErrorCode::NoConnection:
        what = "The server did not answer. Check the Internet connection and try again.";
        break;
    case LoadErrorCode::AccessDenied:
        what = "The server refused to send this score.";
        break;
    default:
        what = "Scorvia cannot open scores from this kind of address.";
        break;
    }
    // The heading and the explanation are separated by one empty line.
    return "The score \"" + name + "\" could not be opened.\r\n\r\n" + what;
}

// The detail has three lines: the full path, the reader's reason, then the number after "Error
// Code: ".
std::string ScoreOpenDetail(const std::string& path, const ScoreOpenResult& result) {
    return path + "\r\n" + result.reason + "\r\nError Code: " + std::to_string(result.code);
}

void OpenScoreFile(Form1& f, WindowHost& host, const std::string& path, const ScoreLoadFunction& load) {
    // Nothing changes during a run or without a load function.
    if (f.run.RunActive || !load) {
        return;
    }
    // What a failed load must give back: the score on show, its name and its range.
    const std::string previousPath = f.FilePath;
    const PracticeRange previousRange = f.score.range;
    const bool previousSlider = f.fraVSlide.visible;
    const std::int32_t previousThumb = f.imgVSlide.top;
    // The range is reset to measure 1 and ordinal 0 before the load. After a successful load,
    // these fields are read back below as the extent the engraving found.
    f.FilePath = path;
    f.score.range.RangeStartMeasure = 1;
    f.score.range.RangeEndMeasure = 1;
    f.score.range.RangeStartOrdinal = 0;
    f.score.range.RangeEndOrdinal = 0;
    f.score.range.ScoreLastOrdinal = 0;
    f.BusyPointer = true;
    const ScoreOpenResult result = load(f);
    f.BusyPointer = false;
    // The run counts as stopped whether the load succeeded or not.
    f.run.Stopped = true;
    // Any nonzero code is a failure.
    if (result.code != 0) {
        f.FilePath = previousPath;
        f.score.range = previousRange;
        f.fraVSlide.visible = previousSlider;
        f.imgVSlide.top = previousThumb;
        // The buttons follow whether a score is still loaded. With one, its display list is
        // replayed; without one, the title page comes back on black.
        SetScoreButtons(f, f.ScoreLoaded);
        if (f.ScoreLoaded) {
            f.ScoreShown = true;
            host.ReplayDisplayList(false, true);
        } else {
            f.ScoreShown = false;
            host.ClearPicture(kBlack);
            host.PaintTitle();
        }
        // The loader has already said that the server did not answer.
        if (result.code != static_cast<std::int64_t>(LoadErrorCode::NoConnection)) {
            host.prompter().MessageBoxWithDetail(ScoreOpenMessage(path, result),
                                                 ScoreOpenDetail(path, result), "Open Score",
                                                 PromptButtons::Ok, PromptIcon::Warning);
        }
        return;
    }
    // The marked notes in both the view and the run are emptied so that no marks carry over from
    // the previous score.
    f.view.MarkedNotes.fill(MarkedNote{});
    f.run.MarkedNotes.fill(MarkedNote{});
    f.HelpShown = false;
    f.fraVSlide.visible = false;
    f.imgVSlide.top = 0;
    f.imgStart.enabled = true;
    f.imgStart.picture = ImageId::Start;
    f.imgPlayMusic.enabled = true;
    f.imgPlayMusic.picture = ImageId::Play;
    f.fraVSlide.visible = true;
    host.DrawSliderTrack();
    // The range the engraving found (from the first measure to the last it drew) is the whole score,
    // and it is the practice range.
    PracticeRange& r = f.score.range;
    // Example: if the engraving drew measures 1 to 32 and its last ordinal was 140, the score
    // spans measures 1..32 and the practice range covers ordinals 0..140.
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
    // The toolbar is enabled last, once the range and labels are in place.
    SetScoreButtons(f, true);
}

} // namespace scorvia
