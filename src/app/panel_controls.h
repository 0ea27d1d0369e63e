#pragma once

#include "state/form1.h"

namespace scorvia {

/// Design places of the controls inside the panel frames and of the piano's close image, in twips
/// relative to their frame. The frames themselves are placed by `Form1_Resize`.
void InitPanelDesign(Form1& f);

/// `VScroll1` Change: the scroll bar's value becomes the tempo text and sets the half-beat timer.
void VScroll1_Change(Form1& f, int value);

/// `imgPianoClose` Click: the piano frame is no longer wanted and slides out of view.
void imgPianoClose_Click(Form1& f);

} // namespace scorvia
