#include "app/run_control.h"
#include "state/colours.h"

#include "app/run_view.h"
#include "model/nearest.h"
#include "perform/chord_advance.h"
#include "state/form1_controls.h"

#include <algorithm>
#include <charconv>

namespace scorvia {

using namespace colours;

namespace {

constexpr std::int32_t kBuzzNote = 60;
constexpr std::int32_t kBuzzChannel = 1;
constexpr std::int32_t kBuzzReleaseChannel = 2;

void SetRunControlsEnabled(Form1& f, bool enabled) {
    f.imgStart.enabled = enabled;
    f.imgStart.picture = enabled ? ImageId::Start : ImageId::StartDisabled;
    f.imgPlayMusic.enabled = enabled;
    f.imgPlayMusic.picture = enabled ? ImageId::Play : ImageId::PlayDisabled;
    f.imgOptions.enabled = enabled;
    f.imgOptions.picture = enabled ? ImageId::Options : ImageId::OptionsDisabled;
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
    RunVerdict counted;
    MarkUnplayedNotesWrong(f.run, f.score, f.options, counted.figures);
    ShowRunVerdict(f, host, counted);
    host.CloseMidiIn();
    StopGame(f, host);
    // The run's own score is on the panel now; the time accuracy window replaces it with its rating.
    host.RunFinished();
    if (!f.NoStatsAfterRun) {
        f.imgStat.enabled = true;
        f.imgStat.picture = ImageId::Stats;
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

void imgStart_Click(Form1& f, WindowHost& host) {
    f.NoStatsAfterRun = false;
    if (f.options.GuideMode && f.OpenDevicesOnStart) {
        host.StartPlayback();
        host.OpenMidiIn();
        return;
    }
    if (!f.ScoreLoaded) {
        return;
    }
    // The hand choice the run will use decides what can be expected.
    RunOptions runOptions = f.options;
    runOptions.HandsInForce = true;
    if (!RangeHasPlayableNote(f.score, runOptions)) {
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
    f.imgMode.picture = ImageId::ModeBusy;
    f.imgStat.enabled = false;
    f.imgStat.picture = ImageId::StatsDisabled;
    // 6, 7: run state
    f.run.Stopped = false;
    f.CanQuit = false;
    f.run.RunActive = false;
    f.run.CurrentPosition = 0;
    f.run.ChordsDone = 0;
    f.engraving.ViewTop = 0;
    f.run.ChordTimeIndex = 1;
    f.lblCorrect.text = "0";
    f.lblScore.text = "0";
    f.view.FollowOffset = 0;
    f.run.RepeatIndex = 0;
    f.run.SecondPassEnd = 0;
    f.run.NotesPlayed = 0;
    f.run.SecondPass = false;
    f.view.ScrollOffset = 0;
    // 8: the run's hand choice
    f.options.HandsInForce = true;
    f.imgHand.picture = HandImage(f.options.HandMode, true);
    f.imgHand.enabled = false;
    // 9: marks and timing
    for (NoteRecord& r : f.score.Notes) {
        r.MarkPass1 = 0;
        r.MarkPass2 = 0;
        r.HeldRatioPass1 = 0;
    }
    const std::size_t n = static_cast<std::size_t>(std::max<std::int32_t>(f.score.NoteCount, 1));
    f.run.TimeIntervals.assign(n, 0);
    f.run.TimePositions.assign(n, 0);
    f.run.ForgetPlaying(f.score.Notes.size());
    // 10: redraw the page keeping the range
    f.BusyPointer = true;
    host.CopyPicture();
    f.Picture1.backColour = kWhite;
    host.DrawMusic(false);
    f.run.CurrentPosition = 0;
    f.run.MinTickInterval = 5;
    host.CopyPicture();
    // 11: the first chord. No window events run here: a Stop click taken in the middle of the start
    // would end the run before it is marked active, and the run would then never end by itself.
    const std::int32_t bound = f.score.NoteCount + 2;
    for (std::int32_t call = 0; call < bound; ++call) {
        if (AdvanceChordShown(f, host)) {
            break;
        }
    }
    // 12-14
    f.BusyPointer = false;
    f.CanQuit = true;
    f.run.RunActive = true;
    for (Control* c : {&f.lblStartMeas, &f.lblEndMeas, &f.lblMeasStart, &f.lblMeasEnd}) {
        c->enabled = false;
    }
    f.lblScore.text = "0";
    f.lblCorrect.text = "0";
    f.lblWrong.text = "0";
    f.run.HeldRatio = 0;
    f.run.RunFinished = false;
    f.run.EndReached = false;
    f.run.LastChordReleased = false;
    // 15: devices
    if (f.OpenDevicesOnStart) {
        host.OpenMidiIn();
        host.OpenMidiOut();
    }
    // 16, 17
    f.imgStop.enabled = true;
    f.imgStop.picture = ImageId::Stop;
    f.imgRepeat.enabled = false;
    f.imgRepeat.picture = ImageId::RepeatsLocked;
    f.imgHand.enabled = false;
    f.imgPiano.enabled = true;
    f.imgPiano.picture = ImageId::Piano;
    SetToolbarButton(f, "PIANO", "PIANO", "Display Keyboard", true);
    host.SetInputEvents(true);
    host.UpdateRangeDisplay();
}

void Timer2_Timer(Form1& f, WindowHost& host) {
    if (f.Timer2.interval == 0) {
        return;
    }
    // 1. buzzer
    if (f.run.BuzzTicks >= 1) {
        f.run.BuzzDone = false;
        f.run.Silenced = false;
        f.run.BuzzTicks--;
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
    f.run.BuzzDone = true;
    f.Timer2.interval = f.BaseTickInterval;

    // 2. end of the music reported by the engraving
    if (f.run.EndOfMusic) {
        if (f.run.BuzzDone && !f.run.Silenced) {
            ReleaseBuzzer(host);
            f.run.Silenced = true;
        } else if (f.run.RunActive && f.run.BuzzDone && !f.run.RunFinished && !f.run.Stopped) {
            ReleaseBuzzer(host);
            EndRunAndReport(f, host);
        }
    }
    // 3. the last chord has been released
    if (f.run.RunFinished) {
        if (f.run.BuzzDone && !f.run.Silenced) {
            ReleaseBuzzer(host);
            f.run.Silenced = true;
        } else if (f.run.BuzzDone && !f.run.Stopped) {
            f.run.RunFinished = false;
            f.BackColour = kBlack;
            ReleaseBuzzer(host);
            EndRunAndReport(f, host);
        }
    }
    // 4. the view glides after the play position
    std::int32_t& follow = f.view.FollowOffset;
    if (f.run.RunActive) {
        if (follow < f.run.FollowTarget - 60) {
            std::int32_t e = follow + f.run.FollowStep + 7;
            if (e < f.run.FollowTarget - 60) {
                follow = e;
                f.run.FollowStep++;
                if (f.run.MinTickInterval < f.Timer2.interval && f.Timer2.interval >= 16) {
                    f.Timer2.interval -= 15;
                    f.BaseTickInterval -= 15;
                }
            } else {
                follow = f.run.FollowTarget - 67;
                f.Timer2.interval = 150;
                f.BaseTickInterval = 150;
                f.run.MinTickInterval = 50;
                f.run.FollowStep = 0;
            }
        }
    } else {
        follow = 0;
        f.run.FollowStep = 0;
    }
    // 5, 6. panel and piano slides
    Slide(f.fraPanel, f.PanelWanted || !f.run.RunActive, f.Picture2.height);
    SlidePiano(f);
    // 7. replay
    if (!f.DragInProgress) {
        host.ReplayDisplayList(!f.run.RunActive, false);
    }
}

void StopGame(Form1& f, WindowHost& host) {
    // 1. the total score from the counters
    const MarkCounts c = CountMarks(f.score);
    if (const auto s = RunningScore(c, ExtraNotes(f.run, f.options, c))) {
        f.lblScore.text = std::to_string(*s);
    }
    // 2. keys
    RestoreKeyColours(f, true);
    // 3. idle state
    f.run.Stopped = true;
    f.run.RunActive = false;
    f.run.EndOfMusic = false;
    f.Image6.enabled = true;
    f.imgMode.enabled = true;
    f.imgMode.picture = ImageId::Mode;
    f.fraVSlide.visible = true;
    f.imgVSlide.top = 0;
    f.PianoShown = false;
    host.CloseMidiIn();
    f.Picture1.backColour = kScoreBackground;
    // 4. view and marks
    f.run.ChordInError = false;
    f.view.FollowOffset = 0;
    f.view.ScrollOffset = 0;
    f.engraving.ViewTop = 0;
    f.view.MarkedNotes.fill(MarkedNote{});
    f.run.MarkedNotes.fill(MarkedNote{});
    // 5. redraw and show the first chord of the range again
    host.DrawMusic(false);
    AdvanceChordShown(f, host);
    // 6. controls
    SetRunControlsEnabled(f, true);
    f.imgStat.enabled = false;
    f.imgStat.picture = ImageId::StatsDisabled;
    f.imgStop.enabled = false;
    f.imgStop.picture = ImageId::StopDisabled;
    // The piano stays at hand after a run: playing without a MIDI keyboard needs it.
    f.imgPiano.enabled = true;
    f.imgPiano.picture = ImageId::Piano;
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
