/*
 * Handles the pointer on the score picture: press, move and release, the range labels that arm a
 * range end, and scrolling by drag or slider. A click is first converted from shown pixels to the
 * pixel scale the hit boxes were engraved at and shifted by the scroll and follow offsets. It is
 * then tested against note boxes, and only on a miss against measure and ornament boxes. A press
 * records what it shows in f.overlay and may sound a key, set a range end or draw an ornament
 * close-up. The release clears the overlay, repaints if anything was shown and stops the key.
 * Scroll offsets are in score units, and the slider thumb is kept in proportion to them.
 */
#include "pointing/score_pointing.h"
#include "state/colours.h"

#include "pointing/ornament_close_up.h"

#include "engrave/canvas.h"
#include "engrave/replay.h"
#include "midi/sounding_notes.h"
#include "model/nearest.h"
#include "state/form1_controls.h"

#include <algorithm>
#include <cmath>

namespace scorvia {

using namespace colours;

namespace {

/// Strict inside test on a box stored left, right, top, bottom.
bool PointInBox(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t right, std::int32_t top,
                std::int32_t bottom) {
    return x > left && x < right && y > top && y < bottom;
}

DeviceMapping MappingOf(const Form1& f) {
    const auto size = PictureSizePx(f);
    return ScoreMappingFor(size[0], size[1], f.view.Zoom);
}

/// The mapping the hit boxes were made with: the picture may have been resized since.
DeviceMapping EngravedMapping(const Form1& f) {
    if (f.EngravedPictureSize[0] <= 0 || f.EngravedPictureSize[1] <= 0) {
        return MappingOf(f);
    }
    return ScoreMappingFor(f.EngravedPictureSize[0], f.EngravedPictureSize[1], f.view.Zoom);
}

/// Pixels of the picture as it is now per pixel of the engraving's boxes.
double ShownPerEngraved(const Form1& f) {
    const double engraved = EngravedMapping(f).Scale();
    return engraved > 0 ? MappingOf(f).Scale() / engraved : 1.0;
}

std::int32_t ToEngraved(const Form1& f, std::int32_t px) {
    return nearest(px / ShownPerEngraved(f));
}

std::int32_t ToShown(const Form1& f, std::int32_t px) {
    return nearest(px * ShownPerEngraved(f));
}

// The step plus up to two sharps or flats. Any other Alter adds nothing.
std::string NoteName(const NoteRecord& n) {
    std::string name = n.Step;
    switch (n.Alter) {
    case 1:
        name += "#";
        break;
    case -1:
        name += "b";
        break;
    case 2:
        name += "##";
        break;
    case -2:
        name += "bb";
        break;
    default:
        break;
    }
    return name;
}

void ShowRange(Form1& f) {
    f.lblMeasStart.text = std::to_string(f.score.range.RangeStartMeasure);
    f.lblMeasEnd.text = std::to_string(f.score.range.RangeEndMeasure);
}

// Switches the reset control and the toolbar button to clearing the range, and sets RangeSet.
void RangeNowSet(Form1& f) {
    f.imgMeasReset.picture = ImageId::RangeClear;
    f.imgMeasReset.tooltip = "Reset Measure Range";
    SetToolbarImage(f, "RESET", "40", "Clear Measure Range");
    f.RangeSet = true;
}

/// The slider thumb put where the scroll offset says.
void PlaceThumb(Form1& f) {
    // The thumb top is proportional to ScrollOffset / MaxScrollOffset, clamped to 0..1: an offset
    // of 50 out of 200 with 400 of travel puts it at 100. With no room to scroll it sits at the
    // top.
    const float most = MaxScrollOffset(f);
    const std::int32_t travel = std::max(0, f.PictureSlide.height - f.imgVSlide.height);
    const float share = most > 0 ? std::clamp(f.view.ScrollOffset / most, 0.0f, 1.0f) : 0.0f;
    f.imgVSlide.top = nearest(share * static_cast<float>(travel));
    f.VSliderPos = f.imgVSlide.top;
}

} // namespace

// A linear scan where the first match wins, bounded by both NoteCount and the table's size. Boxes
// are open, so a point on an edge misses. Returns -1 when no box holds the point.
std::int32_t NoteAtPoint(const Form1& f, std::int32_t x, std::int32_t y) {
    const auto& notes = f.score.Notes;
    const std::int32_t count =
        std::min<std::int32_t>(f.score.NoteCount, static_cast<std::int32_t>(notes.size()));
    for (std::int32_t i = 0; i < count; ++i) {
        const NoteRecord& n = notes[static_cast<std::size_t>(i)];
        if (PointInBox(x, y, n.HitLeft, n.HitRight, n.HitTop, n.HitBottom)) {
            return i;
        }
    }
    return -1;
}

// Index 0 is never a measure: the scan starts at 1, and 0 means none, which is also the answer
// before the boxes exist.
std::int16_t MeasureAtPoint(const Form1& f, std::int32_t x, std::int32_t y) {
    if (!f.MeasureBoxesReady) {
        return 0;
    }
    const auto& boxes = f.engraving.MeasureBoxes;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        if (PointInBox(x, y, boxes[i].left, boxes[i].right, boxes[i].top, boxes[i].bottom)) {
            return static_cast<std::int16_t>(i);
        }
    }
    return 0;
}

