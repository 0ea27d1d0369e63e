#pragma once

#include "generate/grade_table.h"
#include "generate/music_key.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scorvia::generate {

enum class Hand { Right = 0, Left = 1 };

/// One note, chord or rest of one hand. Times are in divisions (kDivisions per quarter) from the
/// start of the measure.
struct MusicEvent {
    int start = 0;
    int units = 0;              ///< sounding length (a triplet eighth is 4)
    NoteValue value;            ///< the written value (a triplet eighth is an eighth)
    std::vector<Pitch> pitches; ///< low to high; empty for a rest
    bool measureRest = false;   ///< a whole-measure rest, written without a type
    bool triplet = false;       ///< one of three notes in the time of two
    int tupletEdge = 0;         ///< 1 first note of a triplet, 2 last, 0 otherwise
    bool tieStart = false;      ///< tied to the next event of the same hand (same pitches)
    bool tieStop = false;
    bool slurStart = false;
    bool slurStop = false;
    std::string articulation; ///< "", "staccato", "accent", "tenuto"
    std::string dynamic;      ///< a dynamic mark written before the event, "" for none

    bool IsRest() const { return pitches.empty(); }
    int End() const { return start + units; }
};

/// A chord of the harmony: its root as a scale degree, from start to the next slot.
struct HarmonySlot {
    int start = 0;
    int root = 0;
};

struct ExerciseMeasure {
    std::vector<MusicEvent> hands[2]; ///< indexed by Hand
    std::vector<HarmonySlot> harmony;
    Hand melodyHand = Hand::Right; ///< the hand that plays the tune (the other rests or accompanies)

    /// The chord root sounding at a position of the measure.
    int RootAt(int position) const {
        int root = harmony.empty() ? 0 : harmony.front().root;
        for (const auto& slot : harmony) {
            if (slot.start <= position) {
                root = slot.root;
            }
        }
        return root;
    }
};

/// A whole exercise, the music before it is written out as a document.
struct Exercise {
    int grade = 1;
    std::uint64_t seed = 0;
    KeySpec key;
    TimeSignature time;
    int measureUnits = 0; ///< length of every measure in divisions
    int beatUnits = 0;    ///< length of one beat (a dotted quarter in compound time)
    int perMinute = 60;   ///< the metronome mark: beats (of beatUnits) per minute
    std::vector<ExerciseMeasure> measures;

    /// Quarter notes per minute, the tempo a player hears.
    double QuarterTempo() const { return perMinute * beatUnits / double(kDivisions); }
};

} // namespace scorvia::generate
