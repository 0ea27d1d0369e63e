/*
 * Drives score playback and the metronome from the window's state. The tempo box and the
 * engraving's time signature give a clock, and BuildQueueForForm turns the score's notes, range
 * and hand choice into timed MIDI messages. imgPlayMusic_Click prepares a run through
 * imgStart_Click with the input closed and queues the messages. Outside guide mode it starts the
 * queue at once; in guide mode Timer1's count-in starts it. During playback, Event10 moves the
 * display to each sounding chord and Event12 ends the run when the queue is done.
 */
#include "app/playback_control.h"

#include "app/run_control.h"
#include "app/run_view.h"
#include "midi/sounding_notes.h"
#include "model/nearest.h"
#include "perform/beat_value.h"
#include "perform/chord_advance.h"

#include <charconv>

namespace scorvia {

double TempoOfForm(const Form1& f) {
    const std::string& text = f.txtTempo.text;
    double tempo = 0;
    // from_chars reads only a leading number, so "96 bpm" gives 96; text with no number, or a zero
    // or negative value, gives 120.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), tempo);
    return result.ec == std::errc{} && tempo > 0 ? tempo : 120.0;
}

TickClock ClockOfForm(const Form1& f, double tempo) {
    const Engraving& e = f.engraving;
    return ClockForTempo(tempo, e.TimeBeats, e.TimeBeatType, e.BeatUnit, e.BeatUnitDotted);
}

PlaybackQueue BuildQueueForForm(const Form1& f, double tempo) {
    const ScoreTables& s = f.score;
    PlaybackScore score;
    // A negative NoteCount gives empty spans, and the spans never reach past the vectors' ends
    // when NoteCount is larger than they are.
    const auto count = static_cast<std::size_t>(std::max(0, s.NoteCount));
    score.notes = std::span<const NoteRecord>(s.Notes.data(), std::min(count, s.Notes.size()));
    score.positionNote =
        std::span<const std::int32_t>(s.PositionNote.data(), std::min(count, s.PositionNote.size()));
    // These are pointers to the form's tables, so the form must stay unchanged while the queue is
    // built.
    score.skipPosition = &s.SkipPosition;
    score.rightHandPosition = &s.RightHandPosition;
    score.repeatTable = f.engraving.RepeatTable;
    score.hasRepeatSigns = f.engraving.HasRepeatSigns;

    PlaybackOptions options;
    options.playRepeats = f.options.PlayRepeats;
    options.playOrnaments = f.options.PlayOrnaments;
    // Each of the three Hand values picks the matching PlayHands; any other value leaves hands as
    // PlaybackOptions starts it.
    switch (f.options.HandMode) {
    case Hand::Left:
        options.hands = PlayHands::Left;
        break;
    case Hand::Right:
        options.hands = PlayHands::Right;
        break;
    case Hand::Both:
        options.hands = PlayHands::Both;
    }
    options.range = f.score.range;
    options.clock = ClockOfForm(f, tempo);
    return BuildPlaybackQueue(score, options);
}

std::int16_t CountInTicks(const Form1& f) {
    const Engraving& e = f.engraving;
    const std::int32_t beat = GetBeatValue(f.score.Notes, f.score.NoteCount, e.BeatUnit, e.BeatUnitDotted);
    const bool firstInMeasureZero = f.score.NoteCount > 0 && f.score.Notes[0].MeasureNumber == 0;
    // The count-in is 10 ticks unless the score opens in measure 0 with a first measure that is
    // not a whole number of beats. For example, a beat of 480 and a first measure of 720 give 720
    // % 480 = 240, so 9 ticks. A beat of 0 or less gives 10 and avoids dividing by zero.
    if (beat <= 0 || f.score.FirstMeasureLength % beat == 0 || !firstInMeasureZero) {
        return 10;
    }
    return 9;
}

void imgPlayMusic_Click(Form1& f, WindowHost& host) {
    f.lblScore.text = "0";
    f.lblCorrect.text = "0";
    f.lblWrong.text = "0";
    const double tempo = TempoOfForm(f);
    // The run is prepared as a practice run is, but the input stays closed.
    f.OpenDevicesOnStart = false;
    f.BusyPointer = true;
    imgStart_Click(f, host);
    f.BusyPointer = false;
    if (!f.run.RunActive) {
        f.OpenDevicesOnStart = true; // nothing to play: the start refused and said why
        return;
    }
    // Closing first gives a freshly opened output even if one was left open.
    host.CloseMidiOut();
    host.OpenMidiOut();
    if (f.options.GuideMode) {
        f.CountIn = CountInTicks(f);
        // Four clicks whatever the metronome left behind.
        f.ClickPhase = false;
        f.Timer1Ticks = 0;
    }
    const PlaybackQueue queue = BuildQueueForForm(f, tempo);
    host.QueueOutput(ToQueuedMessages(queue.messages));
    f.run.RunFinished = false;
    f.PlaybackActive = true;
    // Outside guide mode the queue starts now, with input events off and no statistics afterwards.
    if (!f.options.GuideMode) {
        f.NoStatsAfterRun = true;
        host.SetInputEvents(false);
        host.StartOutputQueue();
    }
    f.OpenDevicesOnStart = true;
}

void Timer1_Timer(Form1& f, WindowHost& host) {
    const double tempo = TempoOfForm(f);
    // Alternate whole-millisecond intervals whose sum stays on the exact half beats.
    const double half = 30000.0 / tempo;
    const std::int64_t k = f.Timer1Ticks++;
    // At 90 bpm half is 333.33 ms. Tick 0 sets nearest(666.67) - nearest(333.33) = 667 - 333 =
    // 334, and tick 1 sets 1000 - 667 = 333, so rounding never builds up.
    f.Timer1.interval = std::max(1, nearest((k + 2) * half) - nearest((k + 1) * half));
    // Traced from CountIn 10 with ClickPhase false, the click starts at CountIn 9, 7, 5 and 3,
    // giving four clicks. At CountIn 1 the click cannot start, and the final tick silences it and
    // starts the queue.
    if (f.CountIn > 0) {
        if (!f.ClickPhase) {
            host.StopMIDINote(kClickNote, kClickChannel);
        } else if (f.CountIn > 1) {
            host.StartMIDINote(kClickNote, kClickChannel);
        }
        f.ClickPhase = !f.ClickPhase;
        --f.CountIn;
        if (f.CountIn == 0) {
            host.StopMIDINote(kClickNote, kClickChannel);
            f.ClickPhase = false;
            host.StartOutputQueue();
        }
        return;
    }
    if (f.MetronomeOn) {
        // The four frames cycle once per tick, while the click starts on every other tick, once a
        // beat.
        f.MetronomeFrame = static_cast<std::int16_t>((f.MetronomeFrame + 1) % 4);
        f.imgMetronome.picture = f.MetronomeImages[static_cast<std::size_t>(f.MetronomeFrame)];
        if (f.ClickPhase) {
            host.StartMIDINote(kClickNote, kClickChannel);
        } else {
            host.StopMIDINote(kClickNote, kClickChannel);
        }
        f.ClickPhase = !f.ClickPhase;
    }
}

void MIDIOutput1_Event10(Form1& f, WindowHost& host, std::int32_t nFlag) {
    // Only flag 1 moves the display; guide mode and idle playback ignore the event.
    if (f.options.GuideMode || nFlag != 1 || !f.PlaybackActive) {
        return;
    }
    // The loop makes at most 201 calls and never goes past the last position; AdvanceChordShown
    // returning true ends this step.
    for (int call = 0; call < 201 && f.run.CurrentPosition <= f.score.LastPosition(); ++call) {
        if (AdvanceChordShown(f, host)) {
            break;
        }
    }
}

void MIDIOutput1_Event12(Form1& f, WindowHost& host) {
    if (f.options.GuideMode || !f.PlaybackActive) {
        return;
    }
    host.CloseMidiOut();
    f.PlaybackActive = false;
    // A one-note score is played too, so its end returns the window to idle like any other.
    if (!f.run.Stopped) {
        StopGame(f, host);
    }
}

} // namespace scorvia
