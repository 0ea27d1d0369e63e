#include "app/panel_controls.h"

#include "app/layout.h"
#include "model/nearest.h"

#include <algorithm>

namespace scorvia {

namespace {

void Place(Control& c, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
}

} // namespace

void InitPanelDesign(Form1& f) {
    // The three frames share one row inside the panel.
    f.fraScores.top = f.fraTitle.top = f.fraOptions.top = 75;

    // Scores: the totals box with its open/close images, then the two counters beside it.
    Place(f.fraTotals, 60, 60, 2160, f.fraTotals.height > 0 ? f.fraTotals.height : 300);
    Place(f.lblScore, 780, 45, 660, 240);
    Place(f.lblRhythm, 780, 345, 660, 240);
    Place(f.lblNotes, 780, 645, 660, 240);
    Place(f.imgOpenTotals, 1800, 30, 270, 270);
    Place(f.imgCloseTotals, 1800, 690, 270, 270);
    f.imgOpenTotals.tooltip = "Show Scores";
    f.imgCloseTotals.tooltip = "Hide Scores";
    Place(f.lblCorrect, 3360, 105, 720, 240);
    Place(f.lblWrong, 3360, 405, 720, 240);
    f.lblScore.tooltip = "Performance Score Total";
    f.lblRhythm.tooltip = "Rhythm and Note Value Accuracy Score";
    f.lblNotes.tooltip = "Note Accuracy Score";

    // Title: the level and the measure range under the score's name.
    Place(f.lblPage, 840, 600, 600, 240);
    Place(f.lblStartMeas, 1680, 600, 600, 240);
    Place(f.lblMeasStart, 2280, 600, 600, 240);
    Place(f.lblEndMeas, 3120, 600, 540, 240);
    Place(f.lblMeasEnd, 3660, 600, 600, 240);
    f.lblStartMeas.text = "Start:";
    f.lblEndMeas.text = "End:";
    f.lblMeasStart.tooltip = "Set Start Measure or Note";
    f.lblMeasEnd.tooltip = "Set End Measure or Note";

    // Options: the three note counts, the metronome, the tempo and the quit label.
    Place(f.lblNotesInMusic, 1560, 105, 600, 240);
    Place(f.lblNotesPlayed, 1560, 405, 600, 240);
    Place(f.lblNotesDiff, 1560, 705, 600, 240);
    Place(f.imgMetronome, 2280, 150, 480, 480);
    f.imgMetronome.picture = f.MetronomeImages[0];
    f.imgMetronome.tooltip = "Metronome";
    Place(f.VScroll1, 2880, 60, 255, 980);
    Place(f.txtTempo, 3240, 150, 780, 330);
    Place(f.lblQuit, 3240, 660, 780, 300);
    f.lblQuit.text = "Quit";
    f.lblQuit.tooltip = "Click to Quit";

    // The piano's close image sits at the frame's top right corner.
    Place(f.imgPianoClose, kPianoWidth - 330, 30, 270, 270);
    f.imgPianoClose.picture = ImageId::None;
    f.imgPianoClose.tooltip = "Hide Keyboard";

    // Only the score reader shows the progress bar.
    f.ProgressBar1.visible = false;
}

void VScroll1_Change(Form1& f, int value) {
    value = std::clamp(value, 40, 260);
    f.VScroll1.text = std::to_string(value);
    f.txtTempo.text = f.VScroll1.text;
    f.Timer1.interval = nearest(30000.0 / value);
    f.Timer1Ticks = 0;
}

void imgPianoClose_Click(Form1& f) {
    f.PianoShown = false;
}

} // namespace scorvia
