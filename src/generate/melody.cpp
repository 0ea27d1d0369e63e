/*
 * Fills in the pitches of exercise measures whose rhythms and harmony already exist. MelodyWriter
 * handles a phrase per call to Write: for the melody hand it lists the notes to fill, places a
 * hand position of positionSpan scale steps and sometimes shifts it. For each note it either ties
 * over the bar line or asks Choose for a scale step. Per-hand state (position, previous step, last
 * interval, whether a step must follow) carries across notes and calls, so phrases of one exercise
 * should be written in order. Choose weighs every step in the position and relaxes its rules level
 * by level until one fits. Decorator then adds chromatic neighbours, articulations and dynamics to
 * a phrase, remembering the current dynamic between phrases.
 */
#include "generate/melody.h"

#include <algorithm>
#include <cstdlib>

namespace scorvia::generate {

namespace {

// True when step is the root, third or fifth of the triad on degree root. Example: root 4 and a
// step on degree 6 give (6 - 4 + 7) % 7 = 2, a third.
bool IsChordTone(const KeySpec& key, int step, int root) {
    const int d = (Degree(key, step) - root + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

// First event whose span covers time t, or null in a gap or past the last event.
const MusicEvent* SoundingAt(const std::vector<MusicEvent>& events, int t) {
    for (const auto& e : events) {
        if (e.start <= t && t < e.End()) {
            return &e;
        }
    }
    return nullptr;
}

// Lowest MIDI pitch of the event, or 999 when it has no pitches.
int Lowest(const MusicEvent& e) {
    int low = 999;
    for (const auto& p : e.pitches) {
        low = std::min(low, p.Midi());
    }
    return low;
}

// Highest MIDI pitch of the event, or -1 when it has no pitches.
int Highest(const MusicEvent& e) {
    int high = -1;
    for (const auto& p : e.pitches) {
        high = std::max(high, p.Midi());
    }
    return high;
}

int Sign(int x) {
    return (x > 0) - (x < 0);
}

} // namespace

/// What the choice of one note depends on.
struct MelodyWriter::Context {
    Hand hand = Hand::Right;
    // Index of the note's measure in the exercise.
    int m = 0;
    // The note being filled; it points into m_ex and must stay valid for the whole of Choose.
    const MusicEvent* event = nullptr;
    // Scale degree of the harmony sounding at the note's onset.
    int root = 0;
    // Set on the downbeat, every second beat and at each harmony change; at levels 0 and 1, strong
    // notes must be chord tones.
    bool strong = false;
    // Last and next-to-last notes of this hand in the phrase; both steer the close.
    bool phraseEnd = false;
    bool penultimate = false;
    bool finalPhrase = false;
    std::vector<int> targets; ///< degrees the phrase may end on
};

// Records, for each hand, the lowest and highest scale step among 0..62 whose pitch in the
// exercise key falls in that hand's MIDI range. If no step fits, low stays 62 and high 0.
MelodyWriter::MelodyWriter(const GradeRow& gradeRow, Exercise& exercise, Random& rng)
    : m_row(gradeRow), m_ex(exercise), m_rng(rng) {
    const int low[2] = {gradeRow.rhLow, gradeRow.lhLow};
    const int high[2] = {gradeRow.rhHigh, gradeRow.lhHigh};
    for (int h = 0; h < 2; ++h) {
        m_lowStep[h] = 62;
        m_highStep[h] = 0;
        for (int s = 0; s <= 62; ++s) {
            const int midi = KeyPitch(exercise.key, s).Midi();
            if (midi >= low[h] && midi <= high[h]) {
                m_lowStep[h] = std::min(m_lowStep[h], s);
                m_highStep[h] = std::max(m_highStep[h], s);
            }
        }
    }
}

// Chooses the hand's position base, the lowest step of a window of positionSpan steps. The first
// call places the hand near its home register; later calls move it only when shift is set.
void MelodyWriter::PlacePosition(Hand hand, bool shift) {
    const int h = static_cast<int>(hand);
    HandState& st = m_state[h];
    const int span = m_row.positionSpan;
    // Every position holds a tonic, so a phrase can always close.
    std::vector<int> bases;
    // Candidate bases are windows that fit within the hand's steps and contain a tonic.
    for (int b = m_lowStep[h]; b + span - 1 <= m_highStep[h]; ++b) {
        bool tonic = false;
        for (int s = b; s < b + span; ++s) {
            tonic = tonic || Degree(m_ex.key, s) == 0;
        }
        if (tonic) {
            bases.push_back(b);
        }
    }
    // With no such window the position starts at the hand's lowest step.
    if (bases.empty()) {
        st.base = m_lowStep[h];
        st.placed = true;
        return;
    }
    if (!st.placed) {
        // Start on the tonic near the middle of the hand's usual register.
        const int home = hand == Hand::Right ? 67 : 50;
        int best = bases.front();
        int bestScore = 1 << 30;
        // Score is the distance in semitones from the window's middle to home, plus 24 when the
        // base itself is not a tonic. So a base on the tonic wins unless some other base lies over
        // 24 semitones nearer home.
        for (int b : bases) {
            const int score = std::abs(KeyPitch(m_ex.key, b + span / 2).Midi() - home) +
                              (Degree(m_ex.key, b) == 0 ? 0 : 24);
            if (score < bestScore) {
                bestScore = score;
                best = b;
            }
        }
        st.base = best;
        st.placed = true;
        return;
    }
    if (shift) {
        // Moves of up to a fourth, drawn back towards the hand's usual register.
        const int home = hand == Hand::Right ? 69 : 48;
        std::vector<int> near;
        std::vector<int> weights;
        for (int b : bases) {
            // Candidates are other bases at most four steps away. A weight falls by one for each
            // semitone between the window's middle and home, with a floor of 1; for example, 5
            // semitones off weighs 19. With no candidate the base stays.
            if (b != st.base && std::abs(b - st.base) <= 4) {
                near.push_back(b);
                const int away = std::abs(KeyPitch(m_ex.key, b + span / 2).Midi() - home);
                weights.push_back(std::max(1, 24 - away));
            }
        }
        if (!near.empty()) {
            st.base = near[static_cast<std::size_t>(m_rng.Weighted(weights))];
        }
    }
}

// Highest pitch the other hand sounds over [from, to), or -1 when it plays only rests there;
// Choose and AddChordNotes keep notes above it.
int MelodyWriter::AccompanimentTop(int m, Hand hand, int from, int to) const {
    const auto& other = m_ex.measures[static_cast<std::size_t>(m)].hands[1 - static_cast<int>(hand)];
    int top = -1;
    for (const auto& e : other) {
        if (!e.IsRest() && e.start < to && e.End() > from) {
            top = std::max(top, Highest(e));
        }
    }
    return top;
}

// Tells whether candidate in the right hand at e's onset would move in parallel octaves or fifths
// with the lowest bass note. It compares the interval at the latest earlier onset of either hand
// with the new one. When e is the first onset of its measure, the last events of the previous
// measure are compared instead.
bool MelodyWriter::ParallelWithBass(int m, Hand hand, const MusicEvent& e, int candidate) const {
    if (hand != Hand::Right) {
        return false;
    }
    const auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
    const auto& own = measure.hands[0];
    const auto& bass = measure.hands[1];
    const MusicEvent* bassNow = SoundingAt(bass, e.start);
    if (!bassNow || bassNow->IsRest()) {
        return false;
    }
    // The last moment before this onset at which either hand struck.
    int previous = -1;
    for (const auto* list : {&own, &bass}) {
        for (const auto& x : *list) {
            if (x.start < e.start) {
                previous = std::max(previous, x.start);
            }
        }
    }
    const MusicEvent* topBefore = nullptr;
    const MusicEvent* bassBefore = nullptr;
    if (previous >= 0) {
        topBefore = SoundingAt(own, previous);
        bassBefore = SoundingAt(bass, previous);
    } else if (m > 0) {
        const auto& before = m_ex.measures[static_cast<std::size_t>(m - 1)];
        topBefore = before.hands[0].empty() ? nullptr : &before.hands[0].back();
        bassBefore = before.hands[1].empty() ? nullptr : &before.hands[1].back();
    }
    if (!topBefore || !bassBefore || topBefore->IsRest() || bassBefore->IsRest()) {
        return false;
    }
    const int top0 = Highest(*topBefore);
    const int bass0 = Lowest(*bassBefore);
    const int bass1 = Lowest(*bassNow);
    if (top0 == candidate || bass0 == bass1) {
        return false; // one voice holds: no parallel motion
    }
    // Example: 72 over 60 before and 74 over 62 now both give 0, an octave, so the move is
    // parallel.
    const int before = (top0 - bass0) % 12;
    const int now = (candidate - bass1) % 12;
    return before == now && (now == 0 || now == 7);
}

// Picks a scale step in the current position by weighted random draw. Level 0 applies every rule,
// and each higher level drops some of them. The clamped previous step is returned only when no
// level yields a step.
int MelodyWriter::Choose(const Context& c) {
    const int h = static_cast<int>(c.hand);
    HandState& st = m_state[h];
    // The position window, clipped to the hand's range.
    const int low = std::max(st.base, m_lowStep[h]);
    const int high = std::min(st.base + m_row.positionSpan - 1, m_highStep[h]);
    // Move sizes are measured from the position's middle while the hand has no previous note.
    const int previous = st.previous >= 0 ? st.previous : (low + high) / 2;
    // Moves count scale steps while leap counts an interval, so leap 3, a third, allows moves of
    // two steps.
    const int maxMove = m_row.leap - 1;
    const int accompanimentTop = AccompanimentTop(c.m, c.hand, c.event->start, c.event->End());
    const bool firstNote = st.previous < 0;

    auto isTarget = [&](int s) {
        return std::find(c.targets.begin(), c.targets.end(), Degree(m_ex.key, s)) != c.targets.end();
    };
    for (int level = 0; level <= 4; ++level) {
        std::vector<int> steps;
        std::vector<int> weights;
        for (int s = low; s <= high; ++s) {
            const int move = s - previous;
            const int size = std::abs(move);
            const int midi = KeyPitch(m_ex.key, s).Midi();
            const bool chordTone = IsChordTone(m_ex.key, s, c.root);
            // Levels 0..3 keep the note above the other hand and free of parallels with the bass.
            if (level <= 3 && (midi <= accompanimentTop || ParallelWithBass(c.m, c.hand, *c.event, midi))) {
                continue;
            }
            // Levels 0..2 make the phrase's last note land on a target degree.
            if (level <= 2 && c.phraseEnd && !isTarget(s)) {
                continue;
            }
            // The note before the last tonic must not stand in an octave or fifth over the bass, or
            // the close would move in parallel with it.
            if (level <= 2 && c.penultimate && c.finalPhrase && c.hand == Hand::Right) {
                const auto& bass = m_ex.measures[static_cast<std::size_t>(c.m)].hands[1];
                const MusicEvent* under = SoundingAt(bass, c.event->End() - 1);
                if (under && !under->IsRest()) {
                    const int interval = (midi - Lowest(*under)) % 12;
                    if (interval == 0 || interval == 7) {
                        continue;
                    }
                }
            }
            // Levels 0 and 1 keep within the leap limit, put chord tones on strong notes, move
            // non-chord tones only by step and start on a chord tone.
            if (level <= 1) {
                if (size > maxMove || (c.strong && !chordTone) || (!chordTone && size != 1)) {
                    continue;
                }
                // A harmonic-minor scale's augmented second is no step for a sight-reader.
                if (size == 1 && std::abs(midi - KeyPitch(m_ex.key, previous).Midi()) == 3) {
                    continue;
                }
                if (firstNote && !chordTone) {
                    continue;
                }
            }
            // Level 0 only, once the hand has a previous note.
            if (level == 0 && !firstNote) {
                if (std::abs(st.interval) >= 3 && !(size == 1 && Sign(move) == -Sign(st.interval))) {
                    continue; // a leap turns back by step
                }
                if (st.mustStep && size != 1) {
                    continue; // a non-chord tone moves on by step
                }
                // The next-to-last note must lie within two steps of some other target step, so
                // that the close can be reached.
                if (c.penultimate) {
                    bool reaches = false;
                    for (int t = low; t <= high; ++t) {
                        reaches = reaches || (isTarget(t) && std::abs(t - s) <= 2 && t != s);
                    }
                    if (!reaches) {
                        continue;
                    }
                }
            }
            // Repeats weigh 3, steps 12 and thirds 6, while wider leaps share leapPercent.
            // Example: leapPercent 40 gives a fourth (size 3) a weight of 10 and a fifth a weight
            // of 5.
            int w = size == 0   ? 3
                    : size == 1 ? 12
                    : size == 2 ? 6
                                : std::max(1, m_row.leapPercent / 4 / (size - 2));
            // At level 0, a grade with leapPercent 0 gets no leaps wider than a third.
            if (size >= 3 && m_row.leapPercent == 0 && level == 0) {
                continue;
            }
            if (size == 1 && Sign(move) == Sign(st.interval)) {
                w += 3; // runs carry on in their direction
            }
            if (c.strong && chordTone) {
                w *= 2;
            }
            // The first note drops the weights above: 6 for the tonic and 3 for any other step.
            if (firstNote) {
                w = Degree(m_ex.key, s) == 0 ? 6 : 3;
            }
            if (c.phraseEnd && Degree(m_ex.key, s) == 0) {
                w *= 2;
            }
            steps.push_back(s);
            weights.push_back(w);
        }
        if (!steps.empty()) {
            return steps[static_cast<std::size_t>(m_rng.Weighted(weights))];
        }
    }
    return std::clamp(previous, low, high);
}

// Thickens a note into a chord from below by drawing a count of extra notes up to chordSize - 1.
// It adds chord tones within an octave under the note that lie above both the other hand and the
// hand's low limit.
void MelodyWriter::AddChordNotes(Hand hand, int m, MusicEvent& e) {
    const auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
    const int root = measure.RootAt(e.start);
    const int top = e.pitches.front().step;
    // Only a diatonic chord tone on top is harmonised; a non-chord tone or an altered top stays
    // single.
    if (!IsChordTone(m_ex.key, top, root) || e.pitches.front().alter != KeyPitch(m_ex.key, top).alter) {
        return;
    }
    const int floor = std::max(AccompanimentTop(m, hand, e.start, e.End()) + 1,
                               hand == Hand::Right ? m_row.rhLow : m_row.lhLow);
    const int extra = m_rng.Between(1, m_row.chordSize - 1);
    std::vector<Pitch> below;
    for (int s = top - 1; s >= top - 7 && static_cast<int>(below.size()) < extra; --s) {
        const Pitch p = KeyPitch(m_ex.key, s);
        // Skip the tone a step below: a second is hard to read and to play in a chord.
        if (IsChordTone(m_ex.key, s, root) && p.Midi() >= floor && s < top - 1) {
            below.push_back(p);
        }
    }
    // If nothing fits, the note stays single.
    if (below.empty()) {
        return;
    }
    // Pitches end up lowest first, with the melody note on top.
    std::reverse(below.begin(), below.end());
    below.push_back(e.pitches.front());
    e.pitches = below;
}

// Gives pitches to one hand's notes in measures first..first + length - 1 where that hand carries
// the melody; other measures are skipped. final marks the last phrase.
void MelodyWriter::Write(Hand hand, int first, int length, bool final) {
    const int h = static_cast<int>(hand);
    HandState& st = m_state[h];
    // The phrase's notes for this hand, to find the closing note and the one before it.
    std::vector<std::pair<int, std::size_t>> notes;
    for (int m = first; m < first + length; ++m) {
        auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
        if (measure.melodyHand != hand) {
            continue;
        }
        for (std::size_t k = 0; k < measure.hands[h].size(); ++k) {
            if (!measure.hands[h][k].IsRest() && !measure.hands[h][k].measureRest) {
                notes.emplace_back(m, k);
            }
        }
    }
    // The position is set on the first melody note of each measure. Shifts fall on measures whose
    // index is a multiple of shiftMeasures, so 4 allows shifts at 4, 8 and 12.
    int measureOfPosition = -1;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        const int m = notes[n].first;
        auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
        MusicEvent& e = measure.hands[h][notes[n].second];
        if (m != measureOfPosition) {
            const bool shift = m_row.shiftMeasures > 0 && m > 0 && m % m_row.shiftMeasures == 0;
            // PlacePosition places an unplaced hand whatever shift says.
            PlacePosition(hand, shift || !st.placed);
            measureOfPosition = m;
        }
        Context c;
        c.hand = hand;
        c.m = m;
        c.event = &e;
        c.root = measure.RootAt(e.start);
        // A note is strong on the measure's start, at every two beats or where a harmony slot
        // begins.
        c.strong = e.start == 0 || e.start % (m_ex.beatUnits * 2) == 0 ||
                   std::any_of(measure.harmony.begin(), measure.harmony.end(),
                               [&](const HarmonySlot& s) { return s.start == e.start; });
        c.phraseEnd = n + 1 == notes.size();
        c.penultimate = n + 2 == notes.size();
        c.finalPhrase = final;
        // The last phrase closes on the tonic.
        if (final) {
            c.targets = {0};
        } else {
            const int endRoot = m_ex.measures[static_cast<std::size_t>(notes.back().first)].RootAt(
                m_ex.measures[static_cast<std::size_t>(notes.back().first)]
                    .hands[h][notes.back().second]
                    .start);
            // Other phrases end on a tone of their closing harmony: degrees 0, 2 or 4 over the
            // tonic chord, otherwise the root or the degree four above it. Example: ending root 4
            // allows degrees 4 and 1.
            c.targets =
                endRoot == 0 ? std::vector<int>{0, 2, 4} : std::vector<int>{endRoot, (endRoot + 4) % 7};
        }
        // A note tied over the bar line: the same pitch, when it belongs to the new chord.
        const bool canTie = notes[n].second == 0 && m > first && n > 0 && notes[n - 1].first == m - 1 &&
                            st.previous >= 0 && !c.phraseEnd;
        if (canTie) {
            auto& before = m_ex.measures[static_cast<std::size_t>(m - 1)].hands[h];
            MusicEvent& last = before.back();
            // The tie needs the previous note to be the last event of the previous measure:
            // single, not a triplet, a tone of the new chord and free of parallels. tiePercent
            // then decides.
            if (&last == &m_ex.measures[static_cast<std::size_t>(m - 1)].hands[h][notes[n - 1].second] &&
                !last.triplet && last.pitches.size() == 1 && IsChordTone(m_ex.key, st.previous, c.root) &&
                !ParallelWithBass(m, hand, e, last.pitches.front().Midi()) &&
                m_rng.Percent(m_row.tiePercent)) {
                e.pitches = {last.pitches.front()};
                last.tieStart = true;
                e.tieStop = true;
                // A tie counts as no movement, and previous keeps the tied step.
                st.interval = 0;
                continue;
            }
        }
        const int s = Choose(c);
        e.pitches = {KeyPitch(m_ex.key, s)};
        // The interval and whether a step must follow feed the level 0 rules for the next note.
        st.interval = st.previous >= 0 ? s - st.previous : 0;
        st.mustStep = !IsChordTone(m_ex.key, s, c.root);
        st.previous = s;
        // Chords go only on beat onsets outside triplets, and only when the grade allows more than
        // one note.
        if (m_row.chordSize > 1 && e.start % m_ex.beatUnits == 0 && !e.triplet &&
            m_rng.Percent(m_row.chordPercent)) {
            AddChordNotes(hand, m, e);
        }
    }
}

Decorator::Decorator(const GradeRow& gradeRow, Exercise& exercise, Random& rng)
    : m_row(gradeRow), m_ex(exercise), m_rng(rng) {}

// Turns a lower neighbour into a chromatic one. It looks for single notes a-b-a in the melody
// hand, with b off the beat, untied, one step under a and two semitones below it, and raises b by
// a semitone. The chance is five times accidentalPercent, capped at 100, so 10 gives 50.
void Decorator::Accidentals(int m) {
    auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
    auto& events = measure.hands[static_cast<int>(measure.melodyHand)];
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        auto& a = events[i - 1];
        auto& b = events[i];
        auto& c = events[i + 1];
        if (a.pitches.size() != 1 || b.pitches.size() != 1 || c.pitches.size() != 1 || b.tieStart ||
            b.tieStop || b.start % m_ex.beatUnits == 0 || !(a.pitches[0] == c.pitches[0])) {
            continue;
        }
        // A lower neighbour a whole tone below becomes the chromatic one, a semitone below.
        if (b.pitches[0].step == a.pitches[0].step - 1 && a.pitches[0].Midi() - b.pitches[0].Midi() == 2 &&
            m_rng.Percent(std::min(100, m_row.accidentalPercent * 5))) {
            b.pitches[0].alter += 1;
        }
    }
}

// Articulates the melody hand of one measure. When staccato is drawn, it marks every untied note
// of a beat or less and ends the work for the measure. Otherwise a slur may span the longest
// untied run, and single notes may then take accents or tenutos.
void Decorator::Articulations(int m, bool phraseEnd) {
    auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
    auto& events = measure.hands[static_cast<int>(measure.melodyHand)];
    const int beat = m_ex.beatUnits;
    if (m_row.AllowsArticulation("staccato") && m_rng.Percent(20)) {
        // At a phrase end the last event is left unmarked.
        for (std::size_t i = 0; i + (phraseEnd ? 1 : 0) < events.size(); ++i) {
            auto& e = events[i];
            if (!e.IsRest() && e.units <= beat && !e.tieStart && !e.tieStop) {
                e.articulation = "staccato";
            }
        }
        return;
    }
    if (m_row.AllowsArticulation("slur") && m_rng.Percent(40)) {
        // The longest run of three or more notes without rests or ties.
        std::size_t bestFrom = 0, bestLength = 0;
        for (std::size_t i = 0; i < events.size();) {
            std::size_t j = i;
            while (j < events.size() && !events[j].IsRest() && !events[j].tieStart && !events[j].tieStop) {
                ++j;
            }
            if (j - i > bestLength) {
                bestFrom = i;
                bestLength = j - i;
            }
            // The event that broke the run is skipped.
            i = j + 1;
        }
        // Example: runs of 2 and 4 notes put the slur over the four; a best run of two adds none.
        if (bestLength >= 3) {
            events[bestFrom].slurStart = true;
            events[bestFrom + bestLength - 1].slurStop = true;
        }
    }
    for (auto& e : events) {
        if (e.IsRest() || !e.articulation.empty()) {
            continue;
        }
        // Accents go only on chords at the measure's start, and tenutos only on notes of two beats
        // or more that do not start a tie.
        if (m_row.AllowsArticulation("accent") && e.start == 0 && e.pitches.size() > 1 && m_rng.Percent(30)) {
            e.articulation = "accent";
        } else if (m_row.AllowsArticulation("tenuto") && e.units >= 2 * beat && !e.tieStart &&
                   m_rng.Percent(15)) {
            e.articulation = "tenuto";
        }
    }
}

// Decorates each measure of the phrase, then may change the dynamic at the phrase's first melody
// event.
void Decorator::Phrase(int first, int length) {
    for (int m = first; m < first + length; ++m) {
        if (m_row.accidentalPercent > 0) {
            Accidentals(m);
        }
        Articulations(m, m == first + length - 1);
    }
    if (m_row.dynamics.empty()) {
        return;
    }
    // The piece starts at a moderate level; later phrases sometimes move one level up or down.
    const int count = static_cast<int>(m_row.dynamics.size());
    int next = m_dynamic;
    // A negative m_dynamic means no level has been set yet. With three or more levels the first
    // pick comes from Between(1, count - 2).
    if (m_dynamic < 0) {
        next = count >= 3 ? m_rng.Between(1, count - 2) : m_rng.Below(count);
    } else if (m_rng.Percent(50)) {
        // Otherwise, with a 50% chance, the level moves one step up or down, clamped to the ends
        // of the list.
        next = std::clamp(m_dynamic + (m_rng.Percent(50) ? 1 : -1), 0, count - 1);
    }
    // An unchanged level writes no marking.
    if (next == m_dynamic) {
        return;
    }
    auto& measure = m_ex.measures[static_cast<std::size_t>(first)];
    auto& events = measure.hands[static_cast<int>(measure.melodyHand)];
    // The level counts as set only once a mark is written, so an empty first measure leaves the
    // choice to the next phrase.
    if (!events.empty()) {
        events.front().dynamic = m_row.dynamics[static_cast<std::size_t>(next)];
        m_dynamic = next;
    }
}

} // namespace scorvia::generate
