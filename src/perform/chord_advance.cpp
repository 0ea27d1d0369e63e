#include "perform/chord_advance.h"

#include "model/nearest.h"
#include "perform/run_control.h"

#include <algorithm>

namespace scorvia {

namespace {

NoteRecord* NoteAt(Form1& f, std::int32_t position) {
    if (position < 0 || position >= f.score.NoteCount) {
        return nullptr;
    }
    std::int32_t n = f.score.PositionNote[position];
    if (n < 0 || n >= static_cast<std::int32_t>(f.score.Notes.size())) {
        return nullptr;
    }
    return &f.score.Notes[n];
}

const NoteRecord* NoteAt(const Form1& f, std::int32_t position) {
    return NoteAt(const_cast<Form1&>(f), position);
}

/// The first position whose note lies in the given measure, or -1.
std::int32_t FirstPositionInMeasure(const Form1& f, std::int32_t measure) {
    for (std::int32_t p = 0; p < f.score.NoteCount; ++p) {
        if (const NoteRecord* r = NoteAt(f, p); r && r->MeasureNumber == measure) {
            return p;
        }
    }
    return -1;
}

bool BeforeRange(const Form1& f, const NoteRecord& r) {
    return r.StartTime < f.range.RangeStartOrdinal || r.MeasureNumber < f.range.RangeStartMeasure;
}

bool AfterRange(const Form1& f, const NoteRecord& r) {
    return r.StartTime > f.range.RangeEndOrdinal || r.MeasureNumber > f.range.RangeEndMeasure;
}

void HighlightKey(Form1& f, std::int32_t k) {
    if (k < 0 || k >= 88) {
        return;
    }
    PianoKey& key = f.piano.key[k];
    bool shown = key.foreColour == kCaptionBlue;
    key.backColour = key.IsBlack ? kKeyBlackHighlight : kKeyWhiteHighlight;
    if (!shown) {
        key.foreColour = key.backColour;
    }
}

enum class RepeatStep { None, Jumped };

/// Follows or skips repeats for the note about to be examined. Returns Jumped when the run moved.
RepeatStep FollowRepeats(Form1& f, const NoteRecord& n, bool lookAhead) {
    auto& table = f.engraving.RepeatTable;
    bool within = f.RepeatIndex >= 0 && f.RepeatIndex < static_cast<std::int32_t>(table.size());
    if (f.PlayRepeats && f.engraving.HasRepeatSigns) {
        if (within && n.MeasureNumber > table[f.RepeatIndex].LastMeasure) {
            const RepeatRecord& e = table[f.RepeatIndex];
            std::int32_t p = FirstPositionInMeasure(f, e.FirstMeasure);
            if (p < 0) {
                return RepeatStep::None; // no note in that measure: nowhere to jump back to
            }
            f.run.CurrentPosition = p;
            f.EndReached = false;
            if (lookAhead) {
                return RepeatStep::Jumped;
            }
            if (f.SecondPass) {
                f.SecondPass = false;
            } else {
                f.SecondPassEnd = e.LastMeasure;
                f.SecondPass = true;
            }
            f.RepeatIndex++;
            if (const NoteRecord* r = NoteAt(f, p)) {
                f.FollowTarget = r->SystemTop;
                f.view.FollowOffset = f.FollowTarget - 60;
            }
            return RepeatStep::Jumped;
        }
        // Leaving a repeated section ends its second pass, also after the last repeat of the score.
        if (f.SecondPassEnd < n.MeasureNumber) {
            f.SecondPass = false;
        }
    } else if (!f.PlayRepeats && table.size() > 1 && within) {
        const RepeatRecord& e = table[f.RepeatIndex];
        if (e.SkipFrom != 0 && n.MeasureNumber > e.SkipFrom) {
            std::int32_t p = FirstPositionInMeasure(f, e.SkipTo);
            if (p < 0) {
                return RepeatStep::None;
            }
            f.run.CurrentPosition = p;
            if (!lookAhead) {
                f.RepeatIndex++;
                if (const NoteRecord* r = NoteAt(f, p)) {
                    f.FollowTarget = r->SystemTop;
                }
            }
            f.EndReached = false;
            return RepeatStep::Jumped;
        }
    }
    return RepeatStep::None;
}

} // namespace

bool IsExpectable(const Form1& f, std::int32_t position) {
    const NoteRecord* n = NoteAt(f, position);
    if (!n || f.score.SkipPosition[position]) {
        return false;
    }
    bool right = f.score.RightHandPosition[position];
    if ((f.HandMode == 21 && right) || (f.HandMode == 22 && !right)) {
        return false;
    }
    if (n->IsInserted && !f.PlayOrnaments) {
        return false;
    }
    return !n->HasInvertedMordent;
}

MarkCounts CountMarks(const Form1& f) {
    MarkCounts c;
    for (std::int32_t i = 0; i < f.score.NoteCount; ++i) {
        const NoteRecord& r = f.score.Notes[i];
        for (std::int16_t m : {r.MarkPass1, r.MarkPass2}) {
            c.correct += m == 1;
            c.wrong += m == 2;
        }
    }
    return c;
}

std::int32_t ExtraNotes(const Form1& f, const MarkCounts& c) {
    std::int32_t d = f.NotesPlayed - (c.correct + c.wrong);
    if (f.Mode == kModeLearn) {
        // A wrong note makes the learning mode ask for its chord again: the replayed notes are
        // not extra notes.
        d -= c.wrong;
    }
    // Missed notes are counted as wrong already; they must not earn back what extra notes cost.
    return std::max<std::int32_t>(0, d);
}

void ShowRunningScore(Form1& f, bool alsoNotes) {
    MarkCounts c = CountMarks(f);
    std::int32_t judged = c.correct + c.wrong;
    std::int32_t d = ExtraNotes(f, c);
    f.lblNotesDiff.text = std::to_string(d);
    if (judged > 0) {
        std::int32_t s = floorInt(static_cast<double>(c.correct - d) / judged * 100.0);
        std::string text = s < 0 ? "0" : std::to_string(s);
        f.lblScore.text = text;
        if (alsoNotes) {
            f.lblNotes.text = text;
        }
    }
}

void UpdateCounts(Form1& f) {
    MarkCounts c = CountMarks(f);
    f.lblCorrect.text = std::to_string(c.correct);
    f.lblWrong.text = std::to_string(c.wrong);
    f.lblNotesInMusic.text = std::to_string(c.correct + c.wrong);
    f.lblNotesPlayed.text = std::to_string(f.NotesPlayed);
    f.lblNotesDiff.text = std::to_string(ExtraNotes(f, c));
}

void MarkUnplayedNotesWrong(Form1& f) {
    const auto& setUp = f.run.SetUpPasses;
    for (std::size_t n = 0; n < setUp.size() && n < f.score.Notes.size(); ++n) {
        NoteRecord& r = f.score.Notes[n];
        if ((setUp[n] & 1) && r.MarkPass1 == 0) {
            r.MarkPass1 = 2;
        }
        if ((setUp[n] & 2) && r.MarkPass2 == 0) {
            r.MarkPass2 = 2;
        }
    }
    UpdateCounts(f);
}

bool AdvanceChord(Form1& f, WindowHost& host, bool fLookAhead) {
    RunTables& run = f.run;
    const bool display = !fLookAhead;
    run.SlotCount = 0;
    run.LastPosition = f.score.NoteCount - 1;
    if (display) {
        for (MarkedNote& m : f.view.MarkedNotes) {
            if (m.note >= 0) {
                host.RedrawMarkedNote(m.note, 0);
                m = MarkedNote{};
            }
        }
    }
    // Range: positions before it are stepped over one call at a time; beyond it the run is over.
    if (const NoteRecord* r = NoteAt(f, run.CurrentPosition)) {
        if (BeforeRange(f, *r)) {
            run.CurrentPosition++;
            if (display) {
                UpdateCounts(f);
            }
            return false;
        }
        if (AfterRange(f, *r)) {
            // The look-ahead only looks: the run ends when the player passes the range, not before.
            if (display) {
                f.RunFinished = true;
                UpdateCounts(f);
            }
            return true;
        }
    }
    if (display) {
        RestoreKeyColours(f, true);
        for (int s = 0; s < kChordSlots; ++s) {
            run.ExpectedNotes[s] = {-1, -1};
            run.NextChord[s] = {-1, -1};
            run.SavedKeys[s] = -1;
        }
        run.Unisons = EmptySlotPairs();
    }

    std::array<bool, kChordSlots> graceSlot{};
    bool anyExpected = false;
    std::int32_t chordTime = INT32_MIN;
    for (;;) {
        if (run.CurrentPosition > run.LastPosition) {
            if (fLookAhead) {
                return true; // nothing left to look at
            }
            if (f.EndReached) {
                if (f.LastChordReleased) {
                    f.RunFinished = true;
                }
                run.CurrentPosition = run.LastPosition;
            } else {
                run.CurrentPosition = run.LastPosition;
                f.EndReached = true;
                if (NoteRecord* last = NoteAt(f, run.LastPosition)) {
                    last->Reached = true;
                }
            }
        }
        const std::int32_t position = run.CurrentPosition;
        const NoteRecord* np = NoteAt(f, position);
        if (!np) {
            return false; // an empty score: nothing can be set up
        }
        const std::int32_t n = f.score.PositionNote[position];
        if (chordTime == INT32_MIN) {
            chordTime = np->StartTime;
        }
        if (FollowRepeats(f, *np, fLookAhead) == RepeatStep::Jumped) {
            return false;
        }
        NoteRecord& note = f.score.Notes[n];
        const int slot = run.SlotCount;
        if (!IsExpectable(f, position)) {
            if (display) {
                host.RedrawMarkedNote(n, 0);
                if (slot < kChordSlots) {
                    f.view.MarkedNotes[slot].colour = 0;
                }
            }
        } else {
            if (BeforeRange(f, note)) {
                run.CurrentPosition++;
                return false;
            }
            if (AfterRange(f, note)) {
                if (display) {
                    f.RunFinished = true;
                }
                return true;
            }
            if (note.ReplacedByOrnament && f.PlayOrnaments) {
                run.CurrentPosition++;
                return false;
            }
            chordTime = f.score.PositionStart[n];
            if (display) {
                f.FollowTarget = note.SystemTop;
                note.Reached = false;
            }
            auto& chord = display ? run.ExpectedNotes : run.NextChord;
            bool duplicate = f.PlayOrnaments && note.OrnamentKind >= 1;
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
                    if (n < static_cast<std::int32_t>(run.SetUpPasses.size())) {
                        run.SetUpPasses[n] |= f.SecondPass ? 2 : 1;
                    }
                    run.SavedKeys[slot] = note.KeyIndex;
                    graceSlot[slot] = note.IsGrace;
                    const std::int32_t k = note.KeyIndex;
                    if (k >= 0 && k < kKeyRows) {
                        const auto& onsets = f.score.ChordOnsets;
                        const std::int32_t ti = f.ChordTimeIndex;
                        run.KeyTimes[k][0] = (ti >= 1 && ti < static_cast<std::int32_t>(onsets.size()))
                                                 ? onsets[ti] - onsets[ti - 1]
                                                 : note.Duration;
                        run.KeyTimes[k][3] = note.Duration;
                    }
                    if (f.ShowKeys) {
                        HighlightKey(f, k);
                    }
                }
            }
            if (display && slot < kChordSlots) {
                host.RedrawMarkedNote(n, kMagenta);
                f.view.MarkedNotes[slot] = {n, kMagenta};
            }
            anyExpected = true;
        }
        const NoteRecord* next = NoteAt(f, position + 1);
        if (next && next->StartTime == chordTime) {
            run.CurrentPosition++;
            run.SlotCount++;
            continue;
        }
        break;
    }

    if (display) {
        UpdateCounts(f);
        ShowRunningScore(f, false);
        host.CopyPicture();
    }
    run.CurrentPosition++;
    if (display && (f.Mode == kModePlay || f.Mode == kModeGuide) && run.CurrentPosition <= run.LastPosition) {
        // Prepare the chord after this one for the play-mode judge. The last position is looked at
        // too, so a final single note can be played ahead like any other.
        const std::int32_t saved = run.CurrentPosition;
        for (int call = 0; call < 201 && run.CurrentPosition <= run.LastPosition; ++call) {
            if (AdvanceChord(f, host, true)) {
                break;
            }
        }
        run.LookAheadPosition = run.CurrentPosition;
        run.CurrentPosition = saved;
    }
    if (display) {
        if (anyExpected) {
            f.ChordTimeIndex++;
        }
        host.ReplayDisplayList(false, true);
    }
    return anyExpected;
}

