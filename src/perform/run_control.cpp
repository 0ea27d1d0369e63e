#include "perform/run_control.h"

#include "model/nearest.h"
#include "perform/chord_advance.h"
#include "state/form1_controls.h"

#include <algorithm>
#include <charconv>

namespace scorvia {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGrey = 0xC0C0C0;
constexpr std::int32_t kBuzzNote = 60;
constexpr std::int32_t kBuzzChannel = 1;
constexpr std::int32_t kBuzzReleaseChannel = 2;

void SetRunControlsEnabled(Form1& f, bool enabled) {
    f.imgStart.enabled = enabled;
    f.imgStart.picture = enabled ? 25 : 26;
    f.imgPlayMusic.enabled = enabled;
    f.imgPlayMusic.picture = enabled ? 47 : 48;
    f.imgOptions.enabled = enabled;
    f.imgOptions.picture = enabled ? 29 : 30;
}

std::int16_t LevelFromCommandLine(const std::string& commandLine) {
    // The numeric value of the command line: leading blanks skipped, a leading number taken.
    std::size_t i = commandLine.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return 0;
    }
    int value = 0;
    auto [ptr, ec] = std::from_chars(commandLine.data() + i, commandLine.data() + commandLine.size(), value);
    (void)ptr;
    if (ec != std::errc{} || value <= 0 || value > 32767) {
        return 0;
    }
    return static_cast<std::int16_t>(value);
}

void ReleaseBuzzer(WindowHost& host) {
    host.StopMIDINote(kBuzzNote, kBuzzReleaseChannel);
    host.StopMIDINote(kBuzzNote, kBuzzChannel);
}

void EndRunAndReport(Form1& f, WindowHost& host) {
    // The run ended by itself: what the player never played counts as missed.
    MarkUnplayedNotesWrong(f);
    host.CloseMidiIn();
    StopGame(f, host);
    // The run's own score is on the panel now; the time accuracy window replaces it with its rating.
    host.RunFinished();
    if (!f.NoStatsAfterRun) {
        f.imgStat.enabled = true;
        f.imgStat.picture = 8;
        if (ToolbarButton* b = FindToolbarButton(f, "STATS")) {
            b->image = "STATS";
            b->enabled = true;
        }
        host.ShowTimeAccuracy();
    }
}

void Slide(Control& frame, bool wanted, std::int32_t pictureHeight) {
    if (wanted) {
        if (frame.top > pictureHeight - frame.height + 150) {
            frame.top -= 100;
        }
    } else if (frame.top < pictureHeight + 50) {
        frame.top += 100;
    }
}

/// The piano rests on top of the control panel, or on the picture's bottom while the panel is
/// away, so it never covers the counters and Quit; hidden, it waits wholly below the window.
void SlidePiano(Form1& f) {
    Control& piano = f.fraPianoBase;
    const std::int32_t hiddenTop = f.Picture2.height + 165;
    if (f.PianoShown) {
        const std::int32_t shownTop = std::min(f.Picture2.height + 150, f.fraPanel.top) - piano.height;
        piano.visible = true;
        if (piano.top > shownTop) {
            piano.top = std::max(shownTop, piano.top - 100);
        } else if (piano.top < shownTop) {
            piano.top = std::min(shownTop, piano.top + 100);
        }
    } else if (piano.top < hiddenTop) {
        piano.top = std::min(hiddenTop, piano.top + 100);
    } else {
        piano.visible = false;
    }
}

} // namespace

void RestoreKeyColours(Form1& f, bool keepHeld) {
    for (PianoKey& key : f.piano.key) {
        if (key.backColour == kKeyBlackHighlight) {
            key.backColour = kBlack;
        } else if (key.backColour == kKeyWhiteHighlight) {
            key.backColour = kWhite;
        }
        if (!(keepHeld && key.foreColour == kCaptionBlue)) {
            key.foreColour = key.backColour;
        }
    }
}

bool RangeHasPlayableNote(const Form1& f) {
    for (std::int32_t p = 0; p < f.score.NoteCount; ++p) {
        if (!IsExpectable(f, p)) {
            continue;
        }
        const NoteRecord& r = f.score.Notes[f.score.PositionNote[p]];
        bool inRange = r.StartTime >= f.range.RangeStartOrdinal &&
                       r.MeasureNumber >= f.range.RangeStartMeasure &&
                       r.StartTime <= f.range.RangeEndOrdinal && r.MeasureNumber <= f.range.RangeEndMeasure;
        if (inRange && !(r.ReplacedByOrnament && f.PlayOrnaments)) {
            return true;
        }
    }
    return false;
}

