#include "perform/place_search.h"

#include <algorithm>

namespace scorvia {

namespace {

/// A moderate pace (a quarter in half a second) until the player has shown one.
constexpr double kDefaultMsPerTick = 500.0 / 48.0;
constexpr std::int32_t kMinRecentMs = 1000;
constexpr std::int32_t kTicksPerBeat = 48;

/// Between two notes played one after the other, the later may be for a chord at most this many
/// chords after the earlier one's: a chord omitted in between does not break the agreement.
constexpr int kChordsBetweenAgreeingNotes = 2;

/// Notes among those just played that fit nowhere and may lie between the agreeing ones.
constexpr int kNotesThatMayNotFit = 1;

bool Holds(const PlaceChord& c, std::int32_t key) {
    return std::find(c.keys.begin(), c.keys.end(), key) != c.keys.end();
}

bool SameKeys(const PlaceChord& a, const PlaceChord& b) {
    auto sorted = [](const PlaceChord& c) {
        std::array<std::int32_t, kChordSlots> k = c.keys;
        std::sort(k.begin(), k.end());
        return k;
    };
    return sorted(a) == sorted(b);
}

/// Walks back from the note just played (for chord k) through the notes played before it. Each
/// earlier note must fit the same chord (another of its keys) or one shortly before, never one
/// after the chord of the note played after it. Returns how many different keys agree.
int Agreement(const PlaceQuery& q, std::size_t firstRecent, int k, std::vector<int>& strayChord) {
    const std::size_t last = q.strays.size() - 1;
    std::fill(strayChord.begin(), strayChord.end(), -1);
    strayChord[last] = k;
    std::vector<std::int32_t> keys{q.strays[last].key};
    int chord = k;
    int misfits = 0;
    for (std::size_t i = last; i-- > firstRecent;) {
        const std::int32_t key = q.strays[i].key;
        int fit = -1;
        for (int c = chord; c >= std::max(0, chord - kChordsBetweenAgreeingNotes) && fit < 0; --c) {
            bool taken = false; // a key of a chord is played once
            for (std::size_t j = i + 1; j <= last; ++j) {
                taken |= strayChord[j] == c && q.strays[j].key == key;
            }
            if (!taken && Holds(q.chords[c], key)) {
                fit = c;
            }
        }
        if (fit < 0) {
            if (++misfits > kNotesThatMayNotFit) {
                break;
            }
            continue;
        }
        strayChord[i] = fit;
        chord = fit;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
    return static_cast<int>(keys.size());
}

} // namespace

double PaceMsPerTick(std::span<const CreditedOnset> credited) {
    if (credited.size() < 2) {
        return kDefaultMsPerTick;
    }
    const CreditedOnset& a = credited.front();
    const CreditedOnset& b = credited.back();
    if (b.tick <= a.tick || b.timeMs < a.timeMs) {
        return kDefaultMsPerTick;
    }
    const double pace = static_cast<double>(b.timeMs - a.timeMs) / (b.tick - a.tick);
    // Between a quarter in 48 ms and one in almost five seconds.
    return std::clamp(pace, 1.0, 100.0);
}

std::int32_t RecentSpanMs(const PlaceQuery& q) {
    if (q.chords.empty()) {
        return kMinRecentMs;
    }
    const double ticks = std::max(0, q.chords.back().tick - q.fromTick) + kTicksPerBeat;
    const double ms = std::min(ticks * q.msPerTick, 60000.0);
    return std::max(kMinRecentMs, static_cast<std::int32_t>(ms));
}

PlaceFound FindPlace(const PlaceQuery& q) {
    PlaceFound found;
    if (q.chords.empty() || q.strays.empty()) {
        return found;
    }
    found.strayChord.assign(q.strays.size(), -1);
    const StrayNote& played = q.strays.back();
    const std::int32_t span = RecentSpanMs(q);
    std::size_t firstRecent = 0;
    while (firstRecent + 1 < q.strays.size() && played.timeMs - q.strays[firstRecent].timeMs > span) {
        ++firstRecent;
    }

    const int n = static_cast<int>(q.chords.size());
    std::vector<int> evidence(q.strays.size(), -1);
    int target = -1;
    for (int k = 0; k < n && target < 0; ++k) {
        if (Holds(q.chords[k], played.key) && Agreement(q, firstRecent, k, evidence) >= 2) {
            target = k;
            found.strayChord = evidence;
        }
    }
    if (target < 0) {
        // One note is enough when only one chord ahead has its key and the player, at the recent
        // pace, has had about the time to get there.
        int only = -1;
        for (int k = 0; k < n; ++k) {
            if (Holds(q.chords[k], played.key)) {
                if (only >= 0) {
                    return found;
                }
                only = k;
            }
        }
        if (only < 0) {
            return found;
        }
        const double expected = (q.chords[only].tick - q.lastCredited.tick) * q.msPerTick;
        const double elapsed = played.timeMs - q.lastCredited.timeMs;
        if (expected <= 0 || elapsed < 0.5 * expected || elapsed > 1.5 * expected + 250.0) {
            return found;
        }
        target = only;
        std::fill(found.strayChord.begin(), found.strayChord.end(), -1);
        found.strayChord.back() = target;
    }
    // A run of chords with the same keys is entered at its first chord: a repeated chord is never
    // passed over for a later repetition.
    int first = target;
    while (first > 0 && SameKeys(q.chords[first - 1], q.chords[first])) {
        --first;
    }
    for (int& c : found.strayChord) {
        if (c > first) {
            c = first;
        }
    }
    found.chord = first;
    return found;
}

} // namespace scorvia
