/*
 * Turns the raw timing of a run into the time accuracy window's figures. GetMedian sorts the
 * positive samples with Quicksort to find the pulse, the yardstick that RhythmAccuracy,
 * NoteValueAccuracy and TempoOf all measure against. RateRun then folds those percentages and the
 * main window's counts into the final score, so ComputeTimingFigures must find the pulse first.
 * Lookups out of range give 0, and FigureText formats any result for display.
 */
#include "stats/timing_analysis.h"

#include "model/nearest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace scorvia {

namespace {

/// floor(x x 100) / 100: the two-decimal truncation every shown figure goes through.
double Truncate2(double x) {
    return std::floor(x * 100.0) / 100.0;
}

/// A small deterministic generator for pivot choices: any source will do, only the order matters.
std::uint32_t NextPivotRandom() {
    // Each thread keeps its own state. A xorshift state of zero would stay zero for good, so it
    // must start nonzero.
    static thread_local std::uint32_t state = 0x9E3779B9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

std::int32_t GetTimeInterval(const RunTiming& run, std::int32_t nIndex) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= run.TimeIntervals.size()) {
        return 0;
    }
    return run.TimeIntervals[static_cast<std::size_t>(nIndex)];
}

std::int32_t GetTimeIntervalSize(const RunTiming& run) {
    // The size is capped at INT32_MAX before the cast so the result cannot wrap negative; an empty
    // span gives -1.
    return static_cast<std::int32_t>(std::min<std::size_t>(run.TimeIntervals.size(), INT32_MAX)) - 1;
}

std::int32_t GetTimeMeas(const RunTiming& run, const ScoreTables& score, std::int32_t nIndex) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= run.TimePositions.size()) {
        return 0;
    }
    const std::int32_t position = run.TimePositions[static_cast<std::size_t>(nIndex)];
    // Each step from sample to position to note to measure is checked, and any index out of range
    // ends with 0.
    if (position < 0 || static_cast<std::size_t>(position) >= score.PositionNote.size()) {
        return 0;
    }
    const std::int32_t note = score.PositionNote[static_cast<std::size_t>(position)];
    if (note < 0 || static_cast<std::size_t>(note) >= score.Notes.size()) {
        return 0;
    }
    return score.Notes[static_cast<std::size_t>(note)].MeasureNumber;
}

void Quicksort(std::vector<std::int32_t>& list, std::int32_t min, std::int32_t max) {
    // The bounds are clamped to the list, so a max past the end sorts only up to the last element.
    min = std::max(min, 0);
    max = std::min(max, static_cast<std::int32_t>(std::min<std::size_t>(list.size(), INT32_MAX)) - 1);
    while (min < max) {
        const auto span = static_cast<std::uint32_t>(max - min + 1);
        const std::int32_t c =
            list[static_cast<std::size_t>(min + static_cast<std::int32_t>(NextPivotRandom() % span))];
        // list[min..lt) < c, list[lt..i) == c, list(gt..max] > c
        std::int32_t lt = min, i = min, gt = max;
        while (i <= gt) {
            const std::int32_t v = list[static_cast<std::size_t>(i)];
            if (v < c) {
                std::swap(list[static_cast<std::size_t>(lt++)], list[static_cast<std::size_t>(i++)]);
            } else if (v > c) {
                std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(gt--)]);
            } else {
                ++i;
            }
        }
        // Recursing into the smaller side and looping on the larger bounds the stack depth. The
        // equal block lt..gt is already in its final place and is skipped.
        if (lt - min < max - gt) {
            Quicksort(list, min, lt - 1);
            min = gt + 1;
        } else {
            Quicksort(list, gt + 1, max);
            max = lt - 1;
        }
    }
}

