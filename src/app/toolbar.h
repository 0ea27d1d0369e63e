#pragma once

#include "state/form1.h"
#include "state/window_host.h"

#include <string>

namespace scorvia {

/// `ToolbarMus` ButtonClick: dispatches on the button's key.
void ToolbarMus_ButtonClick(Form1& f, WindowHost& host, const std::string& key);

// Option handlers; each keeps its control's and its toolbar button's picture and tooltip in step.
void imgSession_Click(Form1& f);
void imgHand_Click(Form1& f);
void imgOrnament_Click(Form1& f);
void imgRepeat_Click(Form1& f);
void imgBuzzVol_Click(Form1& f);
void imgPiano_Click(Form1& f);
void KeysButton_Click(Form1& f);
void imgMetronome_Click(Form1& f);
void imgOpenTotals_Click(Form1& f);
void imgCloseTotals_Click(Form1& f);
void imgMeasReset_Click(Form1& f, WindowHost& host);
void Image7_Click(Form1& f, WindowHost& host);
void lblQuit_Click(Form1& f, WindowHost& host);

} // namespace scorvia
