#pragma once

#include "state/form1.h"
#include "state/window_host.h"

namespace scorvia {

/// Design sizes of the frames the layout places (twips).
constexpr std::int32_t kPanelHeight = 1250;
/// The narrowest window whose panel holds the scores, title and options frames in one row.
constexpr std::int32_t kPanelOneRowWidth = 120 + 4200 + 4800 + 4200 + 600;
constexpr std::int32_t kPianoWidth = 16635;
constexpr std::int32_t kPianoBaseHeight = 1500;
/// Room left of and right of the piano in a narrow window (the close image sits in the right one).
constexpr std::int32_t kPianoSideRoom = 360;

/// Gives the frames their design sizes (before the first Resize).
void InitLayout(Form1& f);

/// `Form1` Resize: places every part of the window for a width and height in twips and resets the
/// view to the top.
void Form1_Resize(Form1& f, WindowHost& host, std::int32_t width, std::int32_t height);

} // namespace scorvia
