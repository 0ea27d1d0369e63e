/*
 * Handles the toolbar and the window's image buttons. ToolbarMus_ButtonClick dispatches on the
 * button key. START and PLAY toggle between starting and stopping, and after each start call they
 * read run.Stopped to learn whether the start was refused, then enable or disable the other run
 * buttons to match. The other handlers flip or cycle one option in Form1, update the matching
 * image control and tooltip, and copy both to the toolbar button through SetToolbarImage so the
 * two stay in step. The range reset swaps between the whole score and a saved range. The help
 * handler asks before ending an active run, while quit asks only when no run is active.
 */
#include "app/toolbar.h"

#include "app/run_control.h"
#include "state/colours.h"
#include "state/form1_controls.h"

namespace scorvia {

namespace {

// A key with no button is ignored.
void SetButtonEnabled(Form1& f, const std::string& key, const std::string& image, bool enabled) {
    if (ToolbarButton* b = FindToolbarButton(f, key)) {
        b->image = image;
        b->enabled = enabled;
    }
}

} // namespace

// A key not listed here does nothing.
void ToolbarMus_ButtonClick(Form1& f, WindowHost& host, const std::string& key) {
    if (key == "START") {
        if (f.run.Stopped) {
            // The image changes to STOP before the start call and is changed back if the start
            // leaves run.Stopped set.
            SetToolbarImage(f, "START", "STOP", "Stop");
            imgStart_Click(f, host);
            if (f.run.Stopped) {
                // Refused (nothing to play): the buttons stay as they were.
                SetToolbarImage(f, "START", "START", "Start");
                SetButtonEnabled(f, "PLAY", "PLAY", f.ScoreLoaded);
                SetButtonEnabled(f, "DIRECTORY", "DIRECTORY", true);
            } else {
                // While practice runs, neither playback nor the directory can be started.
                SetButtonEnabled(f, "PLAY", "PLAYDIS", false);
                SetButtonEnabled(f, "DIRECTORY", "DIRECTORY", false);
            }
        } else {
            SetToolbarImage(f, "START", "START", "Start");
            imgStop_Click(f, host);
            // After a stop, PLAY and DIRECTORY are enabled without checking ScoreLoaded, unlike
            // the refused branch above.
            SetButtonEnabled(f, "PLAY", "PLAY", true);
            SetButtonEnabled(f, "DIRECTORY", "DIRECTORY", true);
        }
    } else if (key == "PLAY") {
        if (f.run.Stopped) {
            SetToolbarImage(f, "PLAY", "STOP", "Stop");
            host.StartPlayback();
            if (f.run.Stopped) {
                // Nothing to play: the start refused and the buttons stay as they were.
                SetToolbarImage(f, "PLAY", "PLAY", "Play Music");
            } else {
                // While playback runs, START and DIRECTORY are disabled, mirroring the START
                // branch.
                SetButtonEnabled(f, "START", "STARTDIS", false);
                SetButtonEnabled(f, "DIRECTORY", "DIRECTORY", false);
            }
        } else {
            SetToolbarImage(f, "PLAY", "PLAY", "Play Music");
            imgStop_Click(f, host);
            SetButtonEnabled(f, "START", "START", true);
            SetButtonEnabled(f, "DIRECTORY", "DIRECTORY", true);
        }
    } else if (key == "PIANO") {
        imgPiano_Click(f);
    } else if (key == "MODE") {
        imgSession_Click(f);
    } else if (key == "HAND") {
        imgHand_Click(f);
    } else if (key == "ORNAMENT") {
        imgOrnament_Click(f);
    } else if (key == "REPEAT") {
        imgRepeat_Click(f);
    } else if (key == "RESET") {
        imgMeasReset_Click(f, host);
    } else if (key == "VOLUME") {
        imgBuzzVol_Click(f);
    } else if (key == "STATS") {
        host.ShowTimeAccuracy();
    } else if (key == "MIDI") {
        host.ShowMidiDialog();
    } else if (key == "HELP") {
        Image7_Click(f, host);
    } else if (key == "KEYS") {
        KeysButton_Click(f);
    } else if (key == "DIRECTORY") {
        host.ShowDirectory();
    }
}

// The cycle is Learn, Play, Guide, then Learn again. Any other value also goes to Learn. GuideMode
// is kept equal to whether the mode is Guide.
void imgSession_Click(Form1& f) {
    std::string tip;
    if (f.options.Mode == Mode::Learn) {
        f.options.Mode = Mode::Play;
        tip = "Play Mode";
    } else if (f.options.Mode == Mode::Play) {
        f.options.Mode = Mode::Guide;
        tip = "Guide Mode";
    } else {
        f.options.Mode = Mode::Learn;
        tip = "Learn Mode";
    }
    f.options.GuideMode = f.options.Mode == Mode::Guide;
    f.imgSession.picture = ModeImage(f.options.Mode);
    f.imgSession.tooltip = tip;
    SetToolbarImage(f, "MODE", ImageKey(f.imgSession.picture), tip);
}

void imgHand_Click(Form1& f) {
    // A click while HandsInForce is set clears it and returns to Both instead of advancing.
    // Otherwise the order is Both, Left, Right, Both, and any other value goes to Both.
    if (f.options.HandsInForce) {
        // A click while a run holds the choice gives the run every note back.
        f.options.HandsInForce = false;
        f.options.HandMode = Hand::Both;
    } else {
        f.options.HandMode = f.options.HandMode == Hand::Both   ? Hand::Left
                             : f.options.HandMode == Hand::Left ? Hand::Right
                                                                : Hand::Both;
    }
    f.imgHand.picture = HandImage(f.options.HandMode, false);
    f.imgHand.tooltip = HandTip(f.options.HandMode);
    SetToolbarImage(f, "HAND", ImageKey(f.imgHand.picture), f.imgHand.tooltip);
}

void imgOrnament_Click(Form1& f) {
    f.options.PlayOrnaments = !f.options.PlayOrnaments;
    f.imgOrnament.picture = f.options.PlayOrnaments ? ImageId::OrnamentsPlay : ImageId::OrnamentsIgnore;
    f.imgOrnament.tooltip = f.options.PlayOrnaments ? "Play Ornaments" : "Ignore Ornaments";
    SetToolbarImage(f, "ORNAMENT", ImageKey(f.imgOrnament.picture), f.imgOrnament.tooltip);
}

void imgRepeat_Click(Form1& f) {
    f.options.PlayRepeats = !f.options.PlayRepeats;
    f.imgRepeat.picture = f.options.PlayRepeats ? ImageId::RepeatsPlay : ImageId::RepeatsIgnore;
    f.imgRepeat.tooltip = f.options.PlayRepeats ? "Play Repeats" : "Ignore Repeats";
    SetToolbarImage(f, "REPEAT", ImageKey(f.imgRepeat.picture), f.imgRepeat.tooltip);
}

void imgBuzzVol_Click(Form1& f) {
    // Quieter with each click, silent after three, then loud again: the first click from the
    // loudest level must not silence the buzzer and the clicks outright.
    static constexpr std::int16_t kVelocityOfLevel[4] = {0, 40, 80, 127};
    static constexpr ImageId kImageOfLevel[4] = {ImageId::Volume0, ImageId::Volume1, ImageId::Volume2,
                                                 ImageId::Volume3};
    // Levels go 3, 2, 1, 0, then back to 3, and any out-of-range level also becomes 3. For
    // example, a click at level 3 gives level 2 with velocity 80, and a click at level 1 gives
    // level 0 with velocity 0.
    f.BuzzLevel =
        f.BuzzLevel <= 0 || f.BuzzLevel > 3 ? std::int16_t{3} : static_cast<std::int16_t>(f.BuzzLevel - 1);
    f.BuzzVelocity = kVelocityOfLevel[f.BuzzLevel];
    f.imgBuzzVol.picture = kImageOfLevel[f.BuzzLevel];
    SetToolbarImage(f, "VOLUME", ImageKey(f.imgBuzzVol.picture), "Volume");
}

void imgPiano_Click(Form1& f) {
    f.PianoShown = !f.PianoShown;
}

// Four states in a fixed cycle, each setting its own ShowKeys and ShowPlayed pair. A KeysMode
// outside these four leaves the mode as it is with an empty tooltip.
void KeysButton_Click(Form1& f) {
    std::string tip;
    switch (f.KeysMode) {
    case KeyDisplay::KeysAndPlayed:
        f.KeysMode = KeyDisplay::KeysOnly;
        tip = "Show only keys";
        f.options.ShowKeys = true;
        f.options.ShowPlayed = false;
        break;
    case KeyDisplay::KeysOnly:
        f.KeysMode = KeyDisplay::PlayedOnly;
        tip = "Show only played notes";
        f.options.ShowKeys = false;
        f.options.ShowPlayed = true;
        break;
    case KeyDisplay::PlayedOnly:
        // A tooltip that names this state rather than reusing another state's text.
        f.KeysMode = KeyDisplay::Neither;
        tip = "Show neither keys nor played notes";
        f.options.ShowKeys = false;
        f.options.ShowPlayed = false;
        break;
    case KeyDisplay::Neither:
        f.KeysMode = KeyDisplay::KeysAndPlayed;
        tip = "Show keys and played notes";
        f.options.ShowKeys = true;
        f.options.ShowPlayed = true;
        break;
    }
    SetToolbarImage(f, "KEYS", ImageKey(KeyDisplayImage(f.KeysMode)), tip);
}

void imgMetronome_Click(Form1& f) {
    f.MetronomeOn = !f.MetronomeOn;
    f.imgMetronome.picture = f.MetronomeImages[0];
    f.imgMetronome.tooltip = "Metronome";
}

// Opening the totals frame hides the open button, and closing it shows the button again.
void imgOpenTotals_Click(Form1& f) {
    f.fraTotals.height = 1000;
    f.imgOpenTotals.visible = false;
}

void imgCloseTotals_Click(Form1& f) {
    f.fraTotals.height = 300;
    f.imgOpenTotals.visible = true;
}

// The choice depends on RangeSet, which flips at the end so that the next click does the opposite.
// When set, the current range is saved into SavedRange and the whole score becomes the range. When
// not set, the saved range is restored.
void imgMeasReset_Click(Form1& f, WindowHost& host) {
    PracticeRange& r = f.score.range;
    if (f.RangeSet) {
        f.SavedRange = {r.RangeStartMeasure, r.RangeEndMeasure, r.RangeStartOrdinal, r.RangeEndOrdinal};
        r.RangeStartMeasure = r.ScoreFirstMeasure;
        r.RangeEndMeasure = r.ScoreLastMeasure;
        r.RangeStartOrdinal = 0;
        r.RangeEndOrdinal = r.ScoreLastOrdinal;
        f.imgMeasReset.picture = ImageId::RangeSet;
        f.imgMeasReset.tooltip = "Set Measure Range";
    } else {
        // SavedRange holds start and end measures followed by start and end ordinals; the measures
        // are narrowed back to int16.
        r.RangeStartMeasure = static_cast<std::int16_t>(f.SavedRange[0]);
        r.RangeEndMeasure = static_cast<std::int16_t>(f.SavedRange[1]);
        r.RangeStartOrdinal = f.SavedRange[2];
        r.RangeEndOrdinal = f.SavedRange[3];
        f.imgMeasReset.picture = ImageId::RangeClear;
        f.imgMeasReset.tooltip = "Clear Measure Range";
    }
    SetToolbarImage(f, "RESET", ImageKey(f.imgMeasReset.picture), f.imgMeasReset.tooltip);
    f.lblMeasStart.text = std::to_string(r.RangeStartMeasure);
    f.lblMeasEnd.text = std::to_string(r.RangeEndMeasure);
    UpdateRepeatButton(f);
    if (ToolbarButton* b = FindToolbarButton(f, "REPEAT")) {
        // Repeats can be toggled only when the range covers the whole score.
        b->enabled = RangeIsWholeScore(r);
    }
    f.RangeSet = !f.RangeSet;
    // The music is redrawn for the new range before the picture is copied.
    host.DrawMusic(false);
    host.CopyPicture();
}

void Image7_Click(Form1& f, WindowHost& host) {
    // A second press goes back to what the help page covered.
    if (f.HelpShown && !f.ScoreShown) {
        f.HelpShown = false;
        if (f.ScoreLoaded) {
            f.ScoreShown = true;
            f.Picture1.backColour = colours::kScoreBackground;
            host.ReplayDisplayList(false, true);
        } else {
            host.ClearPicture(colours::kBlack);
            host.PaintTitle();
        }
        return;
    }
    // During a run, any answer other than Yes leaves everything as it was. Yes stops the game and
    // enables start, play and Image6 again.
    if (f.run.RunActive) {
        PromptAnswer a = host.prompter().MessageBox("Are you sure you want to quit?", "Quit Game?",
                                                    PromptButtons::YesNo, PromptIcon::Question);
        if (a != PromptAnswer::Yes) {
            return;
        }
        StopGame(f, host);
        f.imgStart.enabled = true;
        f.imgPlayMusic.enabled = true;
        f.Image6.enabled = true;
        f.run.Stopped = true;
        f.run.RunActive = false;
    }
    // The help page is the title painted on a black picture.
    f.ScoreShown = false;
    f.HelpShown = true;
    host.ClearPicture(colours::kBlack);
    host.PaintTitle();
}

void lblQuit_Click(Form1& f, WindowHost& host) {
    // During a run the window closes at once without asking. Otherwise it closes only on Yes.
    if (f.run.RunActive) {
        host.CloseWindow();
        return;
    }
    PromptAnswer a = host.prompter().MessageBox("Are you sure you want to quit?", "Quit Game?",
                                                PromptButtons::YesNo, PromptIcon::Question);
    if (a == PromptAnswer::Yes) {
        host.CloseWindow();
    }
}

} // namespace scorvia
