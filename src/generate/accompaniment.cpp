/*
 * Builds the left hand's events one measure at a time from that measure's harmony. Measure hands
 * each harmony stretch to Slot, which takes rhythm cells from Cells and scale-step offsets from
 * Voicing. Slot then tries bass roots, nearest the previous bass first, until every pitch lies in
 * the grade's left-hand range. m_previousBass carries over between calls, so asking for measures
 * in order keeps the bass close. Fits and ChoosePattern narrow the grade's patterns to those the
 * meter and the plain note values can play.
 */
#include "generate/accompaniment.h"

#include <algorithm>
#include <cstdlib>

namespace scorvia::generate {

namespace {

/// The notes above the bass (in scale steps) that each cell of a pattern sounds, cycling.
std::vector<std::vector<int>> Voicing(LeftHandPattern pattern, bool compound, int chordSize) {
    // Offsets are scale steps, with 7 as the octave. Three-note grades give the waltz chord a
    // third, fifth and octave; smaller ones give a third and fifth.
    const std::vector<int> chord = chordSize >= 3 ? std::vector<int>{2, 4, 7} : std::vector<int>{2, 4};
    switch (pattern) {
    case LeftHandPattern::Single:
        return {{0}, {4}}; // root and fifth in turn
    case LeftHandPattern::Interval:
        return {{0, 4}};
    case LeftHandPattern::Block:
        return {chordSize >= 3 ? std::vector<int>{0, 2, 4} : std::vector<int>{0, 4}};
    case LeftHandPattern::Broken:
        // In compound time the beat splits in three, so these figures cycle through three cells,
        // one per beat third. For example, Alberti in 6/8 sounds root, third, fifth on each
        // eighth.
        return compound ? std::vector<std::vector<int>>{{0}, {4}, {7}}
                        : std::vector<std::vector<int>>{{0}, {4}, {7}, {4}};
    case LeftHandPattern::Alberti:
        return compound ? std::vector<std::vector<int>>{{0}, {2}, {4}}
                        : std::vector<std::vector<int>>{{0}, {4}, {2}, {4}};
    case LeftHandPattern::Waltz:
        return {{0}, chord};
    }
    return {{0}};
}

} // namespace

Accompanist::Accompanist(const GradeRow& gradeRow, const Exercise& exercise, const Meter& meter, Random& rng)
    : m_row(gradeRow), m_ex(exercise), m_meter(meter), m_rng(rng) {}

bool Accompanist::Fits(LeftHandPattern pattern) const {
    const int beat = m_meter.beatUnits;
    // True when the grade has an undotted value exactly units long, which the patterns below need
    // for their cells. For example, Alberti in 4/4 needs the eighth, half of a quarter beat.
    auto has = [&](int units) {
        return std::any_of(m_row.notes.begin(), m_row.notes.end(),
                           [&](const NoteValue& v) { return !v.dotted && v.Units() == units; });
    };
    switch (pattern) {
    case LeftHandPattern::Single:
        return true;
    case LeftHandPattern::Interval:
        return m_row.leftHandChord >= 2;
    case LeftHandPattern::Block:
        return m_row.leftHandChord >= 2;
    case LeftHandPattern::Broken:
        return m_meter.compound ? has(beat / 3) : has(beat);
    case LeftHandPattern::Alberti:
        return m_meter.compound ? has(beat / 3) : beat % 2 == 0 && has(beat / 2);
    case LeftHandPattern::Waltz:
        // A waltz needs at least a two-note chord and two or more beats. In compound time it also
        // needs both the two-thirds and one-third beat values that Cells writes.
        return m_row.leftHandChord >= 2 &&
               (m_meter.compound ? has(beat / 3) && has(2 * beat / 3) : has(beat)) && m_meter.beats >= 2;
    }
    return false;
}

LeftHandPattern Accompanist::ChoosePattern() {
    std::vector<LeftHandPattern> fitting;
    for (auto p : m_row.leftHand) {
        if (Fits(p)) {
            fitting.push_back(p);
        }
    }
    return fitting.empty() ? LeftHandPattern::Single : m_rng.Pick(fitting);
}

/// The rhythm cells of a pattern over [from, to): each event gets the index of its cell in the
/// voicing through its `start`, lengths from the pattern.
std::vector<MusicEvent> Accompanist::Cells(LeftHandPattern pattern, int from, int to, bool final) {
    const int beat = m_meter.beatUnits;
    auto cell = [](int start, int units, NoteValue v) {
        MusicEvent e;
        e.start = start;
        e.units = units;
        e.value = v;
        return e;
    };
    // Searches whole to sixteenth, plain then dotted, for a value whose length is units. A length
    // nothing matches gives a default NoteValue.
    auto value = [](int units) {
        for (int type : {1, 2, 4, 8, 16}) {
            for (bool dot : {false, true}) {
                if (NoteValue{type, dot}.Units() == units) {
                    return NoteValue{type, dot};
                }
            }
        }
        return NoteValue{};
    };
    std::vector<MusicEvent> out;
    switch (pattern) {
    case LeftHandPattern::Broken:
    case LeftHandPattern::Alberti: {
        const int step = m_meter.compound ? beat / 3 : pattern == LeftHandPattern::Alberti ? beat / 2 : beat;
        // A stretch that is off the step grid yields no cells, so Slot fails and Measure falls
        // back to Single. For example, a chord change halfway through a 3/4 measure is off the
        // quarter grid that Broken uses.
        if (from % step != 0 || (to - from) % step != 0) {
            return {};
        }
        for (int p = from; p < to; p += step) {
            out.push_back(cell(p, step, value(step)));
        }
        return out;
    }
    case LeftHandPattern::Waltz: {
        if (from % beat != 0 || (to - from) % beat != 0) {
            return {};
        }
        for (int p = from; p < to; p += beat) {
            if (m_meter.compound) {
                out.push_back(cell(p, 2 * beat / 3, value(2 * beat / 3)));
                out.push_back(cell(p + 2 * beat / 3, beat / 3, value(beat / 3)));
            } else {
                out.push_back(cell(p, beat, value(beat)));
            }
        }
        return out;
    }
    default: {
        // Early grades mostly hold the chord for its whole stretch.
        for (const auto& v : m_row.notes) {
            // The chance of one held note is 70 - 8 * grade: 62% at grade 1 and 30% at grade 5.
            // The final measure takes it whenever a value spans the stretch exactly and fits its
            // placement.
            if (from + v.Units() == to && PlacementFits(m_meter, from, v) &&
                (final || m_rng.Percent(70 - 8 * m_row.grade))) {
                out.push_back(cell(from, v.Units(), v));
                return out;
            }
        }
        RhythmRequest request;
        request.from = from;
        request.to = to;
        request.minBeat = true;
        request.grade = m_row.grade;
        for (const auto& v : m_row.notes) {
            // The final measure is offered only values that end exactly at to. If MakeRhythm
            // builds nothing from those, the request is retried with all the grade's values.
            if (!final || from + v.Units() == to) {
                request.values.push_back(v);
            }
        }
        out = MakeRhythm(m_rng, m_meter, request);
        if (out.empty() && final) {
            request.values = m_row.notes;
            out = MakeRhythm(m_rng, m_meter, request);
        }
        return out;
    }
    }
}

bool Accompanist::Slot(LeftHandPattern pattern, int from, int to, int root, bool final,
                       std::vector<MusicEvent>& out) {
    std::vector<MusicEvent> cells = Cells(pattern, from, to, final);
    if (cells.empty()) {
        return false;
    }
    const auto voicing = Voicing(pattern, m_meter.compound, m_row.leftHandChord);
    // With no previous bass the target is MIDI 48, kept at least 7 semitones below the top of the
    // range.
    const int near = m_previousBass >= 0 ? m_previousBass : std::clamp(48, m_row.lhLow, m_row.lhHigh - 7);
    // Try the root nearest the previous bass first, then the others, until every note fits the range.
    std::vector<int> bassSteps;
    // Gathers each scale step up to 62 whose degree is the root and whose pitch is in range. The
    // stable sort then orders them by distance from the target, and ties keep the lower step
    // first.
    for (int s = 0; s <= 62; ++s) {
        const int midi = KeyPitch(m_ex.key, s).Midi();
        if (Degree(m_ex.key, s) == root && midi >= m_row.lhLow && midi <= m_row.lhHigh) {
            bassSteps.push_back(s);
        }
    }
    std::stable_sort(bassSteps.begin(), bassSteps.end(), [&](int a, int b) {
        return std::abs(KeyPitch(m_ex.key, a).Midi() - near) < std::abs(KeyPitch(m_ex.key, b).Midi() - near);
    });
    for (int bass : bassSteps) {
        std::vector<MusicEvent> events = cells;
        bool fits = true;
        for (std::size_t i = 0; i < events.size() && fits; ++i) {
            // A waltz cell sounds the bass at each beat's start and the chord after it.
            std::size_t v = i % voicing.size();
            if (pattern == LeftHandPattern::Waltz && !m_meter.compound) {
                const int beatIndex = (events[i].start - from) / m_meter.beatUnits;
                // In simple time the bass (voicing 0) sounds on beat 0 and, when the beat count is
                // even, on every even beat; the other beats get the chord. So 4/4 gives bass,
                // chord, bass, chord and 3/4 gives bass, chord, chord.
                v = beatIndex == 0 || (m_meter.beats % 2 == 0 && beatIndex % 2 == 0) ? 0 : 1;
            }
            // While m_rootOnly is set, every cell sounds just the bass step, whatever the pattern.
            for (int offset : m_rootOnly ? std::vector<int>{0} : voicing[v]) {
                Pitch p = KeyPitch(m_ex.key, bass + offset);
                // A lone note above the range may sound an octave lower (a fifth below the root).
                if (voicing[v].size() == 1 && p.Midi() > m_row.lhHigh) {
                    p = KeyPitch(m_ex.key, bass + offset - 7);
                }
                fits = fits && p.Midi() >= m_row.lhLow && p.Midi() <= m_row.lhHigh;
                events[i].pitches.push_back(p);
            }
            // Close intervals down in the bass sound muddy: a third starts no lower than G2, a fifth
            // no lower than C2.
            const auto& notes = events[i].pitches;
            for (std::size_t k = 1; k < notes.size() && fits; ++k) {
                const int gap = notes[k].Midi() - notes[k - 1].Midi();
                // A gap of up to 4 semitones counts as a third. Each adjacent pair is checked, and
                // one pair that sits too low rejects this bass.
                fits = notes[k - 1].Midi() >= (gap <= 4 ? 43 : 36);
            }
        }
        if (fits) {
            // Only a bass that fits every cell is kept, and it becomes the target for the next
            // slot. If none fits, out stays untouched and false is returned.
            m_previousBass = KeyPitch(m_ex.key, bass).Midi();
            out.insert(out.end(), events.begin(), events.end());
            return true;
        }
    }
    return false;
}

std::vector<MusicEvent> Accompanist::Measure(int m, LeftHandPattern pattern, bool final) {
    const auto& measure = m_ex.measures[static_cast<std::size_t>(m)];
    if (final) {
        // The final measure ignores the pattern it is given and uses block chords, an interval or
        // a single note according to the grade's chord size.
        pattern = m_row.leftHandChord >= 3   ? LeftHandPattern::Block
                  : m_row.leftHandChord >= 2 ? LeftHandPattern::Interval
                                             : LeftHandPattern::Single;
    }
    std::vector<MusicEvent> out;
    for (std::size_t i = 0; i < measure.harmony.size(); ++i) {
        const int from = measure.harmony[i].start;
        // Each harmony slot runs to the next slot's start, or for the last slot to the end of the
        // measure.
        const int to = i + 1 < measure.harmony.size() ? measure.harmony[i + 1].start : m_meter.measureUnits;
        const int root = measure.harmony[i].root;
        if (!Slot(pattern, from, to, root, final, out) &&
            !Slot(LeftHandPattern::Single, from, to, root, final, out)) {
            // Nothing fits the stretch: the measure keeps its first chord's root.
            out.clear();
            // The flag is cleared straight after this call because Slot reads it on every later
            // call.
            m_rootOnly = true;
            Slot(LeftHandPattern::Single, 0, m_meter.measureUnits, measure.harmony.front().root, final, out);
            m_rootOnly = false;
            break;
        }
    }
    return out;
}

} // namespace scorvia::generate
