#pragma once

#include "state/score_view.h"

#include <array>
#include <cstdint>
#include <vector>

namespace scorvia {

constexpr int kChordSlots = 11; ///< slots 0..10 of a chord
constexpr int kKeyRows = 89;    ///< keys 0..88

/// A note-on the play-mode judge could place in neither the current nor the next chord.
struct StrayNote {
    std::int32_t key = 0; ///< key index 0..87
    std::int32_t timeMs = 0;
};

/// A chord onset the player was credited with: where in the score (ticks) and when (ms).
struct CreditedOnset {
    std::int32_t tick = 0;
    std::int32_t timeMs = 0;
};

using SlotPairs = std::array<std::array<std::int32_t, 2>, kChordSlots>;

/// Slots that all hold -1: nothing.
constexpr SlotPairs EmptySlotPairs() {
    SlotPairs p{};
    for (auto& s : p) {
        s = {-1, -1};
    }
    return p;
}

/// The chord tables of a practice run: what the engraving collects at the play position, what the
/// chord advance sets up and what the judges consume.
struct RunTables {
    std::int32_t CurrentPosition = 0;
    std::int32_t LastPosition = 0;
    std::int32_t LookAheadPosition = 0;
    std::int32_t SlotCount = 0;
    /// [slot][0] key index or -1, [slot][1] note index.
    std::array<std::array<std::int32_t, 2>, kChordSlots> ExpectedNotes{};
    std::array<std::array<std::int32_t, 2>, kChordSlots> NextChord{};
    std::array<std::int32_t, kChordSlots> SavedKeys{};
    std::array<std::int32_t, kChordSlots> LastChordKeys{};
    /// [key][0] reference gap, [1] last note-on time, [2] last note-off time, [3] written duration.
    std::array<std::array<std::int32_t, 4>, kKeyRows> KeyTimes{};
    std::array<std::int32_t, kKeyRows> KeyNote{};
    std::array<bool, kKeyRows> KeyDown{};

    /// [slot][0] key index or -1, [slot][1] note index: the second voice of a key the chord holds
    /// in two voices (expected once); Prev* for the chord completed last.
    SlotPairs Unisons = EmptySlotPairs();
    SlotPairs PrevUnisons = EmptySlotPairs();

    /// What the play mode remembers to find the player's place again after a slip: the recent
    /// notes it could not place (oldest first) and the last onsets credited (oldest first).
    std::vector<StrayNote> Strays;
    std::vector<CreditedOnset> Credited;

    /// By note index: bit 0 the note was set up as expected in the first pass, bit 1 in the second.
    std::vector<std::uint8_t> SetUpPasses;

    /// Forgets the playing of an earlier run, for a score of noteCount notes.
    void ForgetPlaying(std::size_t noteCount) {
        Unisons = EmptySlotPairs();
        PrevUnisons = EmptySlotPairs();
        Strays.clear();
        Credited.clear();
        SetUpPasses.assign(noteCount, 0);
    }
};

/// A practice run as the run control, the chord advance and the judges keep it: the chord tables,
/// the run's flags and counters, and the timing samples the statistics read afterwards. Owned by
/// the main window state; written by perform/ and read by the window's procedures.
struct RunState : RunTables {
    bool RunActive = false;
    bool Stopped = false;
    bool EndOfMusic = false;
    bool RunFinished = false;
    bool Silenced = true;
    bool ChordClean = true;
    bool ChordInError = false;
    bool SecondPass = false;

    // buzzer and the run timer's view glide
    std::int16_t BuzzTicks = 0;
    bool BuzzDone = false;
    bool BuzzArmed = false;
    std::int32_t FollowTarget = 0;
    std::int32_t FollowStep = 0;
    std::int32_t MinTickInterval = 0;

    std::int32_t ChordsDone = 0;
    std::int32_t ChordTimeIndex = 1;
    std::int32_t RepeatIndex = 0;
    std::int16_t SecondPassEnd = 0;
    std::int32_t NotesPlayed = 0;
    bool EndReached = false;
    bool LastChordReleased = false;
    std::int32_t HeldRatio = 0;
    std::int32_t PrevChordTime = 0;
    std::int32_t PrevChordGap = 0;
    std::vector<std::int32_t> TimeIntervals; ///< by completed chord, sized with the note table
    std::vector<std::int32_t> TimePositions;

    /// The notes the chord advance has marked; the view shows a copy the presenter keeps in step.
    std::array<MarkedNote, kMarkedNoteSlots> MarkedNotes{};
};

} // namespace scorvia
