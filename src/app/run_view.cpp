/*
 * Turns a run's verdict into changes on the window. The judges and the chord advance fill a
 * RunVerdict with an ordered list of view steps and a set of optional figures. ShowRunVerdict
 * applies those steps one by one to the picture, the marked-note slots, the follow offset and the
 * piano keys, then writes each figure that is present to its label. A key whose fore colour is
 * kCaptionBlue counts as one whose caption is showing, and every key-colour step reads or sets
 * that marker.
 */
#include "app/run_view.h"
#include "state/colours.h"

#include "perform/chord_advance.h"
#include "perform/judge.h"

#include <string>

namespace scorvia {

using namespace colours;

namespace {

// Indices outside 0..87 are ignored. A key whose caption is hidden gets a fore colour equal to its
// new highlight background, so the caption stays hidden. A key whose caption is blue keeps it.
void HighlightKey(Form1& f, std::int32_t k) {
    if (k < 0 || k >= 88) {
        return;
    }
    PianoKey& key = f.piano.key[k];
    const bool shown = key.foreColour == kCaptionBlue;
    key.backColour = key.IsBlack ? kKeyBlackHighlight : kKeyWhiteHighlight;
    if (!shown) {
        key.foreColour = key.backColour;
    }
}

// An absent figure leaves the label's text as it was, so only the counters the verdict carries are
// rewritten.
void ShowFigure(Control& label, const std::optional<std::int32_t>& value) {
    if (value) {
        label.text = std::to_string(*value);
    }
}

} // namespace

// Each highlight background goes back to plain black or white. The caption is then hidden by
// matching the fore colour to that background. The one exception is a blue caption while keepHeld
// is set.
void RestoreKeyColours(Form1& f, bool keepHeld) {
    for (PianoKey& key : f.piano.key) {
        if (key.backColour == kKeyBlackHighlight) {
            key.backColour = kBlack;
        } else if (key.backColour == kKeyWhiteHighlight) {
            key.backColour = kWhite;
        }
        if (!(keepHeld && key.foreColour == kCaptionBlue)) {
            key.foreColour = key.backColour;
        }
    }
}

// Steps run in list order and each can undo an earlier one. For example, RestoreKeys followed by
// HighlightKey leaves just the new key lit, while the reverse order would clear it again.
void ShowRunVerdict(Form1& f, WindowHost& host, const RunVerdict& verdict) {
    for (const ViewStep& step : verdict.steps) {
        switch (step.kind) {
        case ViewStep::Kind::RedrawNote:
            host.RedrawMarkedNote(step.value, static_cast<std::uint32_t>(step.colour));
            break;
        case ViewStep::Kind::MarkSlot:
            // A slot index outside the array is skipped rather than written.
            if (step.slot >= 0 && step.slot < kMarkedNoteSlots) {
                f.view.MarkedNotes[static_cast<std::size_t>(step.slot)] = {step.value, step.colour};
            }
            break;
        case ViewStep::Kind::FollowOffset:
            f.view.FollowOffset = step.value;
            break;
        case ViewStep::Kind::RestoreKeys:
            // The colour field doubles as the flag here: any nonzero value keeps the held keys'
            // captions.
            RestoreKeyColours(f, step.colour != 0);
            break;
        case ViewStep::Kind::HighlightKey:
            HighlightKey(f, step.value);
            break;
        case ViewStep::Kind::PlayedKey:
            if (step.value >= 0 && step.value < 88) {
                PianoKey& key = f.piano.key[static_cast<std::size_t>(step.value)];
                // A nonzero colour shows the caption in blue. Zero hides it against the key's
                // current background.
                key.foreColour = step.colour != 0 ? kCaptionBlue : key.backColour;
            }
            break;
        case ViewStep::Kind::ShowChord:
            host.CopyPicture();
            host.ReplayDisplayList(false, true);
            break;
        }
    }
    // The figures are written after all view steps.
    const RunFigures& figures = verdict.figures;
    ShowFigure(f.lblCorrect, figures.correct);
    ShowFigure(f.lblWrong, figures.wrong);
    ShowFigure(f.lblNotesInMusic, figures.notesInMusic);
    ShowFigure(f.lblNotesPlayed, figures.notesPlayed);
    ShowFigure(f.lblNotesDiff, figures.notesDiff);
    ShowFigure(f.lblScore, figures.score);
    ShowFigure(f.lblNotes, figures.notes);
}

bool AdvanceChordShown(Form1& f, WindowHost& host) {
    RunVerdict verdict;
    const bool result = AdvanceChord(f.run, f.score, f.options, f.engraving, false, verdict);
    ShowRunVerdict(f, host, verdict);
    return result;
}

void AdvanceUntilChordShown(Form1& f, WindowHost& host) {
    RunVerdict verdict;
    AdvanceUntilChord(f.run, f.score, f.options, f.engraving, verdict);
    ShowRunVerdict(f, host, verdict);
}

// This overload takes its state from Form1, hands it to the judge overload and shows the verdict
// that judge returns.
void ProcessNotes(Form1& f, WindowHost& host, std::int32_t nNote, std::int32_t nOnOff, std::int32_t nTime) {
    ShowRunVerdict(f, host, ProcessNotes(f.run, f.score, f.options, f.engraving, nNote, nOnOff, nTime));
}

} // namespace scorvia
