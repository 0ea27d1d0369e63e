/*
 * Composes one exercise from a grade row. Run picks the key, time, measure count and tempo, then
 * splits the measures into phrases. It then plans chords per phrase, decides which hands play each
 * measure, and writes rhythms with placeholder pitches plus the left-hand accompaniment. Finally
 * the melody writer sets the pitches and the decorator finishes each phrase. A single Random,
 * seeded at construction, makes every choice, and the steps share m_ex, m_phrases, m_roots and
 * m_playing.
 */
#include "generate/compose.h"

#include "generate/accompaniment.h"
#include "generate/melody.h"
#include "generate/random.h"
#include "generate/rhythm.h"

#include <algorithm>

namespace scorvia::generate {

namespace {

/// Which chord may follow which (roots as scale degrees), a plain classroom progression.
bool Follows(int from, int to) {
    // Degree 0 may go to any root. A root above 5 leads nowhere, and for example degree 1 may only
    // move on to 4.
    switch (from) {
    case 0:
        return true;
    case 1:
        return to == 4;
    case 2:
        return to == 5 || to == 3;
    case 3:
        return to == 0 || to == 1 || to == 4 || to == 3;
    case 4:
        return to == 0 || to == 5 || to == 4;
    case 5:
        return to == 1 || to == 3 || to == 4;
    default:
        return false;
    }
}

struct Phrase {
    int first = 0;
    int length = 0;
    bool final = false;
};

std::vector<Phrase> SplitPhrases(int measures) {
    std::vector<Phrase> phrases;
    // Phrases are four measures long when the count is a multiple of four, otherwise two. So 8
    // gives 4+4, 6 gives 2+2+2, and 5 gives 2+2+1, whose lone measure then joins the phrase before
    // it to make 2+3.
    const int unit = measures >= 4 && measures % 4 == 0 ? 4 : 2;
    for (int m = 0; m < measures; m += unit) {
        phrases.push_back({m, std::min(unit, measures - m), false});
    }
    // A lone last measure joins the phrase before it.
    if (phrases.size() > 1 && phrases.back().length == 1) {
        phrases.pop_back();
        phrases.back().length += 1;
    }
    // Only the last phrase closes V-I and gets the piece-end treatment later.
    phrases.back().final = true;
    return phrases;
}

class Composer {
public:
    Composer(const GradeRow& gradeRow, const GenerateOptions& options)
        : m_row(gradeRow), m_options(options),
          m_rng(options.seed * 0x9E3779B97F4A7C15ULL + static_cast<unsigned>(gradeRow.grade)) {}

    bool Run(Exercise& ex, std::string& error);

private:
    void PlanHarmony();
    std::vector<int> PhraseChords(const Phrase& phrase);
    void PlanHands();
    void MakeRhythms();
    void Decorate();