void imgStart_Click(Form1& f, WindowHost& host) {
    f.NoStatsAfterRun = false;
    if (f.GuideMode && f.OpenDevicesOnStart) {
        host.StartPlayback();
        host.OpenMidiIn();
        return;
    }
    if (!f.ScoreLoaded) {
        return;
    }
    // The hand choice the run will use decides what can be expected.
    const std::int16_t idleHand = f.HandMode;
    if (f.HandMode >= kHandsTogether && f.HandMode <= kRightHand) {
        f.HandMode = static_cast<std::int16_t>(f.HandMode + 3);
    }
    const bool playable = RangeHasPlayableNote(f);
    f.HandMode = idleHand;
    if (!playable) {
        host.prompter().MessageBox("There is no note to play in the measure range with the chosen hand and "
                                   "options. Choose other measures or the other hand.",
                                   "Nothing to Play", PromptButtons::Ok, PromptIcon::Information);
        SetToolbarButton(f, "START", "START", "Start", true);
        SetToolbarButton(f, "PLAY", "PLAY", "Play Music", true);
        SetToolbarButton(f, "DIRECTORY", "DIRECTORY", "Directory Search", true);
        return;
    }

    // 1-3: keys, slider, buzzer voice
    RestoreKeyColours(f, false);
    f.fraVSlide.visible = false;
    host.SendBuzzerVoice();
    // 4: level of the loader's fallback
    f.LevelNumber = LevelFromCommandLine(f.CommandLine);
    // 5: controls that must wait for the run
    SetRunControlsEnabled(f, false);
    f.Image6.enabled = false;
    f.imgMode.enabled = false;
    f.imgMode.picture = 6;
    f.imgStat.enabled = false;
    f.imgStat.picture = 7;
    // 6, 7: run state
    f.Stopped = false;
    f.CanQuit = false;
    f.RunActive = false;
    f.run.CurrentPosition = 0;
    f.ChordsDone = 0;
    f.engraving.ViewTop = 0;
    f.ChordTimeIndex = 1;
    f.lblCorrect.text = "0";
    f.lblScore.text = "0";
    f.view.FollowOffset = 0;
    f.RepeatIndex = 0;
    f.SecondPassEnd = 0;
    f.NotesPlayed = 0;
    f.SecondPass = false;
    f.view.ScrollOffset = 0;
    // 8: the run's hand choice
    if (f.HandMode >= kHandsTogether && f.HandMode <= kRightHand) {
        f.HandMode = static_cast<std::int16_t>(f.HandMode + 3);
    }
    f.imgHand.picture = f.HandMode;
    f.imgHand.enabled = false;
    // 9: marks and timing
    for (NoteRecord& r : f.score.Notes) {
        r.MarkPass1 = 0;
        r.MarkPass2 = 0;
        r.HeldRatioPass1 = 0;
    }
    const std::size_t n = static_cast<std::size_t>(std::max<std::int32_t>(f.score.NoteCount, 1));
    f.TimeIntervals.assign(n, 0);
    f.TimePositions.assign(n, 0);
    f.run.ForgetPlaying(f.score.Notes.size());
    // 10: redraw the page keeping the range
    f.BusyPointer = true;
    host.CopyPicture();
    f.Picture1.backColour = kWhite;
    host.DrawMusic(false);
    f.run.CurrentPosition = 0;
    f.MinTickInterval = 5;
    host.CopyPicture();
    // 11: the first chord. No window events run here: a Stop click taken in the middle of the start
    // would end the run before it is marked active, and the run would then never end by itself.
    const std::int32_t bound = f.score.NoteCount + 2;
    for (std::int32_t call = 0; call < bound; ++call) {
        if (AdvanceChord(f, host, false)) {
            break;
        }
    }
    // 12-14
    f.BusyPointer = false;
    f.CanQuit = true;
    f.RunActive = true;
    for (Control* c : {&f.lblStartMeas, &f.lblEndMeas, &f.lblMeasStart, &f.lblMeasEnd}) {
        c->enabled = false;
    }
    f.lblScore.text = "0";
    f.lblCorrect.text = "0";
    f.lblWrong.text = "0";
    f.HeldRatio = 0;
    f.RunFinished = false;
    f.EndReached = false;
    f.LastChordReleased = false;
    // 15: devices
    if (f.OpenDevicesOnStart) {
        host.OpenMidiIn();
        host.OpenMidiOut();
    }
    // 16, 17
    f.imgStop.enabled = true;
    f.imgStop.picture = 10;
    f.imgRepeat.enabled = false;
    f.imgRepeat.picture = 16;
    f.imgHand.enabled = false;
    f.imgPiano.enabled = true;
    f.imgPiano.picture = 34;
    SetToolbarButton(f, "PIANO", "PIANO", "Display Keyboard", true);
    host.SetInputEvents(true);
    host.UpdateRangeDisplay();
}

