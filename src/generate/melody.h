#pragma once

#include "generate/exercise.h"
#include "generate/random.h"

namespace scorvia::generate {

/// Gives the melody notes of an exercise their pitches, phrase by phrase: mostly steps, leaps that
/// turn back by step, chord tones on strong beats, non-chord tones entered and left by step,
/// phrases closing on a stable degree and the piece on the tonic, inside a hand position that
/// shifts as often as the grade says, never in octaves or fifths parallel with the bass and never
/// below the accompaniment. The rhythm (and which notes are rests) is already set.
class MelodyWriter {
public:
    MelodyWriter(const GradeRow& gradeRow, Exercise& exercise, Random& rng);

    /// Writes the notes of `hand` in the phrase's measures where that hand has the tune.
    void Write(Hand hand, int first, int length, bool final);

private:
    struct HandState {
        bool placed = false;
        int base = 0;      ///< lowest step of the hand position
        int previous = -1; ///< step of the last note, -1 before the first
        int interval = 0;  ///< last melodic move in steps
        bool mustStep = false;
    };
    struct Context;

    void PlacePosition(Hand hand, bool shift);
    int Choose(const Context& c);
    void AddChordNotes(Hand hand, int m, MusicEvent& e);
    int AccompanimentTop(int m, Hand hand, int from, int to) const;
    bool ParallelWithBass(int m, Hand hand, const MusicEvent& e, int candidateMidi) const;

    const GradeRow& m_row;
    Exercise& m_ex;
    Random& m_rng;
    HandState m_state[2];
    int m_lowStep[2], m_highStep[2]; ///< the hands' ranges in steps
};

/// Adds what a teacher writes over the notes: chromatic neighbour notes, articulations, slurs and
/// dynamics, as the grade allows.
class Decorator {
public:
    Decorator(const GradeRow& gradeRow, Exercise& exercise, Random& rng);
    void Phrase(int first, int length);

private:
    void Accidentals(int m);
    void Articulations(int m, bool phraseEnd);

    const GradeRow& m_row;
    Exercise& m_ex;
    Random& m_rng;
    int m_dynamic = -1; ///< index of the last dynamic written
};

} // namespace scorvia::generate