    const GradeRow& m_row;
    const GenerateOptions& m_options;
    Random m_rng;
    Exercise m_ex;
    Meter m_meter;
    std::vector<Phrase> m_phrases;
    std::vector<int> m_roots;          ///< chord roots the key allows
    std::vector<HandChoice> m_playing; ///< which hands play each measure
};

bool Composer::Run(Exercise& ex, std::string& error) {
    m_ex.grade = m_row.grade;
    m_ex.seed = m_options.seed;
    m_ex.key = m_options.key ? *m_options.key : m_rng.Pick(m_row.keys);
    std::vector<TimeSignature> times;
    for (const auto& t : m_row.times) {
        // Only time signatures the grade's note values can fill are offered for a random pick. An
        // explicit time is checked on its own, so it fails with a message instead of being
        // dropped.
        if (CanFillMeasure(MakeMeter(t), m_row.notes)) {
            times.push_back(t);
        }
    }
    if (m_options.time) {
        m_ex.time = *m_options.time;
        if (!CanFillMeasure(MakeMeter(m_ex.time), m_row.notes)) {
            error = "the note values of grade " + std::to_string(m_row.grade) + " cannot fill a measure of " +
                    std::to_string(m_ex.time.beats) + "/" + std::to_string(m_ex.time.beatType);
            return false;
        }
    } else if (times.empty()) {
        error = "no time signature of grade " + std::to_string(m_row.grade) + " can be filled";
        return false;
    } else {
        m_ex.time = m_rng.Pick(times);
    }
    m_meter = MakeMeter(m_ex.time);
    m_ex.measureUnits = m_meter.measureUnits;
    m_ex.beatUnits = m_meter.beatUnits;

    int measures = m_options.measures;
    if (measures <= 0) {
        std::vector<int> counts;
        for (int n = m_row.measuresMin; n <= m_row.measuresMax; ++n) {
            if (n % 4 == 0) {
                counts.push_back(n);
            }
        }
        measures = counts.empty() ? m_rng.Between(m_row.measuresMin, m_row.measuresMax) : m_rng.Pick(counts);
        // Longer pieces are counted in measures of 4/4: short measures come in greater number so the
        // page holds as much music, up to twice as many.
        if (measures >= 12) {
            // The count is rescaled so the measures hold as many quarters as the same count of 4/4
            // measures would. It is rounded to a multiple of 4 and kept between three quarters and
            // twice the count. For example, 16 measures in 3/4 give (42 + 4) / 8 * 4 = 20.
            const int scaled = (measures * 4 * kDivisions * 2 / m_meter.measureUnits + 4) / 8 * 4;
            measures = std::clamp(scaled, measures * 3 / 4 / 4 * 4, measures * 2);
        }
    }
    // A metronome mark in round numbers, on the beat the player counts.
    const int quarter = m_rng.Between(m_row.tempoMin, m_row.tempoMax);
    // The quarter tempo becomes beats per minute, rounded and then made even. For example, 100
    // quarters per minute in 6/8 is about 67 dotted quarters, written as 66.
    m_ex.perMinute = std::max(20, (quarter * kDivisions + m_meter.beatUnits / 2) / m_meter.beatUnits / 2 * 2);
    m_ex.measures.resize(static_cast<std::size_t>(measures));
    m_phrases = SplitPhrases(measures);

    for (int r : m_row.harmony) {
        // Minor keys keep to i, iv, V and VI: the others are diminished or augmented there.
        if (!m_ex.key.minor || r == 0 || r == 3 || r == 4 || r == 5) {
            m_roots.push_back(r);
        }
    }
    // The order matters: MakeRhythms reads the harmony for the accompaniment and the hand plan for
    // which hand plays, and the melody writer then pitches the rhythms it leaves.
    PlanHarmony();
    PlanHands();
    MakeRhythms();
    MelodyWriter melody(m_row, m_ex, m_rng);
    for (const auto& phrase : m_phrases) {
        for (int hand = 0; hand < 2; ++hand) {
            melody.Write(static_cast<Hand>(hand), phrase.first, phrase.length, phrase.final);
        }
    }
    Decorate();
    ex = std::move(m_ex);
    return true;
}

std::vector<int> Composer::PhraseChords(const Phrase& phrase) {
    const int n = phrase.length;
    std::vector<int> chords(static_cast<std::size_t>(n), 0);
    if (n == 1) {
        return chords;
    }
    // Ends: a final phrase closes V-I, others on a half cadence (V) or on I after V.
    const bool halfCadence = !phrase.final && m_rng.Percent(60);
    chords[static_cast<std::size_t>(n - 1)] = halfCadence ? 4 : 0;
    if (!halfCadence) {
        chords[static_cast<std::size_t>(n - 2)] = 4;
    }
    // Positions from fixedFrom on form the cadence, the first chord stays the tonic, and positions
    // 1 up to fixedFrom are searched. For a four-measure phrase closing on I, the chords start as
    // 0, ?, 4, 0.
    const int fixedFrom = halfCadence ? n - 1 : n - 2;
    // Fill the middle with every sequence the progression allows, then pick one.
    std::vector<std::vector<int>> options;
    std::vector<int> current(chords);
    auto fill = [&](auto&& self, int i) -> void {
        if (i == fixedFrom) {
            if (Follows(current[static_cast<std::size_t>(i - 1)], current[static_cast<std::size_t>(i)])) {
                options.push_back(current);
            }
            return;
        }
        for (int r : m_roots) {
            if (Follows(current[static_cast<std::size_t>(i - 1)], r)) {
                current[static_cast<std::size_t>(i)] = r;
                self(self, i + 1);
            }
        }
    };
    // For two measures closing on I, fixedFrom is 0, so no search runs and the phrase stays V-I.
    // With a half cadence it becomes I-V.
    if (fixedFrom >= 1) {
        fill(fill, 1);
    }
    // If no sequence fits, the middle keeps the tonic it was filled with.
    if (!options.empty()) {
        // Moving harmony sounds better than a chord held over: favour changes.
        std::vector<int> weights;
        for (const auto& o : options) {
            int w = 1;
            for (std::size_t i = 1; i < o.size(); ++i) {
                // Each weight is 1 plus 2 per change, so 0, 1, 4, 0 weighs 7 and 0, 0, 4, 0 weighs
                // 5.
                w += o[i] != o[i - 1] ? 2 : 0;
            }
            weights.push_back(w);
        }
        chords = options[static_cast<std::size_t>(m_rng.Weighted(weights))];
    }
    return chords;
}

void Composer::PlanHarmony() {
    for (const auto& phrase : m_phrases) {
        const std::vector<int> chords = PhraseChords(phrase);
        for (int i = 0; i < phrase.length; ++i) {
            auto& measure = m_ex.measures[static_cast<std::size_t>(phrase.first + i)];
            const int root = chords[static_cast<std::size_t>(i)];
            measure.harmony.push_back({0, root});
            // Later grades change chord in the middle of some measures, on the way to the next chord.
            const bool last = i == phrase.length - 1;
            // A passing chord at the half measure needs grade 5 or higher, an even beat count and
            // a following measure in the phrase. It also needs a root, different from both
            // neighbours, that the progression allows on each side.
            if (m_row.grade >= 5 && !last && m_meter.beats % 2 == 0 && m_rng.Percent(30)) {
                const int next = chords[static_cast<std::size_t>(i + 1)];
                std::vector<int> between;
                for (int r : m_roots) {
                    if (r != root && r != next && Follows(root, r) && Follows(r, next)) {
                        between.push_back(r);
                    }
                }
                if (!between.empty()) {
                    measure.harmony.push_back({m_meter.measureUnits / 2, m_rng.Pick(between)});
                }
            }
        }
    }
}

void Composer::PlanHands() {
    const int n = static_cast<int>(m_ex.measures.size());
    if (m_options.hands != HandChoice::Both) {
        // A forced hand plays every measure, and MakeRhythms gives the other hand whole-measure
        // rests.
        m_playing.assign(static_cast<std::size_t>(n), m_options.hands);
        return;
    }
    if (!m_row.handsInTurn) {
        m_playing.assign(static_cast<std::size_t>(n), HandChoice::Both);
        return;
    }
    static const std::vector<std::string> kTurns = {"RL", "RRLL", "RLLR", "RLRR"};
    // The chosen turn string repeats across the measures, so "RLLR" over six measures gives R, L,
    // L, R, R, L.
    const std::string& turns = m_rng.Pick(kTurns);
    for (int m = 0; m < n; ++m) {
        m_playing.push_back(turns[static_cast<std::size_t>(m) % turns.size()] == 'R' ? HandChoice::Right
                                                                                     : HandChoice::Left);
    }
}

void Composer::MakeRhythms() {
    Accompanist accompanist(m_row, m_ex, m_meter, m_rng);
    // When the grade has a value filling a whole measure, the last measure of the piece is held as
    // that one note.
    const bool finalWhole = std::any_of(m_row.notes.begin(), m_row.notes.end(), [&](const NoteValue& v) {
        return v.Units() == m_meter.measureUnits;
    });
    for (const auto& phrase : m_phrases) {
        const LeftHandPattern pattern = accompanist.ChoosePattern();
        for (int i = 0; i < phrase.length; ++i) {
            const int m = phrase.first + i;
            auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
            const bool phraseEnd = i == phrase.length - 1;
            const bool pieceEnd = phraseEnd && phrase.final;
            RhythmRequest request;
            request.to = m_meter.measureUnits;
            request.values = m_row.notes;
            request.tripletPercent = phraseEnd ? 0 : m_row.tripletPercent;
            request.longEnd = phraseEnd;
            request.grade = m_row.grade;
            std::vector<MusicEvent> melody;
            // Motifs come back: the third measure of a phrase echoes the first, later phrases the first.
            int echo = -1;
            // The source measure always comes earlier, so its rhythm is already written. It is
            // either this phrase's first measure or measure i of the first phrase, which ends
            // before this phrase starts.
            if (!phraseEnd && i == 2 && m_rng.Percent(50)) {
                echo = phrase.first;
            } else if (!phraseEnd && phrase.first > 0 && i < m_phrases[0].length - 1 && m_rng.Percent(50)) {
                echo = i;
            }
            if (echo >= 0) {
                const auto& src = m_ex.measures[static_cast<std::size_t>(echo)];
                // The rhythm is copied from whichever hand carried the melody there, Right when
                // both hands played. Its pitches, ties and dynamics are cleared so only the rhythm
                // repeats.
                const Hand h =
                    m_playing[static_cast<std::size_t>(echo)] == HandChoice::Left ? Hand::Left : Hand::Right;
                melody = src.hands[static_cast<int>(h)];
                for (auto& e : melody) {
                    e.pitches.clear();
                    e.tieStart = e.tieStop = false;
                    e.dynamic.clear();
                }
            }
            if (melody.empty()) {
                if (pieceEnd && finalWhole) {
                    request.values.clear();
                    for (const auto& v : m_row.notes) {
                        if (v.Units() == m_meter.measureUnits) {
                            request.values.push_back(v);
                        }
                    }
                }
                melody = MakeRhythm(m_rng, m_meter, request);
            }
            // Placeholder pitches mark notes; rests stay empty. The melody writer sets the pitches.
            for (std::size_t k = 0; k < melody.size(); ++k) {
                auto& e = melody[k];
                // A note may become a rest only when all of these hold: it is not a triplet, not
                // the last event, and not the first event of a phrase's opening measure. It must
                // also be a value the grade allows as a rest and lie outside the piece's last
                // measure.
                const bool restable = !e.triplet && k + 1 < melody.size() && !(k == 0 && i == 0) &&
                                      m_row.AllowsRest(e.value) && !pieceEnd;
                e.pitches.assign(1, Pitch{});
                if (restable && m_rng.Percent(m_row.restPercent)) {
                    e.pitches.clear();
                }
            }
            const HandChoice playing = m_playing[static_cast<std::size_t>(m)];
            MusicEvent rest;
            rest.units = m_meter.measureUnits;
            rest.measureRest = true;
            rest.value = NoteValue{1, false};
            measure.melodyHand = playing == HandChoice::Left ? Hand::Left : Hand::Right;
            if (playing == HandChoice::Both) {
                // With both hands playing, index 0 (right) takes the melody and index 1 takes the
                // accompaniment. With one hand, the silent hand holds a single whole-measure rest.
                measure.hands[0] = melody;
                measure.hands[1] =
                    accompanist.Measure(m, pieceEnd ? LeftHandPattern::Single : pattern, pieceEnd);
            } else {
                const int play = playing == HandChoice::Left ? 1 : 0;
                measure.hands[play] = melody;
                measure.hands[1 - play] = {rest};
            }
        }
    }
}

void Composer::Decorate() {
    // The decorator runs phrase by phrase, once the melody writer has set every pitch.
    Decorator decorator(m_row, m_ex, m_rng);
    for (const auto& phrase : m_phrases) {
        decorator.Phrase(phrase.first, phrase.length);
    }
}

} // namespace

bool ComposeExercise(const GradeRow& gradeRow, const GenerateOptions& options, Exercise& out,
                     std::string& error) {
    // A fresh Composer is made for each call, so no state carries between exercises.
    Composer composer(gradeRow, options);
    return composer.Run(out, error);
}

} // namespace scorvia::generate
