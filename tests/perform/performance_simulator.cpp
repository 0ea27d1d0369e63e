#include "performance_simulator.h"

#include "app/run_control.h"
#include "app/run_view.h"
#include "fake_host.h"
#include "perform/chord_advance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace scorvia::testing {

namespace {

constexpr std::int32_t kStartMs = 800;
constexpr std::int32_t kTicksPerBeat = 48;

/// The raw output of the Mersenne twister is the same everywhere; the library's distributions
/// are not, so the draws are made here.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : m_gen(seed) {}
    double Uniform(double a, double b) { return a + (b - a) * (static_cast<double>(m_gen()) / 4294967296.0); }
    int Int(int a, int b) { return a + static_cast<int>(m_gen() % static_cast<std::uint32_t>(b - a + 1)); }
    bool Chance(double p) { return Uniform(0, 1) < p; }

private:
    std::mt19937 m_gen;
};

struct Chord {
    std::int32_t tick = 0;
    std::vector<std::size_t> notes; ///< indexes into the score notes
};

/// Note-offs before note-ons at the same time, so a key released and struck again stays in order.
void SortEvents(std::vector<TimedNote>& events) {
    std::stable_sort(events.begin(), events.end(), [](const TimedNote& a, const TimedNote& b) {
        if (a.timeMs != b.timeMs) {
            return a.timeMs < b.timeMs;
        }
        return (a.velocity == 0) > (b.velocity == 0);
    });
}

bool ChordHasKey(const std::vector<ScoreNote>& notes, const Chord& c, int midi) {
    return std::any_of(c.notes.begin(), c.notes.end(), [&](std::size_t i) { return notes[i].midi == midi; });
}

} // namespace

std::vector<ScoreNote> ExpectedScoreNotes(Form1& f) {
    // The chords a run sets up, in the order it sets them up (repeats, range and hand choice
    // applied), walked with the run's own advance on a run that is stopped again afterwards.
    std::vector<ScoreNote> out;
    FakeHost host;
    const Mode mode = f.options.Mode;
    f.options.Mode = Mode::Learn; // no look-ahead needed
    imgStart_Click(f, host);
    std::int32_t clock = 0;    // ticks played so far: repeats make the score's ticks go back
    std::int32_t lastTick = 0; // the score tick of the chord before
    std::int32_t lastLength = 0;
    const std::int32_t bound = 2 * f.score.NoteCount + 4;
    for (std::int32_t step = 0; step < bound && f.run.RunActive && !f.run.RunFinished; ++step) {
        std::vector<ScoreNote> chord;
        for (const auto& slot : f.run.ExpectedNotes) {
            if (slot[0] >= 0 && slot[1] >= 0) {
                const NoteRecord& r = f.score.Notes[slot[1]];
                chord.push_back({slot[1], r.StartTime, r.Duration, slot[0] + 21, false});
            }
        }
        for (const auto& u : f.run.Unisons) {
            if (u[0] >= 0 && u[1] >= 0) {
                const NoteRecord& r = f.score.Notes[u[1]];
                chord.push_back({u[1], r.StartTime, r.Duration, u[0] + 21, true});
            }
        }
        if (!chord.empty()) {
            const std::int32_t tick = chord.front().tick;
            const std::int32_t gap = tick - lastTick;
            clock += out.empty() ? 0 : (gap > 0 ? gap : std::max(12, lastLength));
            lastTick = tick;
            lastLength = 0;
            for (ScoreNote& n : chord) {
                n.tick = clock;
                lastLength = std::max(lastLength, n.durationTicks);
                out.push_back(n);
            }
        }
        AdvanceUntilChordShown(f, host);
        if (f.run.EndReached) {
            break; // the last chord again, waiting to be released
        }
    }
    imgStop_Click(f, host);
    f.options.Mode = mode;
    return out;
}

