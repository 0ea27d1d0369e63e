#include "perform/playback_queue.h"

#include "model/nearest.h"
#include "perform/beat_value.h"

#include <algorithm>

namespace scorvia {

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::int32_t kFixedPulseMs = 1250;

} // namespace

std::int32_t TickClock::Ms(std::int64_t ticks) const {
    return nearest(static_cast<double>(ticks) * 60000.0 / (quartersPerMinute * 48.0));
}

std::int32_t TickClock::HalfBeatMs(double tempo) {
    return tempo > 0 ? nearest(30000.0 / tempo) : 0;
}

TickClock ClockForTempo(double tempo, std::string_view timeBeats, std::string_view timeBeatType,
                        std::string_view beatUnit, bool beatUnitDotted) {
    const auto factor = TempoBeatFactor(timeBeats, timeBeatType, beatUnit, beatUnitDotted);
    if (!factor || !(tempo * *factor > 0)) {
        // 1250 ms a tick is 60000 / 48 quarters per minute... over 48: one quarter a minute.
        return TickClock{60000.0 / (kFixedPulseMs * 48.0)};
    }
    return TickClock{tempo * *factor};
}

std::int32_t GetPulse(double tempo, std::string_view timeBeats, std::string_view timeBeatType,
                      std::string_view beatUnit, bool beatUnitDotted) {
    const auto factor = TempoBeatFactor(timeBeats, timeBeatType, beatUnit, beatUnitDotted);
    if (!factor) {
        return kFixedPulseMs;
    }
    const std::int32_t quarters = nearest(tempo * *factor);
    if (quarters <= 0) {
        return kFixedPulseMs; // no tempo to divide by
    }
    return nearest(60000.0 / quarters / 48.0);
}

PlaybackWalk::PlaybackWalk(const PlaybackScore& score, const PlaybackOptions& options)
    : m_score(score), m_options(options) {
    m_count = static_cast<std::int32_t>(score.positionNote.size());
    // Only sections closed by a backward repeat (or the entries that skip a first ending) lead
    // anywhere; the table's empty first entry and a forward repeat never closed are passed over,
    // so the repeats play wherever the forward repeat stands.
    for (const RepeatRecord& r : score.repeatTable) {
        if (r.LastMeasure > 0) {
            m_repeats.push_back(r);
        }
    }
}

const NoteRecord* PlaybackWalk::NoteAt(std::int32_t position) const {
    if (position < 0 || position >= m_count) {
        return nullptr;
    }
    const std::int32_t n = m_score.positionNote[static_cast<std::size_t>(position)];
    if (n < 0 || n >= static_cast<std::int32_t>(m_score.notes.size())) {
        return nullptr;
    }
    return &m_score.notes[static_cast<std::size_t>(n)];
}

std::int32_t PlaybackWalk::FirstPositionInMeasure(std::int32_t measure) const {
    for (std::int32_t p = 0; p < m_count; ++p) {
        if (const NoteRecord* r = NoteAt(p); r && r->MeasureNumber == measure) {
            return p;
        }
    }
    return -1;
}

bool PlaybackWalk::LeftOut(std::int32_t position, const NoteRecord& n) const {
    const auto at = static_cast<std::size_t>(position);
    if (m_score.skipPosition && at < m_score.skipPosition->size() && (*m_score.skipPosition)[at]) {
        return true; // a tie continuation sounds as part of the note it continues
    }
    const bool right = m_score.rightHandPosition && at < m_score.rightHandPosition->size() &&
                       (*m_score.rightHandPosition)[at];
    if ((m_options.hands == PlayHands::Left && right) || (m_options.hands == PlayHands::Right && !right)) {
        return true;
    }
    if (n.IsInserted && !m_options.playOrnaments) {
        return true;
    }
    return n.HasInvertedMordent;
}

/// Follows a repeat or skips a first ending before note n is examined. Each jump adds to the time
/// shift the written distance between where the music would have gone on (n's start) and where it
/// goes on, so the section sounds again right after itself. Returns true when the walk moved.
bool PlaybackWalk::FollowRepeats(const NoteRecord& n) {
    if (m_repeatIndex >= m_repeats.size()) {
        return false;
    }
    const RepeatRecord& e = m_repeats[m_repeatIndex];
    std::int32_t target = -1;
    if (m_options.playRepeats && m_score.hasRepeatSigns) {
        if (n.MeasureNumber <= e.LastMeasure) {
            return false;
        }
        target = FirstPositionInMeasure(e.FirstMeasure);
    } else if (!m_options.playRepeats) {
        if (e.SkipFrom == 0 || n.MeasureNumber <= e.SkipFrom) {
            return false;
        }
        target = FirstPositionInMeasure(e.SkipTo);
    } else {
        return false;
    }
    ++m_repeatIndex;
    const NoteRecord* t = NoteAt(target);
    if (!t) {
        return false; // nothing to go to: the entry is passed over
    }
    m_timeShift += static_cast<std::int64_t>(n.StartTime) - t->StartTime;
    m_position = target;
    return true;
}