std::vector<PlaceChord> ChordsAhead(Form1& f, WindowHost& host, int measuresAhead) {
    RunTables& run = f.run;
    std::vector<PlaceChord> chords;
    std::int32_t measure = -1;
    for (const auto& slot : run.ExpectedNotes) {
        if (slot[1] >= 0 && slot[1] < static_cast<std::int32_t>(f.score.Notes.size())) {
            measure = f.score.Notes[slot[1]].MeasureNumber;
            break;
        }
    }
    if (measure < 0) {
        return chords;
    }
    int changes = 0;
    auto crosses = [&](std::int32_t m) {
        if (m != measure) {
            measure = m;
            ++changes;
        }
        return changes > measuresAhead;
    };
    for (const auto& slot : run.NextChord) {
        if (slot[0] >= 0 && slot[1] >= 0 && slot[1] < static_cast<std::int32_t>(f.score.Notes.size())) {
            if (crosses(f.score.Notes[slot[1]].MeasureNumber)) {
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
    const bool savedEnd = f.EndReached;
    constexpr std::size_t kMostChords = 96;
    run.CurrentPosition = run.LookAheadPosition;
    while (run.CurrentPosition <= run.LastPosition && chords.size() < kMostChords) {
        const std::int32_t start = run.CurrentPosition;
        const NoteRecord* first = NoteAt(f, start);
        if (!first) {
            break;
        }
        std::int32_t chordEnd = start + 1;
        while (NoteAt(f, chordEnd) && NoteAt(f, chordEnd)->StartTime == first->StartTime) {
            ++chordEnd;
        }
        for (auto& slot : run.NextChord) {
            slot = {-1, -1};
        }
        const bool got = AdvanceChord(f, host, true);
        if (run.CurrentPosition <= start || run.CurrentPosition > chordEnd) {
            break; // the end of the range, or a repeat: the search does not look past it
        }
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
                const NoteRecord& r = f.score.Notes[c.notes[s]];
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
    run.CurrentPosition = savedPosition;
    run.SlotCount = savedSlotCount;
    run.NextChord = savedNext;
    f.EndReached = savedEnd;
    return chords;
}

void AdvanceUntilChord(Form1& f, WindowHost& host) {
    const std::int32_t bound = std::max<std::int32_t>(201, f.score.NoteCount + 2);
    for (std::int32_t call = 0; call < bound; ++call) {
        if (AdvanceChord(f, host, false)) {
            return;
        }
    }
}

} // namespace scorvia
