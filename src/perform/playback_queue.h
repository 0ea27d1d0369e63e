#pragma once

#include "model/note_record.h"
#include "model/practice_range.h"
#include "state/engraving.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace scorvia {

/// One message handed to the output queue: a channel message, or with status 0xFF a marker that
/// only carries its place and event flag (never sent to a device).
struct PlaybackMessage {
    std::int32_t timeMs = 0; ///< after the queue is started
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::int32_t flag = 0; ///< 1: the window advances the display when it has been sent
};

/// Turns score ticks (48 to the quarter) into milliseconds at one tempo. Times are worked out from
/// the tick count each time, so they never drift from the metronome the way a rounded per-tick
/// length would.
struct TickClock {
    double quartersPerMinute = 120.0;

    std::int32_t Ms(std::int64_t ticks) const;
    /// Milliseconds of half a counted beat (the metronome's tick) at `tempo` beats per minute.
    static std::int32_t HalfBeatMs(double tempo);
};

/// The clock of the tempo box: `tempo` beats per minute counted in the beat that the time
/// signature and metronome mark give. Combinations with no known beat length run at a fixed
/// 1250 ms per tick.
TickClock ClockForTempo(double tempo, std::string_view timeBeats, std::string_view timeBeatType,
                        std::string_view beatUnit, bool beatUnitDotted);

/// Milliseconds of one tick as a whole number: nearest(60000 / nearest(T × a) / 48), 1250 when
/// the beat is unknown. Shown and reported; the queue's times come from a TickClock.
std::int32_t GetPulse(double tempo, std::string_view timeBeats, std::string_view timeBeatType,
                      std::string_view beatUnit, bool beatUnitDotted);

enum class PlayHands { Both, Left, Right };

/// The loaded score as playback reads it (views into the score tables; nothing is copied).
struct PlaybackScore {
    std::span<const NoteRecord> notes;
    std::span<const std::int32_t> positionNote; ///< note index by position, time order
    const std::vector<bool>* skipPosition = nullptr;
    const std::vector<bool>* rightHandPosition = nullptr;
    std::span<const RepeatRecord> repeatTable;
    bool hasRepeatSigns = false;
};

struct PlaybackOptions {
    bool playRepeats = false;
    bool playOrnaments = false;
    PlayHands hands = PlayHands::Both;
    PracticeRange range;
    TickClock clock;
    std::uint8_t channel = 5; ///< the channel index the score sounds on
};

/// What building the queue produced besides the messages.
struct PlaybackQueue {
    std::vector<PlaybackMessage> messages; ///< in the order they are handed to the queue
    std::int32_t chords = 0;               ///< chords queued, the first included
    std::int32_t firstNote = -1;           ///< note index of the first note sounded, -1 for none
    std::int32_t endMs = 0;                ///< time of the last message
};

/// Walks the score chord by chord, as the practice run does (range, hand choice, repeats, first
/// and second endings, ornaments), and turns each chord into timed note-ons and note-offs.
class PlaybackWalk {
public:
    PlaybackWalk(const PlaybackScore& score, const PlaybackOptions& options);

    /// Queues the chord at the current position. Returns true when a chord was taken (it then
    /// carries one event flag, the first chord of the playback excepted); false when the call only
    /// stepped over a position or made a repeat jump, or the walk is over.
    bool ScheduleChord();
    /// The walk has passed the practice range or the end of the score.
    bool Done() const { return m_done; }

    PlaybackQueue Take();

private:
    const NoteRecord* NoteAt(std::int32_t position) const;
    std::int32_t FirstPositionInMeasure(std::int32_t measure) const;
    bool LeftOut(std::int32_t position, const NoteRecord& n) const;
    bool FollowRepeats(const NoteRecord& n);
    std::int32_t TiedEnd(std::int32_t position, const NoteRecord& n, std::int32_t& lastDuration) const;
    /// Queues note n's note-on and note-off; the index of the note-on (an earlier one of the same
    /// key in the chord), -1 when nothing was queued.
    std::int64_t QueueNote(std::int32_t position, const NoteRecord& n);
    void Add(std::int64_t ticks, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
             std::int32_t flag);
    void EndOfScore();

    const PlaybackScore& m_score;
    PlaybackOptions m_options;
    std::vector<RepeatRecord> m_repeats; ///< the repeat table's finished sections, in order
    std::int32_t m_count = 0;            ///< positions
    std::int32_t m_position = 0;
    std::size_t m_repeatIndex = 0;
    std::int64_t m_timeShift = 0; ///< ticks added to written times after repeat jumps
    std::int64_t m_timeOrigin = -1;
    std::int64_t m_lastChordTicks = 0;
    std::size_t m_chordStart = 0; ///< first message of the chord being queued
    bool m_firstChordPending = true;
    bool m_done = false;
    PlaybackQueue m_queue;
};

/// The whole playback queue: the set-up messages at time 0 (two markers and the program change on
/// the score's channel), then every chord, then a silent marker carrying the end's event flag when
/// the walk ran to the end of the score.
PlaybackQueue BuildPlaybackQueue(const PlaybackScore& score, const PlaybackOptions& options);

} // namespace scorvia