std::int32_t GetMedian(const RunTiming& run) {
    std::vector<std::int32_t> work;
    for (std::int32_t sample : run.TimeIntervals) {
        if (sample > 0) {
            work.push_back(sample);
        }
    }
    if (work.empty()) {
        return 1;
    }
    Quicksort(work, 0, static_cast<std::int32_t>(work.size()) - 1);
    // u is the last index, so an odd u means an even count. Example: 10, 20, 30, 40 gives u 3 and
    // (20 + 30) / 2 = 25.
    const std::size_t u = work.size() - 1;
    std::int64_t median = work[u / 2];
    if (u % 2 == 1) {
        median = (median + work[u / 2 + 1]) / 2;
    }
    return median == 0 ? 1 : static_cast<std::int32_t>(median);
}

bool HasPositiveSample(const RunTiming& run) {
    return std::any_of(run.TimeIntervals.begin(), run.TimeIntervals.end(),
                       [](std::int32_t s) { return s > 0; });
}

std::int32_t SampleDeviation(std::int32_t sample, std::int32_t pulse) {
    // Example: sample 120 against pulse 100 gives 20 / 8 + 0.5 = 3, so three steps.
    return floorInt((static_cast<double>(sample) - pulse) / 8.0 + 0.5);
}

double RhythmAccuracy(const RunTiming& run, std::int32_t pulse) {
    std::int64_t sum = 0;
    std::int64_t count = 0; // samples from index 1 to the last positive one
    std::int64_t pending = 0;
    for (std::size_t k = 1; k < run.TimeIntervals.size(); ++k) {
        const std::int32_t f = run.TimeIntervals[k];
        // Every sample adds to pending, but only a later positive sample moves it into count.
        // Trailing zeros after the last positive sample are left out, and earlier zeros count as
        // 0.
        ++pending;
        if (f > 0) {
            const std::int64_t g = SampleDeviation(f, pulse);
            // Example: 3 steps off scores 100 - 30 = 70; 10 or more steps score 0.
            sum += std::max<std::int64_t>(0, 100 - std::llabs(10 * g));
            count += pending;
            pending = 0;
        }
    }
    if (count == 0) {
        return 0;
    }
    return Truncate2(static_cast<double>(sum) / static_cast<double>(count));
}

NoteValueFigures NoteValueAccuracy(const ScoreTables& score, std::int16_t unitsPerDivision,
                                   std::int32_t pulse) {
    NoteValueFigures out;
    const std::int32_t u = std::max<std::int32_t>(1, unitsPerDivision);
    const double m = std::max(1, pulse);
    // Only the first NoteCount notes are scored, and never past the table's end.
    const std::size_t n =
        std::min(score.Notes.size(), static_cast<std::size_t>(std::max(0, score.NoteCount)));
    double sum = 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const NoteRecord& r = score.Notes[i];
        const double h = r.HeldRatioPass1;
        if (h <= 0 || r.IsGrace || static_cast<double>(r.Duration) / u <= 0) {
            continue;
        }
        // Either side gives a ratio of at most 1: with pulse 100, held 50 and held 200 both score
        // 0.5.
        double v = h <= m ? h / m : m / h;
        if (r.SignKind == 1) {
            // Held at most half its value: a real staccato. Held much too long is no staccato, however
            // small the ratio's other side gets.
            if (h <= 0.5 * m) {
                out.staccatoHits++;
                v = 1;
            } else {
                out.staccatoMisses++;
            }
        }
        sum += v;
        count++;
    }
    // With no scored note the divisor is 1 and the accuracy stays 0.
    out.accuracy = sum / static_cast<double>(std::max<std::int64_t>(1, count)) * 100.0;
    const std::int32_t staccatoNotes = out.staccatoHits + out.staccatoMisses;
    if (staccatoNotes > 0) {
        out.staccatoHitRate =
            std::floor(static_cast<double>(out.staccatoHits) / staccatoNotes * 10000.0) / 100.0;
    }
    return out;
}

