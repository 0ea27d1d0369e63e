/*
 * Steps a practice run through the score chord by chord and keeps the figures of its marking.
 * AdvanceChord gathers the notes that share a start time into the chord slots and records view
 * changes in a RunVerdict. It honours the practice range, repeats, and the hand and ornament
 * options. In play and guide modes it calls itself in look-ahead mode to fill NextChord for the
 * following chord. ChordsAhead reuses that look-ahead walk to list the coming chords within a
 * number of measure changes, then puts back the run fields it moved. CountMarks, ExtraNotes and
 * RunningScore turn the two pass marks of each note into correct, wrong and percentage figures.
 */
#include "perform/chord_advance.h"
#include "state/colours.h"

#include "model/nearest.h"

#include <algorithm>

namespace scorvia {

using namespace colours;

namespace {

// Maps a position to its note through PositionNote. It returns null for a position outside
// 0..NoteCount-1 or an index outside the note table, so callers can probe one step past either
// end.
const NoteRecord* NoteAt(const Score& score, std::int32_t position) {
    if (position < 0 || position >= score.NoteCount) {
        return nullptr;
    }
    std::int32_t n = score.PositionNote[position];
    if (n < 0 || n >= static_cast<std::int32_t>(score.Notes.size())) {
        return nullptr;
    }
    return &score.Notes[n];
}

/// The first position whose note lies in the given measure, or -1.
std::int32_t FirstPositionInMeasure(const Score& score, std::int32_t measure) {
    // A linear scan in position order, so the earliest position in the measure wins. Repeat jumps
    // use it as their target.
    for (std::int32_t p = 0; p < score.NoteCount; ++p) {
        if (const NoteRecord* r = NoteAt(score, p); r && r->MeasureNumber == measure) {
            return p;
        }
    }
    return -1;
}

// A note counts as before the range when either its start tick or its measure lies before the
// range start. A note is inside only when both bounds hold.
bool BeforeRange(const Score& score, const NoteRecord& r) {
    return r.StartTime < score.range.RangeStartOrdinal || r.MeasureNumber < score.range.RangeStartMeasure;
}

bool AfterRange(const Score& score, const NoteRecord& r) {
    return r.StartTime > score.range.RangeEndOrdinal || r.MeasureNumber > score.range.RangeEndMeasure;
}

enum class RepeatStep { None, Jumped };

/// Follows or skips repeats for the note about to be examined. Returns Jumped when the run moved.
RepeatStep FollowRepeats(RunState& run, const Score& score, const RunOptions& options,
                         const Engraving& engraving, const NoteRecord& n, bool lookAhead,
                         RunVerdict& verdict) {
    // RepeatIndex moves through RepeatTable in order. Once it has passed the last entry, within is
    // false and no further jump back or skip happens.
    auto& table = engraving.RepeatTable;
    bool within = run.RepeatIndex >= 0 && run.RepeatIndex < static_cast<std::int32_t>(table.size());
    if (options.PlayRepeats && engraving.HasRepeatSigns) {
        // A note beyond the current entry's last measure sends the run back to the first position
        // of the entry's first measure. A jump taken while SecondPass is set clears it instead of
        // starting a new pass. Either way RepeatIndex moves on, so each entry causes at most one
        // real jump.
        if (within && n.MeasureNumber > table[run.RepeatIndex].LastMeasure) {
            const RepeatRecord& e = table[run.RepeatIndex];
            std::int32_t p = FirstPositionInMeasure(score, e.FirstMeasure);
            if (p < 0) {
                return RepeatStep::None; // no note in that measure: nowhere to jump back to
            }
            run.CurrentPosition = p;
            run.EndReached = false;
            // The look-ahead moves only the position. RepeatIndex, the pass state and the view are
            // left for the real advance.
            if (lookAhead) {
                return RepeatStep::Jumped;
            }
            if (run.SecondPass) {
                run.SecondPass = false;
            } else {
                run.SecondPassEnd = e.LastMeasure;
                run.SecondPass = true;
            }
            run.RepeatIndex++;
            if (const NoteRecord* r = NoteAt(score, p)) {
                run.FollowTarget = r->SystemTop;
                // The view step carries the target system's top less 60.
                verdict.Step(ViewStep::Kind::FollowOffset, run.FollowTarget - 60);
            }
            return RepeatStep::Jumped;
        }
        // Leaving a repeated section ends its second pass, also after the last repeat of the score.
        if (run.SecondPassEnd < n.MeasureNumber) {
            run.SecondPass = false;
        }
    } else if (!options.PlayRepeats && table.size() > 1 && within) {
        const RepeatRecord& e = table[run.RepeatIndex];
        if (e.SkipFrom != 0 && n.MeasureNumber > e.SkipFrom) {
            std::int32_t p = FirstPositionInMeasure(score, e.SkipTo);
            if (p < 0) {
                return RepeatStep::None;
            }
            run.CurrentPosition = p;
            if (!lookAhead) {
                run.RepeatIndex++;
                if (const NoteRecord* r = NoteAt(score, p)) {
                    run.FollowTarget = r->SystemTop;
                }
            }
            run.EndReached = false;
            return RepeatStep::Jumped;
        }
    }
    return RepeatStep::None;
}

} // namespace

// A position is expected unless it is marked skipped, belongs to a hand HandLeftOut excludes, is
// an inserted note while ornaments are off, or carries an inverted mordent. A position outside the
// score is never expected.
bool IsExpectable(const Score& score, const RunOptions& options, std::int32_t position) {
    const NoteRecord* n = NoteAt(score, position);
    if (!n || score.SkipPosition[position]) {
        return false;
    }
    bool right = score.RightHandPosition[position];
    if (HandLeftOut(options, right)) {
        return false;
    }
    if (n->IsInserted && !options.PlayOrnaments) {
        return false;
    }
    return !n->HasInvertedMordent;
}

// Tells whether the range holds at least one expected note. A note replaced by an ornament does
// not count while ornaments are played, just as AdvanceChord steps over such notes.
bool RangeHasPlayableNote(const Score& score, const RunOptions& options) {
    const PracticeRange& range = score.range;
    for (std::int32_t p = 0; p < score.NoteCount; ++p) {
        if (!IsExpectable(score, options, p)) {
            continue;
        }
        const NoteRecord& r = score.Notes[score.PositionNote[p]];
        const bool inRange = r.StartTime >= range.RangeStartOrdinal &&
                             r.MeasureNumber >= range.RangeStartMeasure &&
                             r.StartTime <= range.RangeEndOrdinal && r.MeasureNumber <= range.RangeEndMeasure;
        if (inRange && !(r.ReplacedByOrnament && options.PlayOrnaments)) {
            return true;
        }
    }
    return false;
}

// Counts mark 1 as correct and mark 2 as wrong, over both passes of every note. A 0 mark is
// unjudged. Notes 0..NoteCount-1 are read straight from the table, not through PositionNote.
MarkCounts CountMarks(const Score& score) {
    MarkCounts c;
    for (std::int32_t i = 0; i < score.NoteCount; ++i) {
        const NoteRecord& r = score.Notes[i];
        for (std::int16_t m : {r.MarkPass1, r.MarkPass2}) {
            c.correct += m == 1;
            c.wrong += m == 2;
        }
    }
    return c;
}

// Example: 12 notes played against 8 correct and 2 wrong gives 2 extra notes. In learn mode the 2
// wrong ones are also taken off, which gives 0.
std::int32_t ExtraNotes(const RunState& run, const RunOptions& options, const MarkCounts& c) {
    std::int32_t d = run.NotesPlayed - (c.correct + c.wrong);
    if (options.Mode == Mode::Learn) {
        // A wrong note makes the learning mode ask for its chord again: the replayed notes are
        // not extra notes.
        d -= c.wrong;
    }
    // Missed notes are counted as wrong already; they must not earn back what extra notes cost.
    return std::max<std::int32_t>(0, d);
}

// The share of judged marks that were correct, where each extra note cancels one correct mark,
// never below 0. Example: 6 correct, 2 wrong and 1 extra give 5/8 × 100 = 62.5 before floorInt.
// Nothing is returned while no mark has been judged.
std::optional<std::int32_t> RunningScore(const MarkCounts& c, std::int32_t extra) {
    const std::int32_t judged = c.correct + c.wrong;
    if (judged <= 0) {
        return std::nullopt;
    }
    return std::max(0, floorInt(static_cast<double>(c.correct - extra) / judged * 100.0));
}

// notesDiff is always written. The score and notes figures change only once something has been
// judged, so before the first mark they keep their earlier values.
void ShowRunningScore(const RunState& run, const Score& score, const RunOptions& options, bool alsoNotes,
                      RunFigures& figures) {
    const MarkCounts c = CountMarks(score);
    const std::int32_t d = ExtraNotes(run, options, c);
    figures.notesDiff = d;
    if (const auto s = RunningScore(c, d)) {
        figures.score = s;
        if (alsoNotes) {
            figures.notes = s;
        }
    }
}

// notesInMusic counts judged marks, not notes: a note marked in both passes adds two.
void UpdateCounts(const RunState& run, const Score& score, const RunOptions& options, RunFigures& figures) {
    const MarkCounts c = CountMarks(score);
    figures.correct = c.correct;
    figures.wrong = c.wrong;
    figures.notesInMusic = c.correct + c.wrong;
    figures.notesPlayed = run.NotesPlayed;
    figures.notesDiff = ExtraNotes(run, options, c);
}

// SetUpPasses bit 1 records that AdvanceChord set the note up in the first pass, and bit 2 in the
// second pass of a repeat. Each such pass still left unmarked becomes wrong (2), so notes that
// were set up but never judged count against the run.
void MarkUnplayedNotesWrong(const RunState& run, Score& score, const RunOptions& options,
                            RunFigures& figures) {
    const auto& setUp = run.SetUpPasses;
    for (std::size_t n = 0; n < setUp.size() && n < score.Notes.size(); ++n) {
        NoteRecord& r = score.Notes[n];
        if ((setUp[n] & 1) && r.MarkPass1 == 0) {
            r.MarkPass1 = 2;
        }
        if ((setUp[n] & 2) && r.MarkPass2 == 0) {
            r.MarkPass2 = 2;
        }
    }
    UpdateCounts(run, score, options, figures);
}

// With fLookAhead false, fills ExpectedNotes and reports view steps. With it true, fills only
// NextChord and moves CurrentPosition. Returns true when the run or the look-ahead is over or the
// chord lies past the range; otherwise returns whether any expected note was set up. A false
// return asks the caller to call again, as AdvanceUntilChord does.
bool AdvanceChord(RunState& run, const Score& score, const RunOptions& options, const Engraving& engraving,
                  bool fLookAhead, RunVerdict& verdict) {
    const bool display = !fLookAhead;
    run.SlotCount = 0;
    run.LastPosition = score.NoteCount - 1;
    if (display) {
        // Clears the marks left by the previous chord: each marked note is redrawn with colour 0
        // and its slot emptied.
        for (int slot = 0; slot < kMarkedNoteSlots; ++slot) {
            MarkedNote& m = run.MarkedNotes[slot];
            if (m.note >= 0) {
                verdict.Step(ViewStep::Kind::RedrawNote, m.note, 0);
                m = MarkedNote{};
                verdict.Step(ViewStep::Kind::MarkSlot, m.note, m.colour, slot);
            }
        }
    }
    // Range: positions before it are stepped over one call at a time; beyond it the run is over.
    if (const NoteRecord* r = NoteAt(score, run.CurrentPosition)) {
        // These checks come before the slots are cleared, so a call that only steps over an
        // out-of-range position keeps the previous chord's expected notes.
        if (BeforeRange(score, *r)) {
            run.CurrentPosition++;
            if (display) {
                UpdateCounts(run, score, options, verdict.figures);
            }
            return false;
        }
        if (AfterRange(score, *r)) {
            // The look-ahead only looks: the run ends when the player passes the range, not before.
            if (display) {
                run.RunFinished = true;
                UpdateCounts(run, score, options, verdict.figures);
            }
            return true;
        }
    }
    if (display) {
        // Every slot array is reset to -1 before the chord is gathered. NextChord is reset too,
        // because the look-ahead that follows refills it.
        verdict.Step(ViewStep::Kind::RestoreKeys, 0, 1);
        for (int s = 0; s < kChordSlots; ++s) {
            run.ExpectedNotes[s] = {-1, -1};
            run.NextChord[s] = {-1, -1};
            run.SavedKeys[s] = -1;
        }
        run.Unisons = EmptySlotPairs();
    }

    // graceSlot marks slots holding grace notes; a grace note in a slot never makes a later note a
    // duplicate. chordTime starts unset and takes the first examined note's start.
    std::array<bool, kChordSlots> graceSlot{};
    bool anyExpected = false;
    std::int32_t chordTime = INT32_MIN;
    for (;;) {
        // The first pass beyond the last position sets EndReached and stays on the last position.
        // A later pass finishes the run once LastChordReleased is set; until then the last
        // position is examined again.
        if (run.CurrentPosition > run.LastPosition) {
            if (fLookAhead) {
                return true; // nothing left to look at
            }
            if (run.EndReached) {
                if (run.LastChordReleased) {
                    run.RunFinished = true;
                }
                run.CurrentPosition = run.LastPosition;
            } else {
                run.CurrentPosition = run.LastPosition;
                run.EndReached = true;
            }
        }
        const std::int32_t position = run.CurrentPosition;
        const NoteRecord* np = NoteAt(score, position);
        if (!np) {
            return false; // an empty score: nothing can be set up
        }
        const std::int32_t n = score.PositionNote[position];
        if (chordTime == INT32_MIN) {
            chordTime = np->StartTime;
        }
        // A repeat jump returns false at once, so the caller's next call starts gathering at the
        // jump target.
        if (FollowRepeats(run, score, options, engraving, *np, fLookAhead, verdict) == RepeatStep::Jumped) {
            return false;
        }
        const NoteRecord& note = score.Notes[n];
        const int slot = run.SlotCount;
        // A note that is not expected still keeps its slot number, because SlotCount grows below
        // for every position of the chord, so later notes take higher slots.
        if (!IsExpectable(score, options, position)) {
            if (display) {
                verdict.Step(ViewStep::Kind::RedrawNote, n, 0);
                if (slot < kChordSlots) {
                    run.MarkedNotes[slot].colour = 0;
                    verdict.Step(ViewStep::Kind::MarkSlot, run.MarkedNotes[slot].note, 0, slot);
                }
            }
        } else {
            if (BeforeRange(score, note)) {
                run.CurrentPosition++;
                return false;
            }
            if (AfterRange(score, note)) {
                if (display) {
                    run.RunFinished = true;
                }
                return true;
            }
            // A note replaced by an ornament is stepped over on its own, just as
            // RangeHasPlayableNote leaves it out.
            if (note.ReplacedByOrnament && options.PlayOrnaments) {
                run.CurrentPosition++;
                return false;
            }
            // chordTime is re-read from PositionStart by note index. Later positions join the
            // chord only if they start at that time.
            chordTime = score.PositionStart[n];
            if (display) {
                run.FollowTarget = note.SystemTop;
            }
            // The real advance fills ExpectedNotes and the look-ahead fills NextChord. Each slot
            // holds a key index and a note index.
            auto& chord = display ? run.ExpectedNotes : run.NextChord;
            // A second non-grace note on a key already in the chord takes no slot, unless the
            // earlier slot holds a grace note. With ornaments played, every note whose
            // OrnamentKind is 1 or more is left without a slot too.
            bool duplicate = options.PlayOrnaments && note.OrnamentKind >= 1;
            for (int s = 0; s <= std::min(slot, kChordSlots - 1) && !duplicate; ++s) {
                if (chord[s][0] == note.KeyIndex && !note.IsGrace && !graceSlot[s]) {
                    duplicate = true;
                    if (display) {
                        // The second voice of the key: a second strike of it is welcome, not wrong.
                        for (auto& u : run.Unisons) {
                            if (u[0] < 0) {
                                u = {note.KeyIndex, n};
                                break;
                            }
                        }
                    }
                }
            }
            // Only the first eleven notes of a chord have slots; later ones are not expected.
            if (!duplicate && slot < kChordSlots) {
                chord[slot] = {note.KeyIndex, n};
                if (display) {
                    // The bit set here tells MarkUnplayedNotesWrong which pass this note was set
                    // up in.
                    if (n < static_cast<std::int32_t>(run.SetUpPasses.size())) {
                        run.SetUpPasses[n] |= run.SecondPass ? 2 : 1;
                    }
                    run.SavedKeys[slot] = note.KeyIndex;
                    graceSlot[slot] = note.IsGrace;
                    const std::int32_t k = note.KeyIndex;
                    if (k >= 0 && k < kKeyRows) {
                        const auto& onsets = score.ChordOnsets;
                        const std::int32_t ti = run.ChordTimeIndex;
                        // KeyTimes[k][0] is the gap between the current and the previous chord
                        // onset when ChordTimeIndex has a previous onset; otherwise it is the
                        // note's own duration. Example: onsets 0, 480 and 960 with index 2 give
                        // 480.
                        run.KeyTimes[k][0] = (ti >= 1 && ti < static_cast<std::int32_t>(onsets.size()))
                                                 ? onsets[ti] - onsets[ti - 1]
                                                 : note.Duration;
                        run.KeyTimes[k][3] = note.Duration;
                    }
                    // Key highlights are sent only for key indexes 0..87.
                    if (options.ShowKeys && k >= 0 && k < 88) {
                        verdict.Step(ViewStep::Kind::HighlightKey, k);
                    }
                }
            }
            // Every expected note within the slot count is marked magenta, including a duplicate,
            // so each mark sits in the slot its position gives.
            if (display && slot < kChordSlots) {
                verdict.Step(ViewStep::Kind::RedrawNote, n, kMagenta);
                run.MarkedNotes[slot] = {n, kMagenta};
                verdict.Step(ViewStep::Kind::MarkSlot, n, kMagenta, slot);
            }
            anyExpected = true;
        }
        // The chord ends at the first position whose note starts at another time, or where no next
        // note exists.
        const NoteRecord* next = NoteAt(score, position + 1);
        if (next && next->StartTime == chordTime) {
            run.CurrentPosition++;
            run.SlotCount++;
            continue;
        }
        break;
    }

    if (display) {
        UpdateCounts(run, score, options, verdict.figures);
        ShowRunningScore(run, score, options, false, verdict.figures);
    }
    // CurrentPosition now points just past the chord, where the next call starts.
    run.CurrentPosition++;
    if (display && (options.Mode == Mode::Play || options.Mode == Mode::Guide) &&
        run.CurrentPosition <= run.LastPosition) {
        // Prepare the chord after this one for the play-mode judge. The last position is looked at
        // too, so a final single note can be played ahead like any other.
        const std::int32_t saved = run.CurrentPosition;
        // At most 201 look-ahead calls. Each one steps over a position or a chord that sets
        // nothing up, until one sets up a chord or reaches the end. The position reached is kept
        // as LookAheadPosition for ChordsAhead, and the real position is put back.
        for (int call = 0; call < 201 && run.CurrentPosition <= run.LastPosition; ++call) {
            if (AdvanceChord(run, score, options, engraving, true, verdict)) {
                break;
            }
        }
        run.LookAheadPosition = run.CurrentPosition;
        run.CurrentPosition = saved;
    }
    if (display) {
        // ChordTimeIndex moves only for chords that set up a note, so it counts those chords
        // alone.
        if (anyExpected) {
            run.ChordTimeIndex++;
        }
        verdict.Step(ViewStep::Kind::ShowChord, 0);
    }
    return anyExpected;
}

// Lists the chords after the look-ahead chord, up to 96 of them. The measure is counted from the
// current chord's first filled slot, and nothing is listed when that chord has none.
std::vector<PlaceChord> ChordsAhead(RunState& run, const Score& score, const RunOptions& options,
                                    const Engraving& engraving, int measuresAhead) {
    std::vector<PlaceChord> chords;
    std::int32_t measure = -1;
    for (const auto& slot : run.ExpectedNotes) {
        if (slot[1] >= 0 && slot[1] < static_cast<std::int32_t>(score.Notes.size())) {
            measure = score.Notes[slot[1]].MeasureNumber;
            break;
        }
    }
    if (measure < 0) {
        return chords;
    }
    int changes = 0;
    // crosses counts each change of measure between consecutive chords. With measuresAhead 1 and
    // the current chord in measure 5, chords in measures 5 and 6 are listed, and the first chord
    // in measure 7 stops the walk.
    auto crosses = [&](std::int32_t m) {
        if (m != measure) {
            measure = m;
            ++changes;
        }
        return changes > measuresAhead;
    };
    for (const auto& slot : run.NextChord) {
        if (slot[0] >= 0 && slot[1] >= 0 && slot[1] < static_cast<std::int32_t>(score.Notes.size())) {
            if (crosses(score.Notes[slot[1]].MeasureNumber)) {
                return chords;
            }
            break;
        }
    }
    // The look-ahead walk of the advance, from the chord after the look-ahead chord; what it
    // changes is put back.
    const std::int32_t savedPosition = run.CurrentPosition;
    const std::int32_t savedSlotCount = run.SlotCount;
    const auto savedNext = run.NextChord;
    const bool savedEnd = run.EndReached;
    constexpr std::size_t kMostChords = 96;
    run.CurrentPosition = run.LookAheadPosition;
    while (run.CurrentPosition <= run.LastPosition && chords.size() < kMostChords) {
        const std::int32_t start = run.CurrentPosition;
        const NoteRecord* first = NoteAt(score, start);
        if (!first) {
            break;
        }
        // chordEnd is one past the positions that share this chord's start tick. An ordinary
        // look-ahead step can leave CurrentPosition only in the span after start up to chordEnd.
        std::int32_t chordEnd = start + 1;
        while (NoteAt(score, chordEnd) && NoteAt(score, chordEnd)->StartTime == first->StartTime) {
            ++chordEnd;
        }
        // NextChord is cleared each time, so only this chord's notes are read back.
        for (auto& slot : run.NextChord) {
            slot = {-1, -1};
        }
        RunVerdict lookAhead; // the look-ahead changes nothing on view
        const bool got = AdvanceChord(run, score, options, engraving, true, lookAhead);
        if (run.CurrentPosition <= start || run.CurrentPosition > chordEnd) {
            break; // the end of the range, or a repeat: the search does not look past it
        }
        // A step that set nothing up is passed over; the position has already moved on.
        if (!got) {
            continue;
        }
        PlaceChord c;
        c.position = start;
        bool any = false;
        for (int s = 0; s < kChordSlots; ++s) {
            c.keys[s] = run.NextChord[s][0];
            c.notes[s] = run.NextChord[s][1];
            if (!any && c.keys[s] >= 0) {
                // The chord's tick and measure come from its first filled slot.
                const NoteRecord& r = score.Notes[c.notes[s]];
                c.tick = r.StartTime;
                c.measure = r.MeasureNumber;
                any = true;
            }
        }
        if (!any) {
            continue;
        }
        if (crosses(c.measure)) {
            break;
        }
        chords.push_back(c);
    }
    // Puts back the fields the walk changed. The look-ahead calls leave RepeatIndex and the pass
    // state untouched.
    run.CurrentPosition = savedPosition;
    run.SlotCount = savedSlotCount;
    run.NextChord = savedNext;
    run.EndReached = savedEnd;
    return chords;
}

void AdvanceUntilChord(RunState& run, const Score& score, const RunOptions& options,
                       const Engraving& engraving, RunVerdict& verdict) {
    // Calls the real advance until it reports a set-up chord or the end. The bound is the larger
    // of 201 and NoteCount + 2 calls, so a run can still cross a score where each call steps over
    // only one out-of-range position.
    const std::int32_t bound = std::max<std::int32_t>(201, score.NoteCount + 2);
    for (std::int32_t call = 0; call < bound; ++call) {
        if (AdvanceChord(run, score, options, engraving, false, verdict)) {
            return;
        }
    }
}

} // namespace scorvia
