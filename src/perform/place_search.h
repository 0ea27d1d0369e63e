#pragma once

// Finding the player's place again in the play mode. The search works on plain data: the chords
// that lie ahead of the run, the notes the player has just played that fitted nowhere, and the
// player's recent pace. It decides; the judge moves the run.

#include "state/run_state.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace scorvia {

/// One chord ahead of the run, as the chord advance would set it up.
struct PlaceChord {
    std::int32_t tick = 0;                         ///< onset in ticks
    std::int32_t measure = 0;                      ///< measure number of its notes
    std::int32_t position = 0;                     ///< position the chord advance starts from to set it up
    std::array<std::int32_t, kChordSlots> keys{};  ///< expected key indexes, -1 for empty slots
    std::array<std::int32_t, kChordSlots> notes{}; ///< note index of each slot
};

/// What the search is asked.
struct PlaceQuery {
    std::span<const PlaceChord> chords; ///< nearest first, at most two measures ahead
    std::span<const StrayNote> strays;  ///< oldest first; the last is the note just played
    std::int32_t fromTick = 0;          ///< onset of the current chord
    CreditedOnset lastCredited{};       ///< the last onset the player was credited with
    double msPerTick = 0;               ///< the player's recent pace
};

/// The answer: the chord to move to, or -1 to stay, and for each stray the chord it was played
/// for (-1: none).
struct PlaceFound {
    int chord = -1;
    std::vector<int> strayChord;
};

/// Where the player is, when the notes just played say it clearly: at least two of them, with
/// different keys, fit a chord ahead and the chords just before it in the order they were played,
/// or the note just played fits exactly one chord ahead and the time since the last credited
/// chord fits the distance. Among the chords that fit, the nearest wins, and a chord that repeats
/// the keys of the chord before it is never passed over for a later repetition.
PlaceFound FindPlace(const PlaceQuery& q);

/// How long ago a played note may lie to count as just played: the time the chords ahead take at
/// the player's pace, at least a second.
std::int32_t RecentSpanMs(const PlaceQuery& q);

/// The player's pace in ms per tick from the credited onsets (oldest first), or a moderate
/// default while too little has been played.
double PaceMsPerTick(std::span<const CreditedOnset> credited);

} // namespace scorvia