/// The written end of note n followed through its ties: each continuation is the tie-stop note of
/// the same key and staff that starts where the previous one ends.
std::int32_t PlaybackWalk::TiedEnd(std::int32_t position, const NoteRecord& n,
                                   std::int32_t& lastDuration) const {
    std::int64_t end = static_cast<std::int64_t>(n.StartTime) + std::max(0, n.Duration);
    lastDuration = n.Duration;
    const NoteRecord* current = &n;
    std::int32_t from = position + 1;
    while (current->TieStartX >= 0 && current->Duration > 0) {
        // Positions are in time order: find the first one starting at the current end.
        std::int32_t lo = from, hi = m_count;
        while (lo < hi) {
            const std::int32_t mid = lo + (hi - lo) / 2;
            if (NoteAt(mid)->StartTime < end) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        const NoteRecord* next = nullptr;
        for (std::int32_t q = lo; q < m_count && NoteAt(q)->StartTime == end; ++q) {
            const NoteRecord* r = NoteAt(q);
            const auto at = static_cast<std::size_t>(q);
            const bool skip =
                m_score.skipPosition && at < m_score.skipPosition->size() && (*m_score.skipPosition)[at];
            if (skip && r->KeyIndex == current->KeyIndex && r->Staff == current->Staff) {
                next = r;
                from = q + 1;
                break;
            }
        }
        if (!next) {
            break;
        }
        end += std::max(0, next->Duration);
        lastDuration = next->Duration;
        current = next;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(end, INT32_MAX));
}

void PlaybackWalk::Add(std::int64_t ticks, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                       std::int32_t flag) {
    const std::int32_t ms = std::max(0, m_options.clock.Ms(ticks));
    m_queue.messages.push_back({ms, status, data1, data2, flag});
}

std::int64_t PlaybackWalk::QueueNote(std::int32_t position, const NoteRecord& n) {
    const std::int32_t key = n.KeyIndex + 21;
    if (key < 0 || key > 127) {
        return -1;
    }
    if (m_timeOrigin < 0) {
        m_timeOrigin = n.StartTime + m_timeShift;
        m_queue.firstNote = m_score.positionNote[static_cast<std::size_t>(position)];
    }
    std::int32_t lastDuration = 0;
    const std::int32_t end = TiedEnd(position, n, lastDuration);
    const std::int32_t shortening = n.SignKind == 1 ? nearest(lastDuration / 2.0) : 0;
    std::int32_t velocity = std::clamp<std::int32_t>(n.Dynamics, 0, 127);
    if (n.SignKind == 2) {
        velocity = std::min(127, velocity + 20);
    }
    const std::int64_t on = n.StartTime + m_timeShift - m_timeOrigin;
    const std::int64_t off = std::max<std::int64_t>(on, end - shortening + m_timeShift - m_timeOrigin);
    const auto channel = static_cast<std::uint8_t>(m_options.channel & 0x0F);
    // The same key twice in one chord (two voices) is struck once and held for the longer note.
    for (std::size_t i = m_chordStart; i + 1 < m_queue.messages.size(); i += 2) {
        PlaybackMessage& existingOn = m_queue.messages[i];
        if ((existingOn.status & 0xF0) == kNoteOn && existingOn.data1 == key) {
            PlaybackMessage& existingOff = m_queue.messages[i + 1];
            existingOff.timeMs = std::max(existingOff.timeMs, std::max(0, m_options.clock.Ms(off)));
            return static_cast<std::int64_t>(i);
        }
    }
    const auto index = static_cast<std::int64_t>(m_queue.messages.size());
    Add(on, static_cast<std::uint8_t>(kNoteOn | channel), static_cast<std::uint8_t>(key),
        static_cast<std::uint8_t>(velocity), 0);
    Add(off, static_cast<std::uint8_t>(kNoteOff | channel), static_cast<std::uint8_t>(key), 0, 0);
    return index;
}

void PlaybackWalk::EndOfScore() {
    m_done = true;
    if (m_queue.chords > 0) {
        // The display moves onto the end of the score; nothing is struck again for it.
        Add(m_lastChordTicks, kMarker, 0, 0, 1);
    }
}

bool PlaybackWalk::ScheduleChord() {
    if (m_done) {
        return false;
    }
    if (m_position >= m_count) {
        // A section that ends with the score is repeated when the walk runs past the end.
        if (m_options.playRepeats && m_score.hasRepeatSigns && m_repeatIndex < m_repeats.size()) {
            const RepeatRecord& e = m_repeats[m_repeatIndex++];
            const std::int32_t target = FirstPositionInMeasure(e.FirstMeasure);
            if (const NoteRecord* t = NoteAt(target)) {
                std::int64_t end = 0;
                for (std::int32_t p = 0; p < m_count; ++p) {
                    const NoteRecord* r = NoteAt(p);
                    end = std::max<std::int64_t>(end, static_cast<std::int64_t>(r->StartTime) +
                                                          std::max(0, r->Duration));
                }
                m_timeShift += end - t->StartTime;
                m_position = target;
            }
            return false;
        }
        EndOfScore();
        return false;
    }

    const PracticeRange& range = m_options.range;
    m_chordStart = m_queue.messages.size();
    bool taken = false;
    std::int64_t firstOn = -1;
    std::int64_t chordTicks = -1;
    const NoteRecord* first = NoteAt(m_position);
    std::int32_t chordTime = first ? first->StartTime : 0;
    for (;;) {
        const std::int32_t position = m_position;
        const NoteRecord* n = NoteAt(position);
        if (!n) {
            m_position = m_count;
            return false;
        }
        // A call that jumps or steps over a position sets up no chord, as the practice run's
        // advance does, so it carries no flag; what it queued still sounds.
        if (FollowRepeats(*n)) {
            return false;
        }
        if (!LeftOut(position, *n)) {
            if (n->StartTime < range.RangeStartOrdinal || n->MeasureNumber < range.RangeStartMeasure) {
                ++m_position;
                return false;
            }
            if (n->StartTime > range.RangeEndOrdinal || n->MeasureNumber > range.RangeEndMeasure) {
                m_done = true; // the walk ends with the practice range
                break;
            }
            if (n->ReplacedByOrnament && m_options.playOrnaments) {
                ++m_position;
                return false;
            }
            chordTime = n->StartTime;
            taken = true;
            if (!n->IsRest && !(m_options.playOrnaments && n->OrnamentKind >= 1)) {
                const std::int64_t on = QueueNote(position, *n);
                if (firstOn < 0) {
                    firstOn = on;
                }
            }
            if (m_timeOrigin >= 0) {
                chordTicks = n->StartTime + m_timeShift - m_timeOrigin;
            }
        }
        const NoteRecord* next = NoteAt(position + 1);
        if (!next || next->StartTime != chordTime) {
            break;
        }
        ++m_position;
    }
    if (!m_done) {
        ++m_position;
    }
    if (!taken) {
        return false;
    }
    ++m_queue.chords;
    if (chordTicks >= 0) {
        m_lastChordTicks = chordTicks;
    }
    if (m_firstChordPending) {
        m_firstChordPending = false; // the run start has already set the first chord up
    } else if (firstOn >= 0) {
        m_queue.messages[static_cast<std::size_t>(firstOn)].flag = 1;
    } else {
        // A chord of rests or of ornament signs sounds nothing but still moves the display on.
        Add(std::max<std::int64_t>(0, chordTicks), kMarker, 0, 0, 1);
    }
    return true;
}

PlaybackQueue PlaybackWalk::Take() {
    m_queue.endMs = 0;
    for (const PlaybackMessage& m : m_queue.messages) {
        m_queue.endMs = std::max(m_queue.endMs, m.timeMs);
    }
    return std::move(m_queue);
}

PlaybackQueue BuildPlaybackQueue(const PlaybackScore& score, const PlaybackOptions& options) {
    PlaybackWalk walk(score, options);
    const std::uint8_t channel = static_cast<std::uint8_t>(options.channel & 0x0F);
    // Every call moves on by a position, passes a repeat entry or ends the walk.
    const std::int64_t count = static_cast<std::int64_t>(score.positionNote.size());
    const std::int64_t bound = (count + 2) * (static_cast<std::int64_t>(score.repeatTable.size()) + 2) + 16;
    PlaybackQueue head;
    head.messages = {{0, kMarker, 9, 0, 0},
                     {0, kMarker, 3, 0, 0},
                     {0, static_cast<std::uint8_t>(kProgramChange | channel), 0, 0, 0}};
    for (std::int64_t call = 0; call < bound && !walk.Done() && count > 0; ++call) {
        walk.ScheduleChord();
    }
    PlaybackQueue body = walk.Take();
    head.messages.insert(head.messages.end(), body.messages.begin(), body.messages.end());
    head.chords = body.chords;
    head.firstNote = body.firstNote;
    head.endMs = body.endMs;
    return head;
}

} // namespace scorvia