TempoFigures TempoOf(const RunTiming& run, std::int32_t beatTicks, std::int32_t goalTempo) {
    TempoFigures out;
    out.goalTempo = goalTempo;
    if (!HasPositiveSample(run)) {
        return out; // nothing was timed: no tempo, and no credit for it
    }
    // Example: a beat of 4 ticks at a pulse of 125 ms lasts 500 ms, so 60000 / 500 = 120 beats per
    // minute.
    const std::int64_t beatMs = static_cast<std::int64_t>(beatTicks) * GetMedian(run);
    if (beatMs <= 0) {
        return out;
    }
    const auto played = static_cast<std::int32_t>(60000 / beatMs);
    out.tempoPlayed = played;
    const std::int64_t difference = static_cast<std::int64_t>(goalTempo) - played;
    out.tempoDifference = static_cast<std::int32_t>(difference);
    if (goalTempo > 0) {
        // Example: goal 100 and played 120 give difference -20 and (100 - 20) / 100 = 80. A
        // difference beyond the goal goes negative and is held at 0.
        const double accuracy =
            std::floor(static_cast<double>(goalTempo - std::llabs(difference)) / goalTempo * 10000.0) / 100.0;
        out.tempoAccuracy = std::max(0.0, accuracy);
    }
    return out;
}

FinalScore RateRun(double rhythmAccuracy, double noteAccuracy, double tempoAccuracy,
                   const RunCounts& counts) {
    FinalScore out;
    out.rhythmPart = rhythmAccuracy * 0.33;
    out.rhythm = Truncate2(rhythmAccuracy * 0.5 + noteAccuracy * 0.5);
    const std::int64_t judged = static_cast<std::int64_t>(counts.correct) + counts.wrong;
    if (judged <= 0) {
        return out; // nothing was judged: no note accuracy and no total
    }
    out.judged = true;
    // Example: 12 played, 8 correct and 2 wrong give 2 extras, so right is 6, q is 0.6 and notes
    // is 60. In learning mode the 2 wrong are taken off, the extras fall to 0 and q is 0.8.
    std::int64_t extras = counts.notesPlayed - judged;
    if (counts.learningMode) {
        extras -= counts.wrong;
    }
    // Missed notes are wrong already: they must not make up for extra notes.
    extras = std::max<std::int64_t>(0, extras);
    const std::int64_t right = std::max<std::int64_t>(0, counts.correct - extras);
    const double q = static_cast<double>(right) / static_cast<double>(judged);
    out.notes = std::floor(q * 10000.0) / 100.0;
    const double p = std::floor(static_cast<double>(counts.correct) / static_cast<double>(judged) * 100.0);
    // Example: tempo 100 (t 100), rhythm 90, note values 80 and 8 of 10 correct with q 0.6 give
    // 15.84 + 29.7 + 15.84 = 61.38, so the total is about 61.38.
    const double t = std::min(100.0, tempoAccuracy + 10.0);
    out.total = std::floor(t * (0.33 * p * q + out.rhythmPart + 0.33 * noteAccuracy * q)) / 100.0;
    return out;
}

TimingFigures ComputeTimingFigures(const RunTiming& run, const ScoreTables& score, std::int32_t beatTicks,
                                   std::int32_t goalTempo, const RunCounts& counts) {
    TimingFigures out;
    out.pulse = GetMedian(run);
    out.tempo = TempoOf(run, beatTicks, goalTempo);
    out.rhythmAccuracy = RhythmAccuracy(run, out.pulse);
    out.noteValues = NoteValueAccuracy(score, score.UnitsPerDivision, out.pulse);
    out.score = RateRun(out.rhythmAccuracy, out.noteValues.accuracy, out.tempo.tempoAccuracy, counts);
    return out;
}

std::string FigureText(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    char buffer[64];
    // %.2f always writes a decimal point, so the zero stripping stops there and never eats an
    // integer's digits: 100.00 becomes 100 and 87.50 becomes 87.5.
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    // A small negative value prints as -0.00 and would otherwise be left as -0.
    return text == "-0" ? "0" : text;
}

} // namespace scorvia
