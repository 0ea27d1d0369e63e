#pragma once

#include <array>
#include <cstdint>

namespace scorvia {

struct Form1;

/// Repaints the view: replays the visible bands of the display list onto Picture1 at the view
/// offset FollowOffset + ScrollOffset, repaints the marked notes unless skipMarked, and shows the
/// result on Picture2. An unforced replay at an unchanged positive offset does nothing.
void ReplayDisplayList(Form1& form, bool skipMarked, bool force);

/// Sets Picture1's fore colour from the note's two judgement marks (red for a wrong note, green
/// where the other pass got it right) and returns the fore colour in force afterwards.
std::int32_t NoteStateColour(Form1& form, std::int32_t note);

/// Paints one note straight onto Picture1 (not into the list) in a colour: the commands of the list
/// tagged with the note (head, flags, stem) at the sizes the list gives them, then its dot and its
/// ornament sign from its picture fields, the sign magenta while the run plays it.
void RedrawMarkedNote(Form1& form, std::int32_t note, std::int32_t colour);

/// Picture1's client size in pixels, from the window's model of the control (twips); the design
/// size until the window has been laid out.
std::array<std::int32_t, 2> PictureSizePx(const Form1& form);

/// Puts Picture1 into the score mapping (saving the default mapping first).
void SetScoreMapping(Form1& form);
/// Puts the saved default (pixel) mapping back on Picture1, if one was saved.
void RestoreDefaultMapping(Form1& form);
/// Saves the window's own default mapping; only SetScoreMapping calls it.
void SaveDefaultMapping(Form1& form);

/// The slider track the window paints on PictureSlide: three rectangle outlines in one colour.
/// Each rectangle is {x1, y1, x2, y2} in PictureSlide's units.
struct SliderTrack {
    std::int32_t colour = 0x800080;
    std::array<std::array<std::int32_t, 4>, 3> outlines{};
};
/// The track for a slider picture of width w and height h.
SliderTrack DrawSliderTrack(std::int32_t w, std::int32_t h);

} // namespace scorvia
