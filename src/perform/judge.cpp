#include "perform/judge.h"

#include "model/nearest.h"
#include "perform/chord_advance.h"
#include "perform/place_search.h"
#include "state/engraving.h"

#include <algorithm>
#include <array>

namespace scorvia {

namespace {

constexpr std::int32_t kLowestNote = 21;
constexpr std::int32_t kHighestNote = 108;

/// A second strike of a key the chord holds in two voices comes with the first, give or take a
/// rolled chord.
constexpr std::int32_t kUnisonMs = 150;

/// The play mode looks this many measures past the current chord's for the player's place.
constexpr int kMeasuresAhead = 2;

/// Notes kept while the player is lost, and credited onsets kept for the pace.
constexpr std::size_t kStraysKept = 16;
constexpr std::size_t kOnsetsKept = 8;

/// One judged event: the run it moves on, the score whose notes it marks, what it reads, and the
/// verdict it fills for the window.
struct Judging {
    RunState& run;
    Score& score;
    const RunOptions& options;
    const Engraving& engraving;
    RunVerdict verdict;
};

/// The mark of the pass being played.
std::int16_t& PassMark(Judging& f, std::int32_t note) {
    NoteRecord& r = f.score.Notes[note];
    return f.run.SecondPass ? r.MarkPass2 : r.MarkPass1;
}

bool ValidNote(const Judging& f, std::int32_t note) {
    return note >= 0 && note < static_cast<std::int32_t>(f.score.Notes.size());
}

/// The time of a matched note-on and the gap of its chord, for the timing samples.
using ChordSlots = std::array<std::array<std::int32_t, 2>, kChordSlots>;

struct Match {
    bool matched = false;
    std::int32_t t = 0;
    std::int32_t g = 0;
};

void RecordMatch(Judging& f, Match& m, std::int32_t k, std::int32_t note, std::int32_t nTime) {
    f.run.KeyTimes[k][1] = nTime;
    m.t = nTime;
    m.g = f.run.KeyTimes[k][0];
    f.run.KeyNote[k] = note;
}

/// Takes the played key off the first slot of a chord that expects it: marks its note right (in
/// learning mode also over an earlier "in error" mark) and records its time. Returns how many slots
/// were still expected before the key was taken.
int MatchChord(Judging& f, ChordSlots& chord, std::int32_t nNote, std::int32_t nTime, bool learnRule,
               Match& m) {
    int expected = 0;
    for (auto& slot : chord) {
        if (slot[0] < 0) {
            continue;
        }
        expected++;
        if (slot[0] + kLowestNote == nNote && !m.matched && ValidNote(f, slot[1])) {
            std::int16_t& mark = PassMark(f, slot[1]);
            if (mark == 0 || (learnRule && mark == 3)) {
                mark = 1;
            }
            m.matched = true;
            RecordMatch(f, m, nNote - kLowestNote, slot[1], nTime);
            slot[0] = -1;
        }
    }
    return expected;
}

/// Timing samples and the move to the next chord when a chord is complete.
void CompleteChord(Judging& f, const Match& m) {
    if (!f.run.EndReached) { // the final chord presented again keeps the unisons of the real one
        f.run.PrevUnisons = f.run.Unisons;
    }
    if (f.run.PrevChordGap != 0) {
        const std::int32_t sample =
            floorInt(static_cast<double>(m.t - f.run.PrevChordTime) / f.run.PrevChordGap);
        if (f.run.ChordsDone >= 0 &&
            f.run.ChordsDone < static_cast<std::int32_t>(f.run.TimeIntervals.size())) {
            f.run.TimeIntervals[f.run.ChordsDone] = sample;
        }
    }
    f.run.PrevChordTime = m.t;
    f.run.PrevChordGap = m.g;
    if (f.run.CurrentPosition <= f.run.LastPosition && f.run.ChordsDone >= 0 &&
        f.run.ChordsDone < static_cast<std::int32_t>(f.run.TimePositions.size())) {
        f.run.TimePositions[f.run.ChordsDone] = f.run.CurrentPosition;
    }
    f.run.ChordsDone++;
    f.run.ChordInError = false;
    if (!f.run.EndReached) {
        f.run.LastChordKeys = f.run.SavedKeys;
        AdvanceUntilChord(f.run, f.score, f.options, f.engraving, f.verdict);
        if (f.run.EndReached) {
            // The final chord waits for its keys to be released; a key let go before the chord
            // was complete is released already.
            bool held = false;
            for (std::int32_t& key : f.run.LastChordKeys) {
                if (key >= 0 && key < kKeyRows && !f.run.KeyDown[key]) {
                    key = -1;
                }
                held |= key >= 0;
            }
            if (!held) {
                f.run.LastChordReleased = true;
                AdvanceUntilChord(f.run, f.score, f.options, f.engraving, f.verdict);
            }
        }
    }
}

/// Held time over written duration of the released key's note.
void StoreHeldRatio(Judging& f, std::int32_t k, std::int32_t nTime) {
    auto& times = f.run.KeyTimes[k];
    times[2] = nTime;
    const std::int32_t note = f.run.KeyNote[k];
    if (times[3] == 0 || !ValidNote(f, note)) {
        return; // no written duration to compare with: the ratio stays as it is
    }
    f.run.HeldRatio = floorInt(static_cast<double>(times[2] - times[1]) / times[3]);
    NoteRecord& r = f.score.Notes[note];
    (f.run.SecondPass ? r.HeldRatioPass2 : r.HeldRatioPass1) = f.run.HeldRatio;
}

/// The release of the final chord: marks its keys and ends the run when no key is left.
void ReleaseFinalChord(Judging& f, std::int32_t nNote, bool learnRule) {
    const std::int32_t k = nNote - kLowestNote;
    int counted = 0;
    for (std::int32_t& slot : f.run.LastChordKeys) {
        if (slot < 0) {
            continue;
        }
        counted++;
        if (slot + kLowestNote == nNote) {
            const std::int32_t note = f.run.KeyNote[k];
            if (ValidNote(f, note)) {
                std::int16_t& mark = PassMark(f, note);
                if (mark == 0 || (learnRule && mark == 3)) {
                    mark = 1;
                }
            }
            slot = -1;
        }
    }
    if (counted == 1) {
        f.run.LastChordReleased = true;
        AdvanceUntilChord(f.run, f.score, f.options, f.engraving, f.verdict);
    }
}

/// A second strike of a key held by two voices of the current chord, or of the chord just
/// completed: it stands for the second voice's note, which gets the mark the first one earned by
/// being played. Returns false when the note is no such strike.
bool TakeUnison(Judging& f, std::int32_t nNote, std::int32_t nTime) {
    const std::int32_t k = nNote - kLowestNote;
    const std::int32_t sinceFirst = nTime - f.run.KeyTimes[k][1];
    if (sinceFirst < 0 || sinceFirst > kUnisonMs) {
        return false;
    }
    for (SlotPairs* unisons : {&f.run.Unisons, &f.run.PrevUnisons}) {
        for (auto& u : *unisons) {
            if (u[0] == k && ValidNote(f, u[1])) {
                std::int16_t& mark = PassMark(f, u[1]);
                if (mark == 0) {
                    mark = 1;
                }
                u = {-1, -1};
                return true;
            }
        }
    }
    return false;
}

/// The onset of a note the player was credited with, for the pace.
void RememberCredit(Judging& f, std::int32_t note, std::int32_t nTime) {
    if (!ValidNote(f, note)) {
        return;
    }
    const std::int32_t tick = f.score.Notes[note].StartTime;
    auto& credited = f.run.Credited;
    if (!credited.empty() && credited.back().tick == tick) {
        return;
    }
    if (!credited.empty() && tick < credited.back().tick) {
        credited.clear(); // a repeat went back: the pace starts again
    }
    credited.push_back({tick, nTime});
    if (credited.size() > kOnsetsKept) {
        credited.erase(credited.begin());
    }
}

bool HoldsKey(const std::array<std::int32_t, kChordSlots>& keys, std::int32_t k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

/// Moves the run to chord `found.chord` of the chords ahead: what lies before it is missed, except
/// the notes the player has just played for it, and judging goes on from that chord.
void MoveToPlace(Judging& f, const std::vector<PlaceChord>& ahead, const PlaceFound& found) {
    RunTables& run = f.run;
    auto missed = [&](std::int32_t note) {
        if (ValidNote(f, note)) {
            std::int16_t& mark = PassMark(f, note);
            if (mark == 0) {
                mark = 2;
            }
        }
    };
    for (const auto& slot : run.ExpectedNotes) {
        if (slot[0] >= 0 && ValidNote(f, slot[1])) {
            PassMark(f, slot[1]) = 2;
        }
    }
    for (const auto& slot : run.NextChord) {
        if (slot[0] >= 0) {
            missed(slot[1]);
        }
    }
    std::vector<bool> used(run.Strays.size(), false);
    for (int c = 0; c < found.chord; ++c) {
        const PlaceChord& chord = ahead[c];
        for (int s = 0; s < kChordSlots; ++s) {
            if (chord.keys[s] < 0) {
                continue;
            }
            bool played = false;
            for (std::size_t i = 0; i < run.Strays.size() && !played; ++i) {
                if (!used[i] && found.strayChord[i] == c && run.Strays[i].key == chord.keys[s]) {
                    used[i] = played = true;
                    if (ValidNote(f, chord.notes[s])) {
                        std::int16_t& mark = PassMark(f, chord.notes[s]);
                        if (mark == 0) {
                            mark = 1;
                        }
                        RememberCredit(f, chord.notes[s], run.Strays[i].timeMs);
                    }
                }
            }
            if (!played) {
                missed(chord.notes[s]);
            }
        }
    }
    // The look-ahead chord and the chords passed over were set up as far as the run is concerned.
    f.run.ChordTimeIndex += found.chord + 1;
    run.PrevUnisons = run.Unisons;
    run.CurrentPosition = ahead[found.chord].position;
    AdvanceUntilChord(f.run, f.score, f.options, f.engraving, f.verdict);

    const std::vector<StrayNote> strays = run.Strays;
    run.Strays.clear();
    const PlaceChord& target = ahead[found.chord];
    const bool setUp = std::any_of(run.ExpectedNotes.begin(), run.ExpectedNotes.end(), [&](const auto& slot) {
        return slot[1] >= 0 &&
               std::find(target.notes.begin(), target.notes.end(), slot[1]) != target.notes.end();
    });
    if (f.run.RunFinished || !setUp) {
        return; // the run could not set the chord up: nothing to credit
    }
    Match last;
    int left = -1;
    for (std::size_t i = 0; i < strays.size(); ++i) {
        if (used[i] || found.strayChord[i] != found.chord) {
            continue;
        }
        Match m;
        const int before =
            MatchChord(f, run.ExpectedNotes, strays[i].key + kLowestNote, strays[i].timeMs, false, m);
        if (m.matched) {
            left = before - 1;
            last = m;
            RememberCredit(f, run.KeyNote[strays[i].key], strays[i].timeMs);
        }
    }
    if (last.matched && left == 0) {
        CompleteChord(f, last);
    }
}

/// After a note that fitted neither chord: remembers it and, when the notes just played show the
/// player further on, moves the run there.
void FindPlaceAfterStray(Judging& f, std::int32_t nNote, std::int32_t nTime) {
    RunTables& run = f.run;
    const std::int32_t k = nNote - kLowestNote;
    // A key of the chord just played or of this one, struck again, is a repetition (a trill, an
    // ornament played out), not a sign of where the player is.
    if (HoldsKey(run.SavedKeys, k) || HoldsKey(run.LastChordKeys, k)) {
        return;
    }
    run.Strays.push_back({k, nTime});
    if (run.Strays.size() > kStraysKept) {
        run.Strays.erase(run.Strays.begin());
    }
    const std::vector<PlaceChord> ahead = ChordsAhead(f.run, f.score, f.options, f.engraving, kMeasuresAhead);
    if (ahead.empty()) {
        return;
    }
    PlaceQuery q;
    q.chords = ahead;
    q.strays = run.Strays;
    for (const auto& slot : run.ExpectedNotes) {
        if (ValidNote(f, slot[1])) {
            q.fromTick = f.score.Notes[slot[1]].StartTime;
            break;
        }
    }
    if (!run.Credited.empty()) {
        q.lastCredited = run.Credited.back();
    }
    q.msPerTick = PaceMsPerTick(run.Credited);
    const PlaceFound found = FindPlace(q);
    if (found.chord >= 0) {
        MoveToPlace(f, ahead, found);
    }
}

void CountNoteOn(Judging& f, bool alsoNotes) {
    f.run.NotesPlayed++;
    f.verdict.figures.notesPlayed = f.run.NotesPlayed;
    ShowRunningScore(f.run, f.score, f.options, alsoNotes, f.verdict.figures);
}

void LearnNoteOn(Judging& f, std::int32_t nNote, std::int32_t nTime) {
    RunTables& run = f.run;
    CountNoteOn(f, false);
    Match m;
    const int i = MatchChord(f, run.ExpectedNotes, nNote, nTime, true, m);
    if (!m.matched && TakeUnison(f, nNote, nTime)) {
        UpdateCounts(f.run, f.score, f.options, f.verdict.figures);
        ShowRunningScore(f.run, f.score, f.options, false, f.verdict.figures);
        return;
    }
    if (!m.matched) {
        if (f.run.ChordClean && !f.run.ChordInError) {
            if (f.run.BuzzArmed) {
                f.run.BuzzTicks = 5;
                f.run.BuzzArmed = false;
            }
            f.run.ChordClean = false;
            f.run.ChordInError = true;
        } else if (f.run.ChordClean) {
            f.run.ChordClean = false;
        }
        if (f.run.ChordInError) {
            for (auto& slot : run.ExpectedNotes) {
                if (slot[0] >= 0 && ValidNote(f, slot[1])) {
                    PassMark(f, slot[1]) = 3;
                }
            }
            for (int v = 0; v < kChordSlots; ++v) {
                run.ExpectedNotes[v][0] = run.SavedKeys[v];
            }
        }
    }
    if (m.matched && i == 1 && f.run.ChordClean) {
        CompleteChord(f, m);
        f.run.BuzzArmed = true;
    }
}

void LearnRelease(Judging& f, std::int32_t nNote, std::int32_t nTime) {
    RunTables& run = f.run;
    const std::int32_t k = nNote - kLowestNote;
    if (f.run.ChordClean) {
        int i = 0;
        for (const auto& slot : run.ExpectedNotes) {
            i += slot[0] >= 0;
        }
        const bool anyHeld = std::any_of(run.KeyDown.begin(), run.KeyDown.end(), [](bool d) { return d; });
        if (!anyHeld && i > 1) {
            for (int v = 0; v < kChordSlots; ++v) {
                run.ExpectedNotes[v][0] = run.SavedKeys[v];
            }
        }
        StoreHeldRatio(f, k, nTime);
        if (f.run.EndReached) {
            ReleaseFinalChord(f, nNote, true);
        }
        return;
    }
    // A wrong note was played since the last release: what is still due is wrong, the chord due again.
    f.run.ChordClean = true;
    for (int v = 0; v < kChordSlots; ++v) {
        auto& slot = run.ExpectedNotes[v];
        const std::int32_t note = slot[1];
        if (ValidNote(f, note)) {
            NoteRecord& r = f.score.Notes[note];
            if (slot[0] >= 0) {
                if (f.run.SecondPass && (r.MarkPass2 == 0 || r.MarkPass2 == 3)) {
                    r.MarkPass2 = 2;
                } else if (r.MarkPass1 == 0 || r.MarkPass1 == 3) {
                    r.MarkPass1 = 2;
                }
            }
            if (r.MarkPass2 == 3) {
                r.MarkPass2 = 2;
            } else if (r.MarkPass1 == 3) {
                r.MarkPass1 = 2;
            }
        }
        slot[0] = run.SavedKeys[v];
    }
}

void PlayNoteOn(Judging& f, std::int32_t nNote, std::int32_t nTime) {
    RunTables& run = f.run;
    CountNoteOn(f, true);
    Match m;
    const int i = MatchChord(f, run.ExpectedNotes, nNote, nTime, false, m);
    if (!m.matched && TakeUnison(f, nNote, nTime)) {
        UpdateCounts(f.run, f.score, f.options, f.verdict.figures);
        ShowRunningScore(f.run, f.score, f.options, true, f.verdict.figures);
        return;
    }
    f.run.ChordInError = false;
    int j = 0;
    bool ahead = false;
    const std::int32_t nextChordFrom = run.CurrentPosition;
    if (!m.matched && f.run.ChordClean) {
        f.run.ChordClean = false;
        f.run.ChordInError = true;
        j = MatchChord(f, run.NextChord, nNote, nTime, false, m);
        if (m.matched) {
            // The player is a chord ahead: the run's position moves to the chord that was played.
            run.CurrentPosition = run.LookAheadPosition;
            ahead = true;
        }
    }
    if (!f.run.ChordClean) {
        // What is left of the current chord counts as missed; the slots stay expected.
        f.run.ChordClean = true;
        for (auto& slot : run.ExpectedNotes) {
            if (slot[0] < 0 || !ValidNote(f, slot[1])) {
                continue;
            }
            PassMark(f, slot[1]) = 2;
            const std::int32_t kv = slot[0];
            if (kv < kKeyRows) {
                Match missed;
                RecordMatch(f, missed, kv, slot[1], nTime);
                m.t = missed.t;
                m.g = missed.g;
            }
        }
    }
    if (m.matched) {
        run.Strays.clear();
        RememberCredit(f, run.KeyNote[nNote - kLowestNote], nTime);
    }
    if (ahead && j > 1) {
        // The current chord is over and the next one has begun: it becomes the current chord, with
        // the note just played taken, so that the rest of it is judged as the player plays it.
        run.CurrentPosition = nextChordFrom;
        CompleteChord(f, m);
        Match again;
        MatchChord(f, run.ExpectedNotes, nNote, nTime, false, again);
    } else if (m.matched && (i == 1 || j == 1)) {
        CompleteChord(f, m);
    } else if (!m.matched) {
        FindPlaceAfterStray(f, nNote, nTime);
    }
}

void PlayRelease(Judging& f, std::int32_t nNote, std::int32_t nTime) {
    StoreHeldRatio(f, nNote - kLowestNote, nTime);
    if (f.run.EndReached) {
        ReleaseFinalChord(f, nNote, false);
    }
}

} // namespace

RunVerdict ProcessNotes(RunState& run, Score& score, const RunOptions& options, const Engraving& engraving,
                        std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime) {
    RunVerdict verdict;
    // A finished run waits only for the run timer to close it: what is played meanwhile (the final
    // chord still shows) belongs to no run.
    if (!run.RunActive || run.RunFinished) {
        return verdict;
    }
    // Notes outside the 88 keys have no key and can never be expected: a run ignores them.
    if (nNote < kLowestNote || nNote > kHighestNote) {
        return verdict;
    }
    const std::int32_t k = nNote - kLowestNote;
    verdict.Step(ViewStep::Kind::PlayedKey, k, nOnOff > 0 && options.ShowPlayed ? 1 : 0);
    run.KeyDown[k] = nOnOff > 0;
    RunVerdict judged;
    if (options.Mode == Mode::Learn) {
        judged = ProcessLearn(run, score, options, engraving, nNote, nOnOff, nTime);
    } else if (options.Mode == Mode::Play || options.Mode == Mode::Guide) {
        judged = ProcessPlay(run, score, options, engraving, nNote, nOnOff, nTime);
    }
    verdict.figures = judged.figures;
    verdict.steps.insert(verdict.steps.end(), judged.steps.begin(), judged.steps.end());
    return verdict;
}

RunVerdict ProcessLearn(RunState& run, Score& score, const RunOptions& options, const Engraving& engraving,
                        std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime) {
    Judging f{run, score, options, engraving, {}};
    if (!run.RunActive || nNote < kLowestNote || nNote > kHighestNote) {
        return f.verdict;
    }
    if (nOnOff > 0) {
        LearnNoteOn(f, nNote, nTime);
    } else {
        LearnRelease(f, nNote, nTime);
    }
    return f.verdict;
}

RunVerdict ProcessPlay(RunState& run, Score& score, const RunOptions& options, const Engraving& engraving,
                       std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime) {
    Judging f{run, score, options, engraving, {}};
    if (!run.RunActive || nNote < kLowestNote || nNote > kHighestNote) {
        return f.verdict;
    }
    if (nOnOff > 0) {
        PlayNoteOn(f, nNote, nTime);
    } else {
        PlayRelease(f, nNote, nTime);
    }
    return f.verdict;
}

} // namespace scorvia
