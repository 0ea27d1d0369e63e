#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace scorvia {

/// The panel's counters as a judge or the chord advance left them: each one's last value, unset
/// when it was not touched.
struct RunFigures {
    std::optional<std::int32_t> correct;      ///< lblCorrect
    std::optional<std::int32_t> wrong;        ///< lblWrong
    std::optional<std::int32_t> notesInMusic; ///< lblNotesInMusic: notes judged
    std::optional<std::int32_t> notesPlayed;  ///< lblNotesPlayed
    std::optional<std::int32_t> notesDiff;    ///< lblNotesDiff: extra notes
    std::optional<std::int32_t> score;        ///< lblScore: the running score, never below 0
    std::optional<std::int32_t> notes;        ///< lblNotes: the running score in the play mode
};

/// One change to the score picture or the on-screen piano, in the order the run made it.
struct ViewStep {
    enum class Kind : std::uint8_t {
        RedrawNote,   ///< repaint note `value` in `colour` (0: as engraved)
        MarkSlot,     ///< the view's marked-note slot `slot` now holds note `value` in `colour`
        FollowOffset, ///< the view follows to offset `value` (score units)
        RestoreKeys,  ///< the piano's highlights cleared; captions of held keys stay when `colour` is 1
        HighlightKey, ///< key `value` (0..87) highlighted as expected
        PlayedKey,    ///< key `value` pressed (`colour` 1: its caption shows) or released (0)
        ShowChord,    ///< the picture shows the new chord: copy and replay the list
    };
    Kind kind = Kind::RedrawNote;
    std::int32_t value = 0;
    std::int32_t colour = 0;
    std::int32_t slot = 0;
};

/// What a judge or the chord advance decided, for the window to show: the counters and the
/// changes to the picture and the piano. The marks themselves are in the note table and the run.
struct RunVerdict {
    RunFigures figures;
    std::vector<ViewStep> steps;

    void Step(ViewStep::Kind kind, std::int32_t value, std::int32_t colour = 0, std::int32_t slot = 0) {
        steps.push_back({kind, value, colour, slot});
    }
};

} // namespace scorvia
