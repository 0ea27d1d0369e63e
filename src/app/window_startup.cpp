#include "app/window_startup.h"
#include "state/colours.h"

#include "app/layout.h"
#include "midi/sounding_notes.h"
#include "model/nearest.h"
#include "state/form1_controls.h"

#include <charconv>

namespace scorvia {

using namespace colours;

namespace {} // namespace

std::string SplashVersionText(int major, int minor, int revision) {
    return "version " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

void Form1_Load(Form1& f, WindowHost& host, double twipsPerPixel) {
    // 1. start values
    f.TwipsPerPixel = static_cast<std::int16_t>(nearest(twipsPerPixel));
    f.ScoreLoaded = false;
    f.LoadWidth = f.Width;
    f.VSliderMargin = nearest(twipsPerPixel * 2);
    // 2. slider image and slider timer
    f.imgVSlide.left = 0;
    f.imgVSlide.top = 0;
    f.Timer3 = {10, false};
    // 3. toolbar
    InitToolbar(f);
    InitLayout(f);
    // 4. the screen saver would blank the score while the player reads at the keyboard
    host.HoldOffScreenSaver();
    // 5. tables
    f.score = Score{};
    f.run = RunState{};
    f.NewLine = "\r\n";
    // 6. input events off until a run starts
    host.SetInputEvents(false);
    // 7. start, play and options images
    f.imgStart.enabled = false;
    f.imgStart.picture = ImageId::StartDisabled;
    f.imgPlayMusic.enabled = false;
    f.imgPlayMusic.picture = ImageId::PlayDisabled;
    f.imgOrnament.picture = ImageId::OrnamentsIgnore;
    f.imgOrnament.tooltip = "Ignore Ornaments";
    f.imgOptions.enabled = f.imgStart.enabled;
    f.imgOptions.picture = ImageId::OptionsDisabled;
    // 8. pictures
    f.Picture1.backColour = kBlack;
    f.Picture2.backColour = kBlack;
    // 9. piano keys with their hidden captions
    InitPianoKeys(f);
    f.run.KeyDown.fill(false);
    // 11, 12. direct output and the buzzer's voice
    host.OpenDirectOutput();
    host.SendBuzzerVoice();
    // 13. title picture
    host.PaintTitle();
    // 14. range labels
    f.lblMeasStart.text = "0";
    f.lblMeasStart.enabled = false;
    f.lblMeasEnd.text = "0";
    f.lblMeasEnd.enabled = false;
    // 16. statistics, mode, stop and piano images
    f.imgStat.enabled = false;
    f.imgMode.picture = ImageId::Mode;
    f.imgStat.picture = ImageId::StatsDisabled;
    f.imgStop.picture = ImageId::StopDisabled;
    f.imgStop.enabled = false;
    f.imgPiano.picture = ImageId::PianoDisabled;
    f.imgPiano.enabled = false;
    // 17. repeats, then the range controls disarmed
    UpdateRepeatButton(f);
    f.ArmStart = false;
    f.ArmEnd = false;
    // 18. hands
    RestoreHandButton(f);
    // 19, 20. metronome and the half-beat timer
    f.MetronomeImages = {ImageId::MetronomeCentre, ImageId::MetronomeRight, ImageId::MetronomeCentre,
                         ImageId::MetronomeLeft};
    // The tempo bar's text: empty, or anything but a positive number, starts the bar at 120 (a
    // start-up must not end on an unreadable or zero tempo).
    int tempo = 0;
    const std::string& tempoText = f.VScroll1.text;
    const auto [end, ec] = std::from_chars(tempoText.data(), tempoText.data() + tempoText.size(), tempo);
    if (ec != std::errc{} || end == tempoText.data() || tempo <= 0) {
        tempo = 120;
        f.VScroll1.text = "120";
    }
    f.txtTempo.text = f.VScroll1.text;
    f.Timer1.interval = nearest(30000.0 / tempo);
    // the run timer starts at 50 ms
    f.Timer2 = {50, true};
    // 21. slider frame hidden, totals closed
    f.fraVSlide.visible = false;
    f.fraTotals.height = 300;
    f.imgOpenTotals.visible = true;
}

void Form1_Activate(Form1& f, WindowHost& host) {
    if (f.Activated) {
        return;
    }
    f.Activated = true;
    host.ShowSplash();
    host.ShowMidiDialog();
    host.DrawSliderTrack();
    // A score opened while the splash or the device dialog was up (the one named on the command
    // line) stays on screen: painting the title would leave the black title background under the
    // score's next replay, which draws black notes on black.
    if (f.ScoreShown) {
        host.ReplayDisplayList(false, true);
        return;
    }
    f.Picture1.backColour = kBlack;
    host.ClearPicture(kBlack);
    host.PaintTitle();
}

bool Form1_Unload(Form1& f, WindowHost& host) {
    if (!f.CanQuit) {
        host.prompter().MessageBox("Unable to Quit Application at this Time", "Application Busy",
                                   PromptButtons::Ok, PromptIcon::Information);
        f.QuitAttempts++;
        if (f.QuitAttempts > 3) {
            f.CanQuit = true;
        }
        return false;
    }
    // Ask before closing the devices: a run the player chooses to keep must keep hearing the keyboard.
    if (f.run.RunActive) {
        PromptAnswer a = host.prompter().MessageBox("Are you sure you want to quit?", "Quit Game?",
                                                    PromptButtons::YesNo, PromptIcon::Question);
        if (a != PromptAnswer::Yes) {
            return false;
        }
    }
    host.CloseMidiIn();
    host.CloseMidiOut();
    host.CloseDirectOutput();
    f.Timer1 = {0, false};
    f.Timer2 = {0, false};
    return true;
}

} // namespace scorvia
