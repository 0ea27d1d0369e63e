/*
 * Builds the 19-position toolbar from a constant table, finds buttons by key, and keeps the repeat
 * and hand buttons in step with the practice range and the run options. InitToolbar must fill
 * `ToolbarMus` before any lookup. Both setters go through FindToolbarButton, so an unknown key
 * changes nothing. UpdateRepeatButton and RestoreHandButton first set the panel control
 * (`imgRepeat`, `imgHand`), then copy its picture number, tooltip and enabled state onto the
 * toolbar button.
 */
#include "state/form1_controls.h"

namespace scorvia {

namespace {

// One toolbar position; a numeric image such as "23" is the ImageKey of the ImageId with that
// number (ModeLearn).
struct ButtonSpec {
    const char* key;
    const char* tooltip;
    const char* image;
};

// Positions 1..19; an empty key is a separator.
constexpr ButtonSpec kButtons[19] = {
    {"START", "Start", "STARTDIS"},
    {"PLAY", "Play Music", "PLAYDIS"},
    {"", "", ""},
    {"PIANO", "Display Keyboard", "PIANODIS"},
    {"", "", ""},
    {"MODE", "Learning Mode", "23"},
    {"HAND", "Hands Together", "17"},
    {"", "", ""},
    {"ORNAMENT", "Ignore Ornaments", "28"},
    {"REPEAT", "Ignore Repeats", "15"},
    {"", "", ""},
    {"RESET", "Clear Measure Range", "40"},
    {"VOLUME", "Volume", "39"},
    {"", "", ""},
    {"STATS", "Show Statistics", "STATSDIS"},
    {"MIDI", "Configure Midi", "MIDI"},
    {"HELP", "Help", "HELP"},
    {"KEYS", "Show keys and played", "53"},
    {"DIRECTORY", "Directory Search", "DIRECTORY"},
};

} // namespace

bool RangeIsWholeScore(const PracticeRange& r) {
    // Matching measures is not enough: the range must also start at ordinal 0 and end at the
    // score's last ordinal, so a range cut inside the first or last measure is not the whole
    // score.
    return r.RangeStartMeasure == r.ScoreFirstMeasure && r.RangeEndMeasure == r.ScoreLastMeasure &&
           r.RangeStartOrdinal == 0 && r.RangeEndOrdinal == r.ScoreLastOrdinal;
}

void InitToolbar(Form1& f) {
    for (int i = 0; i < 19; ++i) {
        ToolbarButton& b = f.ToolbarMus[i];
        b.key = kButtons[i].key;
        b.tooltip = kButtons[i].tooltip;
        b.image = kButtons[i].image;
        b.separator = b.key.empty();
        // Start, play, piano and statistics wait for a score.
        b.enabled = !(b.key == "START" || b.key == "PLAY" || b.key == "PIANO" || b.key == "STATS");
    }
}

ToolbarButton* FindToolbarButton(Form1& f, const std::string& key) {
    for (ToolbarButton& b : f.ToolbarMus) {
        // Separators have empty keys and are skipped, so an empty key never finds a button.
        if (!b.separator && b.key == key) {
            return &b;
        }
    }
    return nullptr;
}

void SetToolbarButton(Form1& f, const std::string& key, const std::string& image, const std::string& tooltip,
                      bool enabled) {
    if (ToolbarButton* b = FindToolbarButton(f, key)) {
        b->image = image;
        b->tooltip = tooltip;
        b->enabled = enabled;
    }
}

void SetToolbarImage(Form1& f, const std::string& key, const std::string& image, const std::string& tooltip) {
    if (ToolbarButton* b = FindToolbarButton(f, key)) {
        b->image = image;
        b->tooltip = tooltip;
    }
}

void UpdateRepeatButton(Form1& f) {
    // A partial range forces PlayRepeats off and locks the button; the toolbar then gets
    // RepeatsLocked as key "16".
    if (!RangeIsWholeScore(f.score.range)) {
        f.options.PlayRepeats = false;
        f.imgRepeat.picture = ImageId::RepeatsLocked;
        f.imgRepeat.tooltip = "Ignore Repeats";
        f.imgRepeat.enabled = false;
    } else {
        f.imgRepeat.picture = f.options.PlayRepeats ? ImageId::RepeatsPlay : ImageId::RepeatsIgnore;
        f.imgRepeat.tooltip = f.options.PlayRepeats ? "Play Repeats" : "Ignore Repeats";
        f.imgRepeat.enabled = true;
    }
    SetToolbarButton(f, "REPEAT", ImageKey(f.imgRepeat.picture), f.imgRepeat.tooltip, f.imgRepeat.enabled);
}

void RestoreHandButton(Form1& f) {
    // HandImage with inRun false picks an idle picture, e.g. Hand::Left gives LeftHand, toolbar
    // key "18".
    f.options.HandsInForce = false;
    f.imgHand.tooltip = HandTip(f.options.HandMode);
    f.imgHand.picture = HandImage(f.options.HandMode, false);
    f.imgHand.enabled = true;
    SetToolbarButton(f, "HAND", ImageKey(f.imgHand.picture), f.imgHand.tooltip, true);
}

} // namespace scorvia
