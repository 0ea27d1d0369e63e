#pragma once

#include "state/form1.h"
#include "state/window_host.h"

namespace scorvia {

/// Design sizes of the frames the layout places (twips).
constexpr std::int32_t kPanelHeight = 1250;
constexpr std::int32_t kPianoWidth = 16635;
constexpr std::int32_t kPianoBaseHeight = 1500;

/// Gives the frames their design sizes (before the first Resize).
void InitLayout(Form1& f);

/// `Form1` Resize: places every part of the window for a width and height in twips and resets the
/// view to the top.
void Form1_Resize(Form1& f, WindowHost& host, std::int32_t width, std::int32_t height);

} // namespace scorvia
