#pragma once

#include "midi/midi_message.h"
#include "perform/playback_queue.h"
#include "state/form1.h"
#include "state/window_host.h"

#include <vector>

namespace scorvia {

/// The tempo box's value in beats per minute; 120, the scroll bar's start value, when it holds no
/// positive number.
double TempoOfForm(const Form1& f);

/// The clock of the loaded score at `tempo`: its time signature and metronome mark decide what a
/// beat is.
TickClock ClockOfForm(const Form1& f, double tempo);

/// The playback queue of the loaded score with the window's range, hand choice and repeat and
/// ornament options, at `tempo` beats per minute.
PlaybackQueue BuildQueueForForm(const Form1& f, double tempo);

/// The queue as the output control takes it.
inline std::vector<QueuedMidiMessage> ToQueuedMessages(const std::vector<PlaybackMessage>& messages) {
    std::vector<QueuedMidiMessage> out;
    out.reserve(messages.size());
    for (const PlaybackMessage& m : messages) {
        QueuedMidiMessage q;
        q.message.status = m.status;
        q.message.data1 = m.data1;
        q.message.data2 = m.data2;
        q.timeMs = m.timeMs;
        q.eventFlag = m.flag;
        out.push_back(q);
    }
    return out;
}

/// `imgPlayMusic` Click (also the toolbar's PLAY key and the guide-mode start): prepares the run
/// without opening the input, reopens the output, queues the whole score and starts it at once,
/// or in the guide mode arms the count-in that starts it.
void imgPlayMusic_Click(Form1& f, WindowHost& host);

/// `Timer1` Timer, the half-beat tick: the count-in clicks and then starts the queue; otherwise the
/// metronome animates and clicks once a beat. Each tick sets the next interval so that tick k falls
/// at nearest(k × 30000 / tempo) ms: the clicks keep to the tempo as exactly as the queue does.
void Timer1_Timer(Form1& f, WindowHost& host);

/// `MIDIOutput1` Event10: a chord has started sounding; the display moves on to it.
void MIDIOutput1_Event10(Form1& f, WindowHost& host, std::int32_t nFlag);
/// `MIDIOutput1` Event12: the queue has played to its end.
void MIDIOutput1_Event12(Form1& f, WindowHost& host);

/// Ticks of the count-in for the loaded score: 10 (four clicks, the queue on the tenth tick), or 9
/// (the queue half a beat sooner) when the score opens with an upbeat measure that is not a whole
/// number of beats long.
std::int16_t CountInTicks(const Form1& f);

} // namespace scorvia
