// The chord at the play position after an engraving: the notes of one start time, in note-index
// order, each expected once by the key its written position shows.

#include "perform/play_chord.h"

#include <cstddef>

namespace scorvia {

namespace {

// Walks the drawn notes in index order with the play position as cursor: the note at the position
// gives its written key. While the next note index shares the chord's start time, the position and
// slot count step on, so the next Visit finds that note.
struct ChordCursor {
    RunTables& run;
    const ScoreTables& score;
    // The chord's start time, set by the first note found at the play position; -1 until then, so
    // no earlier note moves the position.
    std::int32_t chordStartTime = -1;

    void Visit(std::int32_t n, std::int32_t writtenKey) {
        const std::int32_t positions = static_cast<std::int32_t>(score.PositionNote.size());
        const std::int32_t cp = run.CurrentPosition;
        // A position outside the table adds nothing and never steps on.
        if (cp < 0 || cp >= positions) {
            return;
        }
        const auto at = static_cast<std::size_t>(cp);
        const bool atPlay = score.PositionNote[at] == n;
        // A skip position adds no key but may still step the position on below.
        const bool skip = at < score.SkipPosition.size() && score.SkipPosition[at];
        if (atPlay && !skip) {
            if (static_cast<std::size_t>(n) < score.PositionStart.size()) {
                chordStartTime = score.PositionStart[static_cast<std::size_t>(n)];
            }
            AddKey(n, writtenKey);
        }
        // The next note by index at the same start time joins the chord.
        if (n < positions - 1 && static_cast<std::size_t>(n) + 1 < score.PositionStart.size() &&
            score.PositionStart[static_cast<std::size_t>(n) + 1] == chordStartTime) {
            run.CurrentPosition += 1;
            run.SlotCount += 1;
        }
    }

    void AddKey(std::int32_t n, std::int32_t key) {
        const std::int32_t slots = run.SlotCount;
        bool present = false;
        // Checks slots 0 through SlotCount inclusive, so a key already expected in this chord is
        // written only once.
        for (std::int32_t i = 0; i <= slots && i < kChordSlots; ++i) {
            present = present || run.ExpectedNotes[static_cast<std::size_t>(i)][0] == key;
        }
        if (!present && slots >= 0 && slots < kChordSlots) {
            run.ExpectedNotes[static_cast<std::size_t>(slots)] = {key, n};
            run.SavedKeys[static_cast<std::size_t>(slots)] = key;
        }
    }
};

} // namespace

bool CollectPlayChord(RunTables& run, const ScoreTables& score, const EngraveResult& engraved,
                      bool runActive) {
    // Every slot and saved key starts at -1 before the drawn notes fill them.
    for (auto& slot : run.ExpectedNotes) {
        slot = {-1, -1};
    }
    run.SavedKeys.fill(-1);
    ChordCursor cursor{run, score};
    const std::int32_t count = static_cast<std::int32_t>(engraved.notes.size());
    for (std::int32_t n = 0; n < count; ++n) {
        const NotePicture& p = engraved.notes[static_cast<std::size_t>(n)];
        if (p.drawn) {
            cursor.Visit(n, p.WrittenKey);
        }
    }
    const auto& positions = score.PositionNote;
    const bool beyond =
        run.CurrentPosition < 0 || static_cast<std::size_t>(run.CurrentPosition) >= positions.size();
    bool endOfMusic = false;
    // beyond is tested first, so the table is never read out of range; an active run past it, or
    // at the engraving's counted-notes entry, ends without the position moving.
    if (runActive && (beyond || positions[static_cast<std::size_t>(run.CurrentPosition)] ==
                                    engraved.engraving.NotesCounted)) {
        endOfMusic = true;
    } else {
        run.CurrentPosition += 1;
    }
    // A shifted view overrides the step: the position restarts at the view's top.
    if (engraved.viewTopShifted) {
        run.CurrentPosition = engraved.engraving.ViewTopPosition;
    }
    return endOfMusic;
}

} // namespace scorvia