void Timer2_Timer(Form1& f, WindowHost& host) {
    if (f.Timer2.interval == 0) {
        return;
    }
    // 1. buzzer
    if (f.BuzzTicks >= 1) {
        f.BuzzDone = false;
        f.Silenced = false;
        f.BuzzTicks--;
        if (f.BackColour != kBlack) {
            f.BackColour = kBlack;
            host.StopMIDINote(kBuzzNote, kBuzzChannel);
        } else {
            f.BackColour = kRed;
            host.StartMIDINote(kBuzzNote, kBuzzChannel);
        }
        f.Timer2.interval = 50;
        return;
    }
    f.BackColour = kBlack;
    host.StopMIDINote(kBuzzNote, kBuzzChannel);
    f.BuzzDone = true;
    f.Timer2.interval = f.BaseTickInterval;

    // 2. end of the music reported by the engraving
    if (f.EndOfMusic) {
        if (f.BuzzDone && !f.Silenced) {
            ReleaseBuzzer(host);
            f.Silenced = true;
        } else if (f.RunActive && f.BuzzDone && !f.RunFinished && !f.Stopped) {
            ReleaseBuzzer(host);
            EndRunAndReport(f, host);
        }
    }
    // 3. the last chord has been released
    if (f.RunFinished) {
        if (f.BuzzDone && !f.Silenced) {
            ReleaseBuzzer(host);
            f.Silenced = true;
        } else if (f.BuzzDone && !f.Stopped) {
            f.RunFinished = false;
            f.BackColour = kBlack;
            ReleaseBuzzer(host);
            EndRunAndReport(f, host);
        }
    }
    // 4. the view glides after the play position
    std::int32_t& follow = f.view.FollowOffset;
    if (f.RunActive) {
        if (follow < f.FollowTarget - 60) {
            std::int32_t e = follow + f.FollowStep + 7;
            if (e < f.FollowTarget - 60) {
                follow = e;
                f.FollowStep++;
                if (f.MinTickInterval < f.Timer2.interval && f.Timer2.interval >= 16) {
                    f.Timer2.interval -= 15;
                    f.BaseTickInterval -= 15;
                }
            } else {
                follow = f.FollowTarget - 67;
                f.Timer2.interval = 150;
                f.BaseTickInterval = 150;
                f.MinTickInterval = 50;
                f.FollowStep = 0;
            }
        }
    } else {
        follow = 0;
        f.FollowStep = 0;
    }
    // 5, 6. panel and piano slides
    Slide(f.fraPanel, f.PanelWanted || !f.RunActive, f.Picture2.height);
    SlidePiano(f);
    // 7. replay
    if (!f.DragInProgress) {
        host.ReplayDisplayList(!f.RunActive, false);
    }
}

void StopGame(Form1& f, WindowHost& host) {
    // 1. the total score from the counters
    MarkCounts c = CountMarks(f);
    std::int32_t judged = c.correct + c.wrong;
    if (judged > 0) {
        std::int32_t d = ExtraNotes(f, c);
        std::int32_t s = floorInt(static_cast<double>(c.correct - d) / judged * 100.0);
        f.lblScore.text = s < 0 ? "0" : std::to_string(s);
    }
    // 2. keys
    RestoreKeyColours(f, true);
    // 3. idle state
    f.Stopped = true;
    f.RunActive = false;
    f.EndOfMusic = false;
    f.Image6.enabled = true;
    f.imgMode.enabled = true;
    f.imgMode.picture = 5;
    f.fraVSlide.visible = true;
    f.imgVSlide.top = 0;
    f.PianoShown = false;
    host.CloseMidiIn();
    f.Picture1.backColour = kGrey;
    // 4. view and marks
    f.ChordInError = false;
    f.view.FollowOffset = 0;
    f.view.ScrollOffset = 0;
    f.engraving.ViewTop = 0;
    for (MarkedNote& m : f.view.MarkedNotes) {
        m = MarkedNote{};
    }
    // 5. redraw and show the first chord of the range again
    host.DrawMusic(false);
    AdvanceChord(f, host, false);
    // 6. controls
    SetRunControlsEnabled(f, true);
    f.imgStat.enabled = false;
    f.imgStat.picture = 7;
    f.imgStop.enabled = false;
    f.imgStop.picture = 9;
    // The piano stays at hand after a run: playing without a MIDI keyboard needs it.
    f.imgPiano.enabled = true;
    f.imgPiano.picture = 34;
    for (Control* l : {&f.lblStartMeas, &f.lblEndMeas, &f.lblMeasStart, &f.lblMeasEnd}) {
        l->enabled = true;
    }
    // 7-9
    UpdateRepeatButton(f);
    host.UpdateRangeDisplay();
    RestoreHandButton(f);
    // 10. toolbar
    host.SetInputEvents(false);
    SetToolbarButton(f, "START", "START", "Start", true);
    SetToolbarButton(f, "PLAY", "PLAY", "Play Music", true);
    SetToolbarButton(f, "PIANO", "PIANO", "Display Keyboard", true);
    if (ToolbarButton* b = FindToolbarButton(f, "DIRECTORY")) {
        b->enabled = true;
    }
}

void imgStop_Click(Form1& f, WindowHost& host) {
    f.CountIn = 0;
    StopGame(f, host);
    if (f.PlaybackActive) {
        host.CloseMidiOut();
        f.PlaybackActive = false;
    }
}

} // namespace scorvia
