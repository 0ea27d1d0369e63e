#include "app/layout.h"

#include "app/panel_controls.h"
#include "state/form1_controls.h"

#include <algorithm>

namespace scorvia {

void InitLayout(Form1& f) {
    f.fraPanel.height = kPanelHeight;
    f.fraPiano.width = kPianoWidth;
    f.fraPiano.height = 1335;
    f.fraPianoBase.height = kPianoBaseHeight;
    f.fraVSlide.width = 400;
    f.fraScores.left = 120;
    f.fraScores.width = 4200;
    f.fraScores.height = 1100;
    f.fraTitle.width = 4800;
    f.fraTitle.height = 1100;
    f.fraOptions.width = 4200;
    f.fraOptions.height = 1100;
    f.ProgressBar1.height = 100;
    f.imgVSlide.width = 300;
    f.imgVSlide.height = 450;
    f.PictureSlide.width = 400;
    InitPanelDesign(f);
}

void Form1_Resize(Form1& f, WindowHost& host, std::int32_t width, std::int32_t height) {
    f.Width = width;
    f.Height = height;
    const std::int32_t w = width;
    const std::int32_t h = height;
    // 1. the range switch shows its "clear" state
    f.RangeSet = true;
    f.imgMeasReset.picture = ImageId::RangeClear;
    f.imgMeasReset.tooltip = "Clear Measure Range";
    SetToolbarImage(f, "RESET", "40", "Clear Measure Range");
    // 2-4. pictures, slider frame, panel; a minimised window gives no negative sizes
    f.Picture2.width = f.Picture1.width = std::max(0, w - 140);
    f.Picture2.height = f.Picture1.height = std::max(0, h - 600);
    f.fraVSlide.left = w - 500;
    f.fraPanel.width = w;
    // A window too narrow for the three frames side by side puts the title frame on a second row.
    const bool twoRows = w < kPanelOneRowWidth;
    f.fraPanel.height = twoRows ? 2 * kPanelHeight - 100 : kPanelHeight;
    f.fraPanel.top = h - 450 - f.fraPanel.height;
    // 5. the piano waits below the bottom edge, centred when the window is wider than it
    // A window narrower than the piano narrows the keys: all 88 stay in view, clear of the close
    // image at the right end.
    f.fraPianoBase.top = h + 100;
    f.fraPianoBase.visible = f.PianoShown;
    f.fraPianoBase.width = w;
    f.fraPiano.width = std::clamp(w - 2 * kPianoSideRoom, 0, kPianoWidth);
    f.fraPiano.left = (f.fraPianoBase.width - f.fraPiano.width) / 2;
    // 6-8. slider, progress bar, slider thumb
    f.fraVSlide.height = std::max(0, f.fraPanel.top);
    f.PictureSlide.height = std::max(0, f.fraVSlide.height - 100);
    f.ProgressBar1.top = f.fraPanel.top - 100;
    f.ProgressBar1.width = w;
    f.imgVSlide.top = 0;
    f.VSliderPos = 0;
    // 9. title centred unless it would cover the scores; options right-aligned unless they would cover the
    // title
    const std::int32_t scoresRight = f.fraScores.left + f.fraScores.width;
    if (twoRows) {
        f.fraTitle.top = f.fraScores.top + f.fraScores.height + 75;
        f.fraTitle.left = std::max<std::int32_t>(0, (f.fraPanel.width - f.fraTitle.width) / 2);
        f.fraOptions.left = std::max(scoresRight + 120, f.fraPanel.width - f.fraOptions.width - 120);
    } else {
        f.fraTitle.top = f.fraScores.top;
        f.fraTitle.left = (f.fraPanel.width - f.fraTitle.width) / 2;
        if (f.fraTitle.left < scoresRight) {
            f.fraTitle.left = scoresRight;
        }
        const std::int32_t titleRight = f.fraTitle.left + f.fraTitle.width;
        f.fraOptions.left = f.fraPanel.width - f.fraOptions.width - 600;
        if (f.fraOptions.left < titleRight) {
            f.fraOptions.left = titleRight;
        }
    }
    // 10, 11. slider track and the view back at the top
    host.DrawSliderTrack();
    f.view.ScrollOffset = 0;
    f.view.FollowOffset = 0;
    host.ReplayDisplayList(true, false);
}

} // namespace scorvia