// An ornament with no written-out notes cannot be hit.
std::int32_t InsertAtPoint(const Form1& f, std::int32_t x, std::int32_t y) {
    const auto& inserts = f.score.Inserts;
    for (std::size_t i = 0; i < inserts.size(); ++i) {
        const InsertRecord& r = inserts[i];
        if (r.InsertNoteCount > 0 && PointInBox(x, y, r.BoxLeft, r.BoxRight, r.BoxTop, r.BoxBottom)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Both offsets in engraved pixels relative to the device y of 0: first the user's scroll, then the
// follow offset. Note and ornament boxes are tested with both added, measure boxes with the scroll
// alone.
std::array<std::int32_t, 2> ViewOffsetsPx(Form1& f) {
    const DeviceMapping map = EngravedMapping(f);
    const std::int32_t zero = map.LogicalToDeviceY(0);
    return {map.LogicalToDeviceY(nearest(f.view.ScrollOffset)) - zero,
            map.LogicalToDeviceY(f.view.FollowOffset) - zero};
}

// Drag and overlay state is reset first, so even a press on a hidden score starts a clean drag.
void Picture2_MouseDown(Form1& f, WindowHost& host, std::int32_t x, std::int32_t y) {
    f.DragInProgress = true;
    f.LastDragY = 0;
    f.PointedMeasure = 0;
    f.overlay = ScoreOverlay{};
    if (!f.ScoreShown) {
        return;
    }
    x = ToEngraved(f, x);
    y = ToEngraved(f, y);
    const auto [s, fo] = ViewOffsetsPx(f);
    const std::int32_t noteY = y + s + fo;
    const std::int32_t k = NoteAtPoint(f, x, noteY);
    PracticeRange& r = f.score.range;
    if (k < 0) {
        // Picking by measure needs the measure boxes and no run in progress. An armed start is
        // taken only at or before the range's end measure, an armed end only at or after its
        // start. Either way both arms are cleared, and a start sets ordinal 0 while an end sets
        // ScoreLastOrdinal.
        if (f.MeasureBoxesReady && !f.run.RunActive) {
            const std::int16_t i = MeasureAtPoint(f, x, y + s);
            if (i > 0) {
                f.PointedMeasure = i;
                const MeasureBox& b = f.engraving.MeasureBoxes[static_cast<std::size_t>(i)];
                f.overlay.measureShown = true;
                // Stored in shown pixels relative to the view, with the scroll taken out.
                f.overlay.measureBox = {ToShown(f, b.left), ToShown(f, b.top - s), ToShown(f, b.right),
                                        ToShown(f, b.bottom - s)};
                bool changed = false;
                if (f.ArmStart && i <= r.RangeEndMeasure) {
                    r.RangeStartMeasure = i;
                    r.RangeStartOrdinal = 0;
                    changed = true;
                } else if (f.ArmEnd && i >= r.RangeStartMeasure) {
                    r.RangeEndMeasure = i;
                    r.RangeEndOrdinal = r.ScoreLastOrdinal;
                    changed = true;
                }
                DisarmRange(f);
                ShowRange(f);
                RangeNowSet(f);
                if (changed) {
                    host.DrawMusic(false);
                    host.ReplayDisplayList(false, true);
                }
            }
        }
        // Pressing an ornament's sign shows its written-out notes until the button is released.
        const std::int32_t insert = InsertAtPoint(f, x, noteY);
        // The close-up is drawn straight onto Picture1 in device pixels before the default mapping
        // is restored. The replay on release paints over it.
        if (insert >= 0 && f.view.Picture1 != nullptr) {
            const InsertRecord& ins = f.score.Inserts[static_cast<std::size_t>(insert)];
            Canvas& canvas = *f.view.Picture1;
            canvas.SetMapping(DeviceMapping{});
            DrawOrnamentCloseUp(canvas, ins, ToShown(f, ins.BoxLeft), ToShown(f, ins.BoxTop), ToShown(f, s));
            RestoreDefaultMapping(f);
            host.CopyPicture();
            f.overlay.closeUpInsert = insert;
        }
        return;
    }
    const NoteRecord& n = f.score.Notes[static_cast<std::size_t>(k)];
    if (f.MeasureBoxesReady && !f.run.RunActive) {
        bool changed = false;
        // Note clicks compare start times with the range's ordinals. A range ending at 960 accepts
        // a start note at 480 but not one at 1200.
        if (f.ArmStart && n.StartTime <= r.RangeEndOrdinal) {
            r.RangeStartOrdinal = n.StartTime;
            r.RangeStartMeasure = n.MeasureNumber;
            changed = true;
        } else if (f.ArmEnd && n.StartTime >= r.RangeStartOrdinal) {
            r.RangeEndOrdinal = n.StartTime;
            r.RangeEndMeasure = n.MeasureNumber;
            changed = true;
        }
        DisarmRange(f);
        if (changed) {
            ShowRange(f);
            RangeNowSet(f);
            host.DrawMusic(false);
            host.ReplayDisplayList(false, true);
        }
    }
    ShowRange(f);
    // Both offsets come out again, because the box was found with both added.
    const std::int32_t d = s + fo;
    f.overlay.noteShown = true;
    // The note's box, a little larger than the head; its name goes above it.
    f.overlay.noteBox = {ToShown(f, n.HitLeft - 4), ToShown(f, n.HitTop - d - 4), ToShown(f, n.HitRight + 4),
                         ToShown(f, n.HitBottom - d + 4)};
    f.overlay.noteName = NoteName(n);
    // The key sounds while the button is held, and MouseUp stops it.
    f.PointedKey = n.KeyIndex;
    StartNoteEX(f, f.PointedKey);
}

void Picture2_MouseMove(Form1& f, WindowHost& host, bool buttonDown, std::int32_t x, std::int32_t y) {
    if (!f.ScoreShown) {
        f.HandPointer = false;
        return;
    }
    const auto [s, fo] = ViewOffsetsPx(f);
    const std::int32_t noteY = ToEngraved(f, y) + s + fo;
    f.HandPointer =
        NoteAtPoint(f, ToEngraved(f, x), noteY) >= 0 || InsertAtPoint(f, ToEngraved(f, x), noteY) >= 0;
    // With no drag, or during a run, a move only updates the pointer and whether the panel is
    // wanted. y is in pixels while the heights are in twips, taken as 15 per pixel when unknown.
    if (!buttonDown || !f.DragInProgress || f.run.RunActive) {
        // During a run the panel comes back while the pointer is over its strip.
        const std::int32_t tpp = f.TwipsPerPixel > 0 ? f.TwipsPerPixel : 15;
        f.PanelWanted = !f.ScoreShown || y * tpp > f.Picture2.height - f.fraPanel.height;
        return;
    }
    // A LastDragY of 0 means there is no previous point, so the first move only records y.
    if (f.LastDragY != 0) {
        // The score follows the pointer: dragging up brings later systems into view.
        const double scale = MappingOf(f).Scale();
        // The pixel difference divided by the picture's scale gives score units: moving up 30 px
        // at scale 1.5 scrolls 20 units further.
        const float units =
            static_cast<float>((f.LastDragY - static_cast<float>(y)) / (scale > 0 ? scale : 1.0));
        if (units != 0) {
            ScrollScoreBy(f, host, units);
            if (f.PointedMeasure > 0 && f.overlay.measureShown) {
                // The pointed measure's box is recomputed at the new scroll so it moves with the
                // score.
                const std::int32_t s2 = ViewOffsetsPx(f)[0];
                const MeasureBox& b = f.engraving.MeasureBoxes[static_cast<std::size_t>(f.PointedMeasure)];
                f.overlay.measureBox = {ToShown(f, b.left), ToShown(f, b.top - s2), ToShown(f, b.right),
                                        ToShown(f, b.bottom - s2)};
            }
            // A drag is no click on the note any more: the highlight goes with the first move.
            f.overlay.noteShown = false;
        }
    }
    // A y of 0 is stored as 1 so it is not read as "no previous point".
    f.LastDragY = static_cast<float>(y == 0 ? 1 : y);
}

void Picture2_MouseUp(Form1& f, WindowHost& host) {
    f.DragInProgress = false;
    f.LastDragY = 0;
    // Must be read before the overlay is reset, since the replay is what removes the shown box or
    // close-up.
    const bool drawn = f.overlay.noteShown || f.overlay.measureShown || f.overlay.closeUpInsert >= 0;
    f.overlay = ScoreOverlay{};
    if (drawn) {
        host.ReplayDisplayList(false, true);
    }
    if (f.PointedKey >= 0) {
        StopNoteEX(f, f.PointedKey);
        f.PointedKey = -1;
    }
}

// The repeat toolbar button is enabled only while the range covers the whole score.
void DisarmRange(Form1& f) {
    f.ArmStart = false;
    f.ArmEnd = false;
    f.lblStartMeas.text = "Start:";
    f.lblEndMeas.text = "End:";
    UpdateRepeatButton(f);
    if (ToolbarButton* b = FindToolbarButton(f, "REPEAT")) {
        b->enabled = RangeIsWholeScore(f.score.range);
    }
}

namespace {

// Clicking the armed label again disarms it. Clicking the other label moves the arm there, because
// DisarmRange clears both arms after arm is computed. Does nothing without a score or during a
// run.
void Arm(Form1& f, WindowHost& host, bool start) {
    if (!f.ScoreLoaded || f.run.RunActive) {
        return;
    }
    const bool arm = start ? !f.ArmStart : !f.ArmEnd;
    DisarmRange(f);
    if (start) {
        f.ArmStart = arm;
    } else {
        f.ArmEnd = arm;
    }
    // The armed label says what the next click does.
    if (f.ArmStart) {
        f.lblStartMeas.text = "Start?";
    }
    if (f.ArmEnd) {
        f.lblEndMeas.text = "End?";
    }
    f.Picture1.backColour = kScoreBackground;
    host.ClearPicture(kScoreBackground);
    host.ReplayDisplayList(false, true);
}

} // namespace

void lblMeasStart_Click(Form1& f, WindowHost& host) {
    Arm(f, host, true);
}

void lblMeasEnd_Click(Form1& f, WindowHost& host) {
    Arm(f, host, false);
}

float ViewHeightUnits(Form1& f) {
    const auto size = PictureSizePx(f);
    const double scale = MappingOf(f).Scale();
    return static_cast<float>(size[1] / (scale > 0 ? scale : 1.0));
}

// The furthest scroll puts the top of the last band reached (CurrentBand, capped at the last band)
// a third of the view height below the top. It is never negative and is 0 with no bands: a band
// top of 3000 with a view of 900 units gives 2700.
float MaxScrollOffset(Form1& f) {
    const ScoreView& v = f.view;
    const std::int32_t last =
        std::min<std::int32_t>(v.CurrentBand, static_cast<std::int32_t>(v.Bands.size()) - 1);
    const float lastTop = last >= 0 ? static_cast<float>(v.Bands[static_cast<std::size_t>(last)].y) : 0.0f;
    return std::max(0.0f, lastTop - ViewHeightUnits(f) / 3);
}

// The lower bound is the lesser of 0 and -FollowOffset, and the upper is the greater of
// -FollowOffset and the maximum, so the range is never empty. A target equal to the current offset
// repaints nothing.
void ScrollScoreTo(Form1& f, WindowHost& host, float units) {
    if (f.run.RunActive || !f.ScoreShown) {
        return;
    }
    const float top = -static_cast<float>(f.view.FollowOffset);
    const float target = std::clamp(units, std::min(0.0f, top), std::max(top, MaxScrollOffset(f)));
    if (target == f.view.ScrollOffset) {
        return;
    }
    f.view.ScrollOffset = target;
    PlaceThumb(f);
    host.ReplayDisplayList(false, true);
    host.DrawSliderTrack();
}

void ScrollScoreBy(Form1& f, WindowHost& host, float units) {
    ScrollScoreTo(f, host, f.view.ScrollOffset + units);
}

// The thumb moves even during a run, but the score scrolls only outside one. The offset is
// proportional to the thumb: 100 out of 400 of travel with a maximum of 2700 gives 675.
void imgVSlide_Drag(Form1& f, WindowHost& host, std::int32_t thumbTopTw) {
    const std::int32_t travel = std::max(0, f.PictureSlide.height - f.imgVSlide.height);
    const std::int32_t p = std::clamp(thumbTopTw, 0, travel);
    f.imgVSlide.top = p;
    f.VSliderPos = p;
    if (f.run.RunActive || travel == 0) {
        return;
    }
    const float target = MaxScrollOffset(f) * static_cast<float>(p) / static_cast<float>(travel);
    if (target != f.view.ScrollOffset && f.ScoreShown) {
        f.view.ScrollOffset = target;
        host.ReplayDisplayList(false, true);
    }
}

} // namespace scorvia
