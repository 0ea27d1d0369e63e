/*
 * Engraves the loaded score and folds the result into the window state. The zoom and score mapping
 * are set first. DrawMusic then runs with options taken from the form, and the play chord is
 * collected from its result. Greyed keys come back, Keep stores the result, the default mapping is
 * restored and the display list is replayed. The second overload takes the document the form
 * holds.
 */
#include "app/engrave_score.h"

#include "engrave/canvas.h"
#include "engrave/draw_music.h"
#include "engrave/replay.h"
#include "model/nearest.h"
#include "perform/play_chord.h"
#include "state/colours.h"
#include "state/form1.h"

#include <string>
#include <utility>

namespace scorvia {

namespace {

// The keys a run greyed out come back.
void ResetKeys(Form1& form) {
    // Only the two greyed colours are reset; keys with any other colour keep it.
    for (PianoKey& key : form.piano.key) {
        key.enabled = true;
        if (key.backColour == colours::kBlackKeyGreyed) {
            key.backColour = colours::kBlackKeyColour;
        } else if (key.backColour == colours::kWhiteKeyGreyed) {
            key.backColour = colours::kWhiteKeyColour;
        }
    }
}

void SetTempoBox(Form1& form, std::int32_t tempo) {
    form.txtTempo.text = std::to_string(tempo);
    form.VScroll1.text = form.txtTempo.text;
    // The timer interval is 30000 / tempo rounded, so a tempo of 120 gives 250; the tick count
    // restarts with it.
    form.Timer1.interval = nearest(30000.0 / tempo);
    form.Timer1Ticks = 0;
}

void Keep(Form1& form, EngraveResult&& result, bool wholeScore) {
    static_cast<DisplayList&>(form.view) = std::move(result.list);
    ApplyNotePictures(form.score.Notes, result.notes);
    form.score.Inserts = std::move(result.inserts);
    form.score.range = result.range;
    Engraving next = std::move(result.engraving);
    if (!wholeScore) {
        next.MeasureBoxes = std::move(form.engraving.MeasureBoxes); // a partial pass keeps the whole score's
    }
    // The previous view top survives unless this pass moved it.
    if (!result.viewTopShifted) {
        next.ViewTopPosition = form.engraving.ViewTopPosition;
    }
    form.engraving = std::move(next);
    form.MeasureBoxesReady = true;
    // The tempo box changes only while a load asks for it and the result carries a positive tempo.
    if (form.ApplyScoreTempo && result.tempoBox > 0) {
        SetTempoBox(form, result.tempoBox);
    }
    if (wholeScore) {
        form.ApplyScoreTempo = false; // the score's tempo presets the box once per load
    }
}

} // namespace

void EngraveScore(Form1& form, const pugi::xml_node& document, bool fWholeScore) {
    if (!form.ScoreLoaded) {
        return;
    }
    form.view.Zoom = FileZoom(document); // before the mapping is set: measure boxes use it
    form.Picture1.height = form.Height;
    if (form.view.Picture1 != nullptr) {
        form.view.Picture1->SetBackColour(static_cast<std::int32_t>(form.Picture1.backColour));
        form.view.Picture1->Clear();
    }
    SetScoreMapping(form);
    EngraveOptions options;
    options.wholeScore = fWholeScore;
    options.playPosition = form.run.CurrentPosition;
    options.viewTop = form.engraving.ViewTop;
    options.mapping = form.view.Mapping;
    options.measure = form.view.Picture1;
    options.backColour = static_cast<std::int32_t>(form.Picture1.backColour);
    options.trace = form.TraceEnabled;
    options.tracePath = form.AppPath;
    EngraveResult result = DrawMusic(form.score, form.score.range, document, options);
    // The chord is collected from the result before Keep moves it into the form.
    form.run.EndOfMusic = CollectPlayChord(form.run, form.score, result, form.run.RunActive);
    ResetKeys(form);
    Keep(form, std::move(result), fWholeScore);
    // The default mapping is restored before the replay, so the replay does not draw under the
    // score mapping.
    RestoreDefaultMapping(form);
    ReplayDisplayList(form, true, false);
}

void EngraveScore(Form1& form, bool fWholeScore) {
    if (form.score.Document == nullptr) {
        return;
    }
    EngraveScore(form, *form.score.Document, fWholeScore);
}

} // namespace scorvia
