#pragma once

#include "state/form1.h"
#include "state/window_host.h"

namespace scorvia {

/// `Form1` Load: builds the start state and prepares the controls. twipsPerPixel is the screen's
/// vertical twips per pixel.
void Form1_Load(Form1& f, WindowHost& host, double twipsPerPixel);

/// `Form1` Activate: the first activation shows the splash and the device dialog and paints the
/// title; later activations do nothing.
void Form1_Activate(Form1& f, WindowHost& host);

/// `Form1` Unload: returns true when the window may close (Cancel false).
bool Form1_Unload(Form1& f, WindowHost& host);

/// `Form1` KeyPress: the window sees keys first and ignores them.
inline void Form1_KeyPress(Form1&, int) {}

/// The caption of the splash's version label.
std::string SplashVersionText(int major, int minor, int revision);

} // namespace scorvia
