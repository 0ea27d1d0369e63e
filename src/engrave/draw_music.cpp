/*
 * Walks a MusicXML score-partwise document and records its engraving. DrawMusic finds the score
 * element, and Start clears the display list and per-note outputs. The score's children are then
 * read in document order: defaults, credits on page 1, the part-list for the part count, and each
 * part measure by measure. WalkState holds the inputs and references into the EngraveResult, so
 * every step writes straight into the returned result. Each measure runs ResetMeasure, dispatches
 * its children by element name, and finishes in EndMeasure, which adds the measure's width to M
 * and records a barline and a measure box. The second part of a two-part score can be drawn over
 * the first part's bands, and End closes the last band and converts boxes to device pixels.
 */
#include "engrave/draw_music.h"

#include "engrave/walk_state.h"
#include "engrave/xml_values.h"
#include "model/nearest.h"
#include "model/score_limits.h"
#include "model/text_file.h"
#include "state/colours.h"

#include <algorithm>
#include <cstdlib>

namespace scorvia {

using namespace colours;

// view, results and range bind to members of result, so everything written through ws lands in the
// returned EngraveResult; range is then overwritten with a copy of r, leaving the caller's range
// untouched. The tie start arrays begin at -1 in every slot.
WalkState::WalkState(const ScoreTables& s, const PracticeRange& r, const EngraveOptions& o,
                     EngraveResult& result)
    : score(s), options(o), out(result), view(result.list), results(result.engraving), range(result.range),
      wholeScore(o.wholeScore), canvas(o.measure) {
    range = r;
    ties.pendingStartX.fill(-1);
    ties.readyStartX.fill(-1);
}

// Nothing is written unless tracing is on in the options.
void Log(const WalkState& ws, std::string_view message) {
    if (ws.options.trace) {
        Trace(message, true, ws.options.tracePath);
    }
}

namespace {

// Clears per-measure note, voice-time and sign state; the measure-start clef offsets take the clef
// offsets in force, so a measure starts with the clefs the previous one ended with.
void ResetMeasure(WalkState& ws, pugi::xml_node measure) {
    ws.measure = measure;
    ws.measureNumber = nearest(ValueOf(measure.attribute("number")));
    ws.measureWidth = ValueOf(measure.attribute("width"));
    ws.W = floorInt(ws.ScaledWidth());
    NoteState& n = ws.notes;
    n.chordContinuing = false;
    n.beamedCarry = false;
    n.carriesFlag = false;
    n.chordRefX = 0;
    n.drawnInMeasure = false;
    ws.measureVoiceTime.fill(0);
    ws.signs.clefChanges.clear();
    ws.signs.measureStartOffset = {0, ws.signs.clefOffset1, ws.signs.clefOffset2};
    ws.signs.cursor = 0;
    ws.signs.lastNoteStart = 0;
    ws.signs.measureBarStyle.clear();
    ws.multipleRest = 0;
    // Each measure under a multi-measure rest uses up one of multiRestAhead; once it reaches 0,
    // measures take their own widths again.
    ws.multiRestCovered = ws.multiRestAhead > 0;
    if (ws.multiRestCovered) {
        // Under a multi-measure rest: the measure takes no room (its width repeats the rest's).
        ws.multiRestAhead -= 1;
        ws.measureWidth = 0;
        ws.W = 0;
    }
    // The whole measure is scanned before any child is drawn, so an element can be placed by notes
    // that come later in the file.
    ScanMeasureOnsets(ws, measure);
}

void ReadAttributes(WalkState& ws, pugi::xml_node attributes) {
    for (pugi::xml_node c : attributes.children()) {
        const std::string_view name = BaseName(c);
        if (name == "divisions") {
            const double divisions = ValueOf(c);
            // A value that does not start with a number, or that rounds to 0, leaves the previous
            // rates as they are, so nothing is divided by 0. For divisions 4, unitsPerDivision =
            // 48 / 4 = 12 and timePerDivision = kTimePerQuarter / 4.
            if (HasLeadingNumber(c.child_value()) && nearest(divisions) != 0) {
                ws.unitsPerDivision = nearest(48.0 / nearest(divisions));
                ws.timePerDivision = static_cast<double>(kTimePerQuarter) / nearest(divisions);
            }
        } else if (name == "key") {
            ReadKey(ws, c);
        } else if (name == "time") {
            ReadTime(ws, c);
        } else if (name == "clef") {
            ReadClef(ws, c, attributes);
        } else if (name == "measure-style") {
            if (pugi::xml_node rest = c.child("multiple-rest")) {
                ws.multipleRest = nearest(ValueOf(rest));
            }
        }
    }
    RecordFontSize(ws.view, 30);
}

// Breaks beaming across the jump back. lastBackup keeps the span in units (duration 8 at 12 units
// per division gives 96), and EndMeasure uses it to move silent voices on.
void ReadBackup(WalkState& ws, pugi::xml_node backup) {
    ws.notes.beamed = false;
    ws.notes.beamedCarry = false;
    ws.lastBackup = nearest(ChildValue(backup, "duration") * ws.unitsPerDivision);
    ws.signs.cursor = AddTime(ws.signs.cursor, -TimeOf(ChildValue(backup, "duration"), ws.timePerDivision));
}

void ReadForward(WalkState& ws, pugi::xml_node forward) {
    const std::int32_t d = nearest(ChildValue(forward, "duration") * ws.unitsPerDivision);
    const std::int32_t voice = nearest(ChildValue(forward, "voice"));
    ws.signs.cursor = AddTime(ws.signs.cursor, TimeOf(ChildValue(forward, "duration"), ws.timePerDivision));
    // A voice number outside 0 to kVoices - 1 only moves the time cursor.
    if (voice >= 0 && voice < kVoices) {
        ws.voiceTime[static_cast<std::size_t>(voice)] += d;
        ws.measureVoiceTime[static_cast<std::size_t>(voice)] += d;
    }
    if (pugi::xml_node staff = forward.child("staff")) {
        ws.notes.s = OwnStaff(ws, nearest(ValueOf(staff)));
    }
}

// Voice 0 is never advanced here. Every other voice that got no time in this measure gains
// lastBackup, and all per-measure times are cleared for the next measure.
void EndMeasure(WalkState& ws) {
    for (std::size_t v = 1; v < kVoices; ++v) {
        if (ws.measureVoiceTime[v] == 0) {
            ws.voiceTime[v] += ws.lastBackup; // a silent voice moves on with the others
        }
        ws.measureVoiceTime[v] = 0;
    }
    // The closing bar style is remembered so the next measure can react to a double or final bar
    // before it.
    ws.signs.previousLightHeavy = ws.signs.measureBarStyle == "light-heavy";
    ws.signs.previousLightLight = ws.signs.measureBarStyle == "light-light";
    ContinueEnding(ws);
    RecordForeColour(ws.view, kBlack);
    // m0 keeps the measure's left edge, because M becomes its right edge on the next line.
    const std::int32_t m0 = ws.M;
    ws.M += ws.W;
    if (ws.multiRestAhead == 0) { // no barline inside a multi-measure rest
        // Score units times 15 give twips; the barline runs from T + 40 down to BarBottom.
        RecordLine(ws.view, ws.M * 15.0, (ws.T + 40) * 15.0, ws.M * 15.0, ws.BarBottom() * 15.0, kBlack);
    }
    // Boxes are kept only for numbers from 0 to kMaxMeasureNumber, converted to device pixels; a
    // later measure with the same number overwrites the earlier box.
    if (ws.measureNumber >= 0 && ws.measureNumber <= kMaxMeasureNumber) {
        const DeviceMapping& map = ws.options.mapping;
        MeasureBox& box = ws.out.measureBoxes[static_cast<std::size_t>(ws.measureNumber)];
        box.left = map.LogicalToDeviceX(m0);
        box.top = map.LogicalToDeviceY(ws.T + 40);
        box.right = map.LogicalToDeviceX(ws.M);
        box.bottom = map.LogicalToDeviceY(ws.BarBottom());
    }
    FlushDirectionTexts(ws);
}

void WalkMeasure(WalkState& ws, pugi::xml_node measure) {
    ResetMeasure(ws, measure);
    for (pugi::xml_node child : measure.children()) {
        // Comments and text nodes between elements are skipped; unknown element names fall through
        // the chain and are ignored.
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view name = BaseName(child);
        if (name == "print") {
            StartSystem(ws, child);
        } else if (name == "attributes") {
            ReadAttributes(ws, child);
            ws.systemStart = false;
        } else if (name == "direction") {
            DrawDirection(ws, child);
        } else if (name == "backup") {
            ReadBackup(ws, child);
        } else if (name == "forward") {
            ReadForward(ws, child);
        } else if (name == "note") {
            DrawNote(ws, child);
            ws.systemStart = false;
        } else if (name == "barline") {
            DrawBarline(ws, child);
        }
    }
    // Runs for every measure, even one with no children.
    EndMeasure(ws);
}

// True as soon as any attributes in any measure declares more than one staff.
bool HasSeveralStaves(pugi::xml_node part) {
    for (pugi::xml_node measure : part.children()) {
        for (pugi::xml_node attributes : measure.children("attributes")) {
            if (ValueOf(attributes.child("staves")) > 1) {
                return true;
            }
        }
    }
    return false;
}

bool HasPrint(pugi::xml_node part) {
    for (pugi::xml_node measure : part.children()) {
        if (measure.child("print")) {
            return true;
        }
    }
    return false;
}

// Closing stores the running count, so EndOverlay can later resume recording after the first
// part's last command.
void BeginOverlay(WalkState& ws) {
    CloseBand(ws.view, ws.R); // the first part's last system, closed again at the end
    ws.overlay = true;
    ws.overlayIndex = -1;
    ws.signs.clefStaff = 2; // the part's clefs without a number belong to the lower staff
    ws.notes.s = 0;         // and so do its notes: not the staff the first part's last direction named
}

} // namespace

// When an overlay band was being written (overlayIndex 0 or more), its running count is saved
// first. Recording then returns to the last band with its stored count, so the next commands
// follow what that band already held.
void EndOverlay(WalkState& ws) {
    DisplayList& v = ws.view;
    if (ws.overlayIndex >= 0) {
        v.Bands[static_cast<std::size_t>(v.CurrentBand)].count = v.BandCommandCount;
    }
    v.CurrentBand = static_cast<std::int32_t>(v.Bands.size()) - 1;
    v.BandCommandCount = v.Bands.back().count;
    ws.overlay = false;
}

namespace {

void WalkPart(WalkState& ws, pugi::xml_node part, std::int32_t parts) {
    ClearBeamHook(ws);
    ws.systemStart = true;
    ws.multiRestAhead = 0;
    ws.partId = part.attribute("id").value();
    ws.measureInPart = 0;
    // The overlay applies only to the second part of exactly two parts, after the first part has
    // laid out systems, when this part has print elements and a single staff.
    if (ws.partIndex == 1 && parts == 2 && !ws.systems.empty() && HasPrint(part) && !HasSeveralStaves(part)) {
        BeginOverlay(ws);
    }
    for (pugi::xml_node child : part.children()) {
        if (BaseName(child) == "measure") {
            if (ws.R > kMaxScoreUnits || ws.M > kMaxScoreUnits) {
                break; // past any real page: the rest would leave 32 bits in twips
            }
            WalkMeasure(ws, child);
            ws.measureInPart += 1;
        }
    }
    if (ws.overlay) {
        EndOverlay(ws);
    }
    // Counted even for a part with no measures, so partIndex is the position among all part
    // elements.
    ws.partIndex += 1;
}

void Start(WalkState& ws) {
    ResetDisplayList(ws.view);
    Log(ws, "Enter DrawMusic");
    ws.results.ViewTop = ws.options.viewTop;
    // One default picture for each of the score's notes, to be filled while notes are drawn.
    ws.out.notes.assign(ws.score.Notes.size(), NotePicture{});
    // Insert boxes are converted in End; working on a copy leaves the score's own InsertBackup in
    // logical units.
    ws.out.inserts = ws.score.InsertBackup;
    ResetCurves(ws);
}

void End(WalkState& ws) {
    Log(ws, "End Parsing DrawMusic");
    CloseBand(ws.view, ws.R);
    ws.results.NotesCounted = ws.noteCounter;
    ws.out.viewTopShifted = ws.shiftFlag;
    // Boxes 0 to RangeEndMeasure are returned: an end of 12 gives 13 boxes, while -1 or less gives
    // none and a larger end stops at kMaxMeasureNumber.
    const std::int32_t last = std::clamp<std::int32_t>(ws.range.RangeEndMeasure, -1, kMaxMeasureNumber);
    ws.results.MeasureBoxes.assign(ws.out.measureBoxes.begin(), ws.out.measureBoxes.begin() + (last + 1));
    const DeviceMapping& map = ws.options.mapping;
    for (InsertRecord& r : ws.out.inserts) {
        const std::int32_t left = map.LogicalToDeviceX(r.BoxLeft), top = map.LogicalToDeviceY(r.BoxTop);
        const std::int32_t right = map.LogicalToDeviceX(r.BoxRight),
                           bottom = map.LogicalToDeviceY(r.BoxBottom);
        r.BoxLeft = left;
        r.BoxTop = top;
        r.BoxRight = right;
        r.BoxBottom = bottom;
    }
    Log(ws, "Exit DrawMusic");
}

// Starts at 1; the last scaling that has millimeters decides, and others are passed over.
double ZoomOf(pugi::xml_node score) {
    double zoom = 1;
    for (pugi::xml_node defaults : score.children()) {
        if (BaseName(defaults) == "defaults") {
            for (pugi::xml_node c : defaults.children()) {
                if (BaseName(c) == "scaling" && c.child("millimeters")) {
                    zoom = StaffZoom(c);
                }
            }
        }
    }
    return zoom;
}

// The document node itself, or its first descendant named score-partwise; with none, the empty
// node has no children, so DrawMusic still runs Start and End and returns an empty engraving.
pugi::xml_node FindScorePartwise(const pugi::xml_node& document) {
    if (BaseName(document) == "score-partwise") {
        return document;
    }
    return document.find_node([](pugi::xml_node n) { return BaseName(n) == "score-partwise"; });
}

} // namespace

double FileZoom(const pugi::xml_node& document) {
    return ZoomOf(FindScorePartwise(document));
}

EngraveResult DrawMusic(const ScoreTables& score, const PracticeRange& range, const pugi::xml_node& document,
                        const EngraveOptions& options) {
    EngraveResult result;
    WalkState ws(score, range, options, result);
    const pugi::xml_node scoreNode = FindScorePartwise(document);
    Start(ws);
    std::int32_t parts = 0;
    for (pugi::xml_node child : scoreNode.children()) {
        const std::string_view name = BaseName(child);
        if (name == "defaults") {
            ReadDefaults(ws.layout, child);
        } else if (name == "credit") {
            // Credits on other pages, or with no page attribute, are not read.
            if (std::string_view(child.attribute("page").value()) == "1") {
                ReadCredit(ws, child);
            }
        } else if (name == "part-list") {
            // Counts score-part entries only; a part element read before the part-list is walked
            // with a count of 0, so it is never overlaid.
            ws.N = 0;
            for (pugi::xml_node p : child.children()) {
                ws.N += BaseName(p) == "score-part";
            }
            parts = ws.N;
        } else if (name == "part") {
            WalkPart(ws, child, parts);
        }
    }
    End(ws);
    return result;
}

} // namespace scorvia
