#include "generate/rhythm.h"

#include <algorithm>

namespace scorvia::generate {

namespace {

/// Which positions of [from, to) can be completed to `to`, by dynamic programming from the end.
std::vector<char> Completable(const Meter& meter, int from, int to, const std::vector<NoteValue>& values) {
    std::vector<char> ok(static_cast<std::size_t>(to + 1), 0);
    ok[static_cast<std::size_t>(to)] = 1;
    for (int p = to - 1; p >= from; --p) {
        for (const auto& v : values) {
            const int end = p + v.Units();
            if (end <= to && ok[static_cast<std::size_t>(end)] && PlacementFits(meter, p, v)) {
                ok[static_cast<std::size_t>(p)] = 1;
                break;
            }
        }
    }
    return ok;
}

/// Weights that favour the beat, with shorter notes more often and long ones less often as the
/// grade rises, so rhythms read easily at the start and get busier on the way up.
int ValueWeight(const Meter& meter, const NoteValue& v, int grade) {
    const int u = v.Units();
    if (u == meter.beatUnits) {
        return 10;
    }
    if (u < meter.beatUnits) {
        return 1 + grade + (u * 2 == meter.beatUnits ? 2 : 0);
    }
    // Long notes come mostly where a phrase closes (chosen there on purpose), so few elsewhere.
    return (u == meter.measureUnits ? 3 : 4) - (grade >= 5 ? 1 : 0);
}

MusicEvent Note(int start, const NoteValue& v) {
    MusicEvent e;
    e.start = start;
    e.units = v.Units();
    e.value = v;
    return e;
}

/// The written value of a triplet note filling a third of a beat, if the beat allows triplets.
bool TripletValue(const Meter& meter, NoteValue& v) {
    if (meter.compound || (meter.beatUnits != 12 && meter.beatUnits != 24)) {
        return false;
    }
    v = NoteValue{meter.beatUnits == 12 ? 8 : 4, false};
    return true;
}

} // namespace

Meter MakeMeter(const TimeSignature& time) {
    Meter m;
    const int unit = 4 * kDivisions / time.beatType;
    m.measureUnits = time.beats * unit;
    m.compound = time.beatType >= 8 && time.beats % 3 == 0;
    m.beatUnits = m.compound ? 3 * unit : unit;
    m.beats = m.measureUnits / m.beatUnits;
    return m;
}

bool PlacementFits(const Meter& meter, int p, const NoteValue& v) {
    const int u = v.Units();
    const int beat = meter.beatUnits;
    if (p + u > meter.measureUnits) {
        return false;
    }
    if (u < beat) {
        // In compound time anything longer than a sixteenth starts on an eighth of the beat.
        if (meter.compound && u > beat / 6 && p % (beat / 3) != 0) {
            return false;
        }
        return p % beat + u <= beat;
    }
    if (p % beat != 0) {
        return false;
    }
    if (meter.compound) {
        return u % beat == 0;
    }
    if (u % (beat / 2) != 0) {
        return false;
    }
    return !(u >= 2 * beat && meter.beats % 2 == 0 && p % (2 * beat) != 0);
}

bool CanFillMeasure(const Meter& meter, const std::vector<NoteValue>& values) {
    return Completable(meter, 0, meter.measureUnits, values)[0] != 0;
}

std::vector<MusicEvent> MakeRhythm(Random& rng, const Meter& meter, const RhythmRequest& request) {
    std::vector<NoteValue> values = request.values;
    if (request.minBeat) {
        std::vector<NoteValue> longValues;
        for (const auto& v : values) {
            if (v.Units() >= meter.beatUnits) {
                longValues.push_back(v);
            }
        }
        if (Completable(meter, request.from, request.to,
                        longValues)[static_cast<std::size_t>(request.from)]) {
            values = longValues;
        }
    }
    std::vector<MusicEvent> out;
    int to = request.to;
    MusicEvent last;
    bool hasLast = false;
    if (request.longEnd) {
        // Choose the closing value first, then fill what comes before it.
        std::vector<NoteValue> ends;
        for (const auto& v : values) {
            const int start = to - v.Units();
            if (v.Units() >= meter.beatUnits && start >= request.from && PlacementFits(meter, start, v) &&
                Completable(meter, request.from, start, values)[static_cast<std::size_t>(request.from)]) {
                ends.push_back(v);
            }
        }
        if (!ends.empty()) {
            const NoteValue& v = rng.Pick(ends);
            last = Note(to - v.Units(), v);
            hasLast = true;
            to = last.start;
        }
    }
    const std::vector<char> ok = Completable(meter, request.from, to, values);
    if (!ok[static_cast<std::size_t>(request.from)]) {
        return {};
    }
    NoteValue tripletValue;
    const bool triplets = request.tripletPercent > 0 && TripletValue(meter, tripletValue) &&
                          std::find(values.begin(), values.end(), tripletValue) != values.end();
    int p = request.from;
    while (p < to) {
        if (triplets && p % meter.beatUnits == 0 && p + meter.beatUnits <= to &&
            ok[static_cast<std::size_t>(p + meter.beatUnits)] && rng.Percent(request.tripletPercent)) {
            for (int i = 0; i < 3; ++i) {
                MusicEvent e = Note(p + i * meter.beatUnits / 3, tripletValue);
                e.units = meter.beatUnits / 3;
                e.triplet = true;
                e.tupletEdge = i == 0 ? 1 : i == 2 ? 2 : 0;
                out.push_back(e);
            }
            p += meter.beatUnits;
            continue;
        }
        std::vector<int> weights;
        for (const auto& v : values) {
            const int end = p + v.Units();
            const bool fits = end <= to && ok[static_cast<std::size_t>(end)] && PlacementFits(meter, p, v);
            weights.push_back(fits ? ValueWeight(meter, v, request.grade) : 0);
        }
        const int pick = rng.Weighted(weights);
        if (pick < 0) {
            return {}; // cannot happen while ok[p] holds
        }
        out.push_back(Note(p, values[static_cast<std::size_t>(pick)]));
        p += values[static_cast<std::size_t>(pick)].Units();
    }
    if (hasLast) {
        out.push_back(last);
    }
    return out;
}

} // namespace scorvia::generate
