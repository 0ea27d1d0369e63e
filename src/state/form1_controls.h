#pragma once

#include "state/form1.h"

#include <string>

namespace scorvia {

/// True when the practice range is the whole score.
bool RangeIsWholeScore(const PracticeRange& r);

/// Fills the 19 toolbar positions with their keys, tooltips, images and separators.
void InitToolbar(Form1& f);

/// The button with this key, or nullptr.
ToolbarButton* FindToolbarButton(Form1& f, const std::string& key);

/// Sets a button's image, tooltip and enabled state (no-op for an unknown key).
void SetToolbarButton(Form1& f, const std::string& key, const std::string& image, const std::string& tooltip,
                      bool enabled);

/// Sets a button's image and tooltip (no-op for an unknown key).
void SetToolbarImage(Form1& f, const std::string& key, const std::string& image, const std::string& tooltip);

/// Puts the repeat button in step with the practice range and `PlayRepeats` (start-up and run end).
void UpdateRepeatButton(Form1& f);

/// Turns a run's hand choice (20..22) back into the idle one (17..19) and updates `imgHand`.
void RestoreHandButton(Form1& f);

} // namespace scorvia