std::vector<TimedNote> ExactRendition(const std::vector<ScoreNote>& notes, double msPerTick) {
    std::vector<TimedNote> events;
    for (const ScoreNote& n : notes) {
        const auto on = static_cast<std::int32_t>(kStartMs + n.tick * msPerTick);
        const auto off =
            static_cast<std::int32_t>(kStartMs + (n.tick + std::max(1, n.durationTicks)) * msPerTick) - 1;
        events.push_back({on, n.midi, 80});
        events.push_back({std::max(on, off), n.midi, 0});
    }
    SortEvents(events);
    return events;
}

SimulatedPerformance SimulatePerformance(const std::vector<ScoreNote>& notes,
                                         const SimulatorOptions& options) {
    Draw draw(options.seed);
    SimulatedPerformance out;

    std::vector<Chord> chords;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].unison) {
            continue; // a key held by two voices is struck once
        }
        if (chords.empty() || chords.back().tick != notes[i].tick) {
            chords.push_back({notes[i].tick, {}});
        }
        chords.back().notes.push_back(i);
    }
    const int count = static_cast<int>(chords.size());

    // The slips, on chords well inside the piece and apart from each other.
    std::set<int> busy;            // chords a slip has taken, with a margin
    std::set<std::size_t> dropped; // score notes not played
    std::map<std::size_t, int> neighbour;
    std::int32_t skipFrom = -1, skipTo = -1;
    InjectedSlips& slips = out.slips;
    auto takeChord = [&](int c) {
        for (int d = c - 3; d <= c + 3; ++d) {
            busy.insert(d);
        }
        out.touchedTicks.push_back(chords[c].tick);
    };
    if (options.slips && count >= 24) {
        // One skipped beat, near the middle.
        const int cb = draw.Int(count * 2 / 5, count * 3 / 5);
        skipFrom = chords[cb].tick;
        skipTo = skipFrom + kTicksPerBeat;
        for (int c = cb; c < count && chords[c].tick < skipTo; ++c) {
            takeChord(c);
            for (std::size_t i : chords[c].notes) {
                dropped.insert(i);
                slips.skippedBeat.push_back(notes[i].note);
            }
        }
        // A stretch of two 4/4 measures played ahead of the beat, earlier in the piece.
        const int cr = draw.Int(count / 6, count / 3);
        slips.rushFromTick = chords[cr].tick;
        slips.rushToTick = slips.rushFromTick + 8 * kTicksPerBeat;

        const int each = std::max(2, static_cast<int>(notes.size() / 100));
        auto pickChord = [&]() {
            for (int attempt = 0; attempt < 50; ++attempt) {
                const int c = draw.Int(count / 10, count * 9 / 10);
                if (!busy.count(c) && c + 2 < count && c >= 1) {
                    return c;
                }
            }
            return -1;
        };
        for (int k = 0; k < each; ++k) {
            const int c = pickChord();
            if (c < 0) {
                break;
            }
            const std::size_t i = chords[c].notes[draw.Int(0, static_cast<int>(chords[c].notes.size()) - 1)];
            takeChord(c);
            dropped.insert(i);
            slips.omitted.push_back(notes[i].note);
        }
        for (int k = 0; k < each; ++k) {
            const int c = pickChord();
            if (c < 0) {
                break;
            }
            const std::size_t i = chords[c].notes[draw.Int(0, static_cast<int>(chords[c].notes.size()) - 1)];
            // A neighbouring key that belongs to none of the chords around, so it can only be wrong.
            const int step = draw.Chance(0.5) ? 1 : -1;
            for (int key : {notes[i].midi + step, notes[i].midi - step}) {
                bool nearby = key < 21 || key > 108;
                for (int d = std::max(0, c - 1); d <= std::min(count - 1, c + 2) && !nearby; ++d) {
                    nearby = ChordHasKey(notes, chords[d], key);
                }
                if (!nearby) {
                    takeChord(c);
                    neighbour[i] = key;
                    slips.wrongKey.push_back(notes[i].note);
                    break;
                }
            }
        }
    }

    // Timing: the pace drifts, a stretch is rushed, the skipped beat takes no time.
    const double basePace = draw.Uniform(420.0, 640.0) / kTicksPerBeat;
    double drift = 1.0;
    std::vector<double> onset(count, 0.0);
    double t = kStartMs;
    for (int c = 0; c < count; ++c) {
        if (c > 0) {
            std::int32_t ticks = chords[c].tick - chords[c - 1].tick;
            if (skipFrom >= 0 && chords[c - 1].tick < skipFrom && chords[c].tick >= skipTo) {
                ticks -= kTicksPerBeat; // straight from before the beat to after it
            } else if (skipFrom >= 0 && chords[c].tick >= skipFrom && chords[c].tick < skipTo) {
                ticks = 0;
            } else if (skipFrom >= 0 && chords[c - 1].tick >= skipFrom && chords[c - 1].tick < skipTo) {
                ticks = std::max(0, chords[c].tick - skipTo);
            }
            drift = std::clamp(drift * std::exp(draw.Uniform(-0.03, 0.03)), 0.85, 1.15);
            const bool rushed = chords[c].tick > slips.rushFromTick && chords[c].tick <= slips.rushToTick;
            t += std::max(0, ticks) * basePace * drift * (rushed ? 0.8 : 1.0);
        }
        onset[c] = t;
    }
    struct Strike {
        std::int32_t on, off;
        int midi, velocity;
    };
    std::vector<Strike> strikes;
    for (int c = 0; c < count; ++c) {
        const double before = c > 0 ? onset[c] - onset[c - 1] : 1000.0;
        const double after = c + 1 < count ? onset[c + 1] - onset[c] : 1000.0;
        // Timing jitter of up to 30 ms, less where the notes come fast: chords keep their order.
        const double room = std::min(before, after);
        const double jitter = std::min(30.0, 0.25 * room);
        const double start = onset[c] + draw.Uniform(-jitter, jitter);
        // Chords rolled over up to 40 ms, or struck almost together.
        std::vector<std::size_t> order = chords[c].notes;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return notes[a].midi < notes[b].midi; });
        if (draw.Chance(0.3)) {
            std::reverse(order.begin(), order.end());
        }
        const double spread = draw.Chance(0.4) ? draw.Uniform(0, std::min(40.0, 0.3 * after))
                                               : draw.Uniform(0, std::min(6.0, 0.1 * after));
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t i = order[k];
            if (dropped.count(i) && !neighbour.count(i)) {
                continue;
            }
            const double on = start + (order.size() > 1 ? spread * k / (order.size() - 1) : 0.0);
            const double written = std::max(1, notes[i].durationTicks) * basePace * drift;
            const double held = std::max(30.0, written * draw.Uniform(0.5, 1.15)); // shorter or longer
            const int midi = neighbour.count(i) ? neighbour[i] : notes[i].midi;
            strikes.push_back({static_cast<std::int32_t>(on), static_cast<std::int32_t>(on + held), midi,
                               draw.Int(50, 100)});
            if (!neighbour.count(i)) {
                out.playedRight.push_back(notes[i].note);
            }
        }
    }
    // A key is let go before it is struck again.
    std::sort(strikes.begin(), strikes.end(), [](const Strike& a, const Strike& b) {
        return a.midi != b.midi ? a.midi < b.midi : a.on < b.on;
    });
    for (std::size_t k = 0; k < strikes.size(); ++k) {
        Strike& s = strikes[k];
        if (k + 1 < strikes.size() && strikes[k + 1].midi == s.midi) {
            s.off = std::min(s.off, strikes[k + 1].on - 1);
        }
        s.off = std::max(s.off, s.on + 1);
        out.events.push_back({s.on, s.midi, s.velocity});
        out.events.push_back({s.off, s.midi, 0});
    }
    SortEvents(out.events);
    return out;
}

std::string EventText(const std::vector<TimedNote>& events) {
    std::ostringstream out;
    for (const TimedNote& e : events) {
        if (e.velocity > 0) {
            out << e.timeMs << " on " << e.note << ' ' << e.velocity << '\n';
        } else {
            out << e.timeMs << " off " << e.note << '\n';
        }
    }
    return out.str();
}

} // namespace scorvia::testing
