#pragma once

// The state one engraving walk keeps, shared by the driver and the steps it calls. Internal to
// the engraving library.

#include "engrave/curve_state.h"
#include "engrave/display_list.h"
#include "engrave/draw_music.h"
#include "engrave/page_layout.h"
#include "state/engraving.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scorvia {

class Canvas;

constexpr int kVoices = 9; ///< voices 0..8

/// Time within a measure. The 48 ticks a quarter of the note table cannot count files of 256 or
/// 768 divisions (a tick per division would round to nothing), so the walk keeps a finer clock in
/// which every usual division (powers of two up to 1024, triplets, quintuplets, 7, 11, 13, 19)
/// counts exactly; ratios of times come out as with the ticks wherever those were exact.
using MeasureTime = std::int64_t;
constexpr MeasureTime kTimePerQuarter = 13145932800; // 2^10 3^3 5^2 7 11 13 19
/// Times stay within this, so no sum of a hostile file's durations overflows.
constexpr MeasureTime kTimeLimit = MeasureTime{1} << 50;

/// A duration the file gives in divisions, as measure time.
inline MeasureTime TimeOf(double duration, double timePerDivision) {
    const double t = duration * timePerDivision;
    if (!(t == t)) {
        return 0;
    }
    return static_cast<MeasureTime>(std::nearbyint(std::clamp<double>(t, -kTimeLimit, kTimeLimit)));
}

/// a + b kept within the limit.
inline MeasureTime AddTime(MeasureTime a, MeasureTime b) {
    return std::clamp<MeasureTime>(a + b, -kTimeLimit, kTimeLimit);
}

/// A clef change inside a measure: from this time of the measure on, the staff's notes take the
/// new offset.
struct ClefChange {
    std::int32_t staff = 1;
    MeasureTime time = 0; ///< from the measure's start
    std::int32_t offset = 0;
};

/// A note of the current measure that the file places, by the time it starts.
struct OnsetX {
    MeasureTime time = 0;   ///< from the measure's start
    std::int32_t staff = 0; ///< 0 when the note names no staff
    double x = 0;           ///< default-x, tenths
    bool accidental = false;
    bool rest = false;
    pugi::xml_node element;
    std::int32_t order = 0; ///< place in the measure, in document order
    std::int32_t voice = 0;
    std::string pitch;   ///< step and octave, empty for a rest
    bool chord = false;  ///< the note belongs to a chord of several notes
    bool hollow = false; ///< a half or whole note
    bool dotted = false;
};

/// The accidental columns of the chord being drawn.
struct ChordPlan {
    std::vector<pugi::xml_node> notes; ///< the chord's notes with an accidental
    std::vector<std::int32_t> columns; ///< their columns, 0 next to the heads
    double left = 0;                   ///< the leftmost default-x of the chord, tenths
};

/// The placed notes of the current measure, read before the measure is walked.
struct MeasureOnsets {
    std::vector<OnsetX> placed; ///< in time order
    MeasureTime end = 0;        ///< the latest time the measure reaches
    /// Where each note stands in `placed`, by its element: a measure may hold thousands of notes,
    /// and each note looks itself up.
    std::unordered_map<const void*, std::size_t> indexOf;
};

/// Clefs, keys and time signatures in force, and what a system start found.
/// A clef as the file writes it: its sign ("G", "F", "C"; empty for none), the staff line it
/// stands on (1 is the bottom line; 0 takes the sign's usual line) and its octave change.
struct Clef {
    std::string sign;
    std::int32_t line = 0;
    std::int32_t octave = 0;
};

struct SignState {
    std::int32_t clefStaff = 1;
    Clef clef1, clef2; ///< by staff; the sign is empty while the system's own attributes draw it
    std::int32_t clefOffset1 = 0, clefOffset2 = 0;
    std::array<std::int32_t, 3> measureStartOffset{}; ///< by staff 1, 2: the offsets the measure began with
    std::int32_t keyOffset1 = 0, keyOffset2 = 0;
    std::int32_t keyFifths = 0;
    std::int32_t keyCancel = 0;
    std::int32_t keyWidth = 0;
    std::int32_t headerEnd = 0;          ///< right edge of the clef, key and time at the system's start
    std::vector<ClefChange> clefChanges; ///< the changes of the current measure, in order
    MeasureTime cursor = 0;              ///< the measure's time where the next element stands
    MeasureTime lastNoteStart = 0;       ///< time of the last note that was not a chord member
    bool startHadTime = false;           ///< the first attributes of the system held a time
    bool startHadKey = false;            ///< ...and a key
    bool previousLightHeavy = false;     ///< the last measure ended with a light-heavy bar
    bool previousLightLight = false;
    std::string measureBarStyle; ///< the bar style read in the current measure
};

/// The chord, stem and flag state that carries from note to note, and the note values that
/// later notes reuse when they lack them.
struct NoteState {
    std::int32_t s = 0;     ///< staff number: the latest `staff` read anywhere
    std::int32_t Y = 0;     ///< staff origin of the notes
    std::int32_t X = 0;     ///< default-x of the latest note that had one
    double V = 0;           ///< stem value: default-y of the stem times the scale
    bool stemYSeen = false; ///< a stem with default-y has been read in this engraving
    std::string stemText;
    bool chordMember = false;
    bool chordContinuing = false;
    bool firstAtX = true;
    bool beamed = false;
    bool beamedCarry = false;
    bool carriesFlag = false;
    bool chordFlagged = false; ///< a note of the chord being read has carried the flag
    std::int32_t chordRefX = 0;
    std::int32_t dotShift = 0;
    std::int32_t accidentalShift = 0;
    std::int32_t accidentalExtraShift = 0;
    std::int32_t stemBaseX = 0;
    std::int32_t ledgerExtra = 0;
    std::int32_t clefOffset = 0; ///< clef offset worked out at the latest `staff` of a note
    std::int32_t voice = 0;      ///< the voice in force
    // the note drawn last
    bool drawnInMeasure = false;
    std::int32_t lastDuration = 0;
    std::int32_t lastVoice = 0;
    double lastX = 0; ///< scaled default-x
    // tuplet numbers read from time-modification
    std::int32_t actualNotes = 0, normalNotes = 0;
};

/// Where a system of the first part was drawn, for a second part drawn into the same systems.
struct SystemRecord {
    std::int32_t band = 0;
    std::int32_t T = 0; ///< system top
    std::int32_t L = 0; ///< system left
};

/// An octave-shift bracket on one staff, from its start direction to its stop.
struct OctaveBracket {
    std::int32_t startOffset = 0, stopOffset = 0;
    std::int32_t startX = 0, stopX = 0;
    std::int32_t dy = 0;
    std::int32_t duration = 0;
    bool open = false;  ///< a start has been drawn and no stop yet
    bool below = false; ///< an 8vb: under the staff, its tick pointing up
};

/// A hairpin from its start direction to its stop.
struct WedgeStart {
    std::int32_t x = 0, dy = 0, spread = 0, centreY = 0, systemTop = 0;
    std::int32_t colour = 0; ///< the starting wedge's colour, black unless the file says
};

/// One text of a direction, waiting for its place: words, dynamics and metronome marks are
/// recorded at the end of their measure, once the notes they must not cover are known.
struct DirectionText {
    std::string font;
    double size = 30;
    bool bold = false, italic = false;
    std::string text;
    double x = 0, y = 0;      ///< score units, top-left of the text cell
    std::int32_t colour = -1; ///< the file's colour, or -1 to draw with the pen in use
};

/// The texts of one direction and the box they cover (score units); they move together.
struct DirectionGroup {
    std::vector<DirectionText> texts;
    double left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t staff = 1;
};

/// A box already taken on the current system.
struct TakenBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

/// What directions keep between elements: the words and metronome values the next direction
/// reuses, the open wedge and octave brackets, and the texts still to be placed.
struct DirectionState {
    std::int32_t lastWordsDy = 0;
    std::int32_t lastWordsWidth = 0; ///< twips
    double lastWordsX = 0;
    WedgeStart wedge;
    std::array<OctaveBracket, 4> octave{}; ///< by staff 0..3
    std::vector<DirectionGroup> pending;   ///< this measure's texts
    std::vector<TakenBox> taken;           ///< texts placed on the current system
    std::int32_t takenSystemTop = -1;      ///< the system those boxes belong to
    std::int32_t measureFirstNote = 0;     ///< note index of the measure's first note
    /// The x (score units) of the last note drawn on each staff 0..3 and the system it stood on.
    std::array<std::int32_t, 4> lastNoteX{};
    std::array<std::int32_t, 4> lastNoteSystem{-1, -1, -1, -1};
    std::int32_t lastAnyNoteX = 0;
    std::int32_t lastAnyNoteSystem = -1;
    // an arpeggio across a chord
    bool arpeggioOpen = false;
    std::int32_t arpeggioP0 = 0, arpeggioX0 = 0, arpeggioA = 0;
};

/// Everything one call of DrawMusic keeps while it walks the document.
struct WalkState {
    WalkState(const ScoreTables& s, const PracticeRange& r, const EngraveOptions& o, EngraveResult& result);

    const ScoreTables& score; ///< read only: the walk's own findings go to out
    const EngraveOptions& options;
    EngraveResult& out;
    DisplayList& view;    ///< out.list
    Engraving& results;   ///< out.engraving
    PracticeRange& range; ///< out.range, which starts as the given range
    bool wholeScore;
    Canvas* canvas; ///< for measuring text; may be null

    /// The picture record of a note index, null outside the table.
    NotePicture* Picture(std::int32_t note) {
        return note >= 0 && static_cast<std::size_t>(note) < out.notes.size()
                   ? &out.notes[static_cast<std::size_t>(note)]
                   : nullptr;
    }
    /// The reader's record of a note index, null outside the table.
    const NoteRecord* Note(std::int32_t note) const {
        return note >= 0 && static_cast<std::size_t>(note) < score.Notes.size()
                   ? &score.Notes[static_cast<std::size_t>(note)]
                   : nullptr;
    }

    PageLayout layout;
    std::int32_t N = 0; ///< staff count
    std::int32_t R = 0; ///< running height
    std::int32_t T = 0, Y1 = 0, Y2 = 0, S = 0, L = 0, E = 0, M = 0, W = 0;
    std::int32_t previousT = 0, previousS = 0; ///< the system before the current one
    std::int32_t partOrigin = 0;
    std::string partId;
    std::int32_t noteCounter = 0;
    std::size_t nextInsert = 0; ///< the insert record the next realization direction owns
    std::array<std::int32_t, kVoices> voiceTime{};
    std::array<std::int32_t, kVoices> measureVoiceTime{};
    std::int32_t lastBackup = 0;
    std::int32_t unitsPerDivision = 0; ///< note-table ticks, for the durations the repeat table keeps
    double timePerDivision = 0;        ///< measure time
    bool creditsPending = true;
    std::int32_t creditCounter = 0;
    bool laterSystem = false;
    bool systemStart = false; ///< set from a system start until its attributes have been walked
    bool shiftFlag = false;
    std::int32_t dynamicsValue = 80;
    bool endingOpen = false;
    std::int32_t openEndingMeasure = 0;
    std::int32_t lastEndingY = 0;   ///< default-y of the ending drawn last
    bool endingBracketOpen = false; ///< an ending's bracket goes on over the next measures
    bool endingInMeasure = false;   ///< the current measure has drawn its own part of a bracket

    // A second single-staff part with its own system breaks is drawn as the lower staff of the
    // first part's systems (the two hands of a piano written as two parts).
    std::int32_t partIndex = 0;
    std::vector<SystemRecord> systems; ///< systems of the first part
    bool overlay = false;
    std::int32_t overlayIndex = -1;

    // the measure being walked
    pugi::xml_node measure;
    std::int32_t measureNumber = 0;
    std::int32_t measureInPart = 0; ///< 0 for the part's first measure, whatever its number
    /// A system start here ends an earlier system of the part, which takes the courtesy signs.
    bool HasEarlierSystem() const { return measureNumber > 1 && measureInPart > 0; }
    double measureWidth = 0; ///< the width attribute, unscaled
    std::int32_t multipleRest = 0;
    std::int32_t multiRestAhead = 0; ///< measures still to come under a multi-measure rest
    bool multiRestCovered = false;   ///< the current measure lies under one: its rests are not drawn

    std::array<std::int32_t, 4> octaveSteps{}; ///< by staff 0..3
    std::array<std::string, 4> octaveType;

    SignState signs;
    MeasureOnsets onsets;
    ChordPlan chordPlan;
    NoteState notes;
    TieState ties;
    std::vector<BeamState> beamStates = std::vector<BeamState>(1); ///< by voice and staff
    std::size_t beamIndex = 0;                                     ///< the note's entry
    TupletState tuplet;
    SlurTable slurs;
    DirectionState directions;

    /// The beams of the voice the note being read belongs to (see SelectBeams).
    BeamState& Beams() { return beamStates[beamIndex]; }

    /// Measure width in score units, unrounded.
    double ScaledWidth() const { return measureWidth * layout.scale; }
    /// Bottom of the system's barlines.
    std::int32_t BarBottom() const { return T + N * 40 + 40 + S; }
};

/// The staff a `staff` element or a clef's number means: a second part drawn on the lower staff
/// calls its only staff 1.
inline std::int32_t OwnStaff(const WalkState& ws, std::int32_t number) {
    return ws.overlay && number == 1 ? 2 : number;
}

/// Writes a line to the diagnostic log while tracing is on.
void Log(const WalkState& ws, std::string_view message);

// --- steps of the walk, one file each ---------------------------------------------------------

// system_start.cpp
void StartSystem(WalkState& ws, pugi::xml_node print);
// draw_music.cpp: the second part leaves the first part's systems
void EndOverlay(WalkState& ws);

// barlines.cpp
void DrawBarline(WalkState& ws, pugi::xml_node barline);
/// At a measure's end: the line of an ending that spans the measure without a sign of its own.
void ContinueEnding(WalkState& ws);

// clefs_keys_times.cpp
void ReadClef(WalkState& ws, pugi::xml_node clef, pugi::xml_node attributes);
void ReadKey(WalkState& ws, pugi::xml_node key);
void ReadTime(WalkState& ws, pugi::xml_node time);
std::int32_t DrawKeySignature(WalkState& ws, std::int32_t fifths, std::int32_t cancel, std::int32_t x,
                              std::int32_t y1, std::int32_t y2);
void CheckSystemStartAttributes(WalkState& ws, pugi::xml_node attributes);
void DrawSystemStartSigns(WalkState& ws);
/// The clef offset in force on a staff at a time of the current measure.
std::int32_t ClefOffsetAt(const WalkState& ws, std::int32_t staff, MeasureTime time);

// note_step.cpp
void DrawNote(WalkState& ws, pugi::xml_node note);

// measure_onsets.cpp
void ScanMeasureOnsets(WalkState& ws, pugi::xml_node measure);
/// The x (tenths from the measure's left edge) of a time of the current measure on a staff: the
/// leftmost note starting then (on that staff when there is one), else in proportion between
/// the neighbouring placed times, from startX at the measure's start to its right end.
double OnsetXAt(const WalkState& ws, MeasureTime time, std::int32_t staff, double startX);

// range_colour.cpp
/// The note's colour for the practice range; with the whole score, its measure fields.
std::int32_t RangeColour(WalkState& ws);
void WriteMeasureFields(WalkState& ws);

// directions.cpp
void DrawDirection(WalkState& ws, pugi::xml_node direction);
void ContinueOctaveShifts(WalkState& ws);
/// Places and records the words, dynamics and metronome marks of the measure just walked.
void FlushDirectionTexts(WalkState& ws);
/// Marks a box of the current system as taken, so that later words and dynamics keep clear of it.
void TakeBox(WalkState& ws, const TakenBox& box);
/// Width of a text in score units in a font, from the canvas when there is one.
double MeasureText(WalkState& ws, const std::string& text, const std::string& font, double size, bool bold,
                   bool italic);

// credits.cpp
void ReadCredit(WalkState& ws, pugi::xml_node credit);
void DrawCredits(WalkState& ws);
// curves.cpp: ties, and the ties and slurs a system break splits
void ResetCurves(WalkState& ws);
void ReadTie(WalkState& ws, pugi::xml_node tied, std::int32_t note);
void DrawTieStep(WalkState& ws, std::int32_t note, std::int32_t staffPosition);
/// Draws the open ties and slurs to the right edge of the system just finished (called before
/// the next system's geometry replaces it).
void EndSystemCurves(WalkState& ws);
/// Restarts them at the left of the new system.
void ContinueCurves(WalkState& ws);
// slurs.cpp
void ReadSlur(WalkState& ws, pugi::xml_node note, pugi::xml_node slur, std::int32_t staffPosition);
void AddSlurPoints(WalkState& ws, std::int32_t voice, std::int32_t staffPosition);
void EndSystemSlurs(WalkState& ws, std::int32_t right);
void ContinueSlurs(WalkState& ws);
// beams.cpp
void ClearBeamHook(WalkState& ws);
/// Makes the beams of the note's voice and staff the ones its beam elements and stem use; a note
/// that continues a beam its voice began on the other staff joins that beam.
void SelectBeams(WalkState& ws, pugi::xml_node note);
void ClearBeamCompletion(WalkState& ws);
void ReadBeam(WalkState& ws, pugi::xml_node beam);
void ReadTuplet(WalkState& ws, pugi::xml_node tuplet, std::int32_t staffPosition, bool pitched);
void UpdateTupletHeight(WalkState& ws, std::int32_t staffPosition);
std::int32_t StemShift(WalkState& ws, std::int32_t x, bool isWhole);
void DrawBeams(WalkState& ws, std::int32_t colour, bool grace);
/// In a score without stem heights: the stem value V that ends the stem of a beamed note on its
/// group's straight beam; false when the note is in no such group.
bool BeamedStemValue(WalkState& ws, pugi::xml_node note, double& V);
// note_signs.cpp
/// A fingering or stopped mark, drawn with the note's signs.
struct FingerMark {
    std::string text;
    std::int32_t fx = 0, fy = 0;
    bool hasY = false;
    bool below = false;
};
struct NoteSigns {
    std::int32_t code = 0;
    std::int32_t mark = 0;
    bool markBelow = false;
    bool placement = false;
    bool placementGiven = false; ///< the sign says above or below itself
    bool up = false;
    std::int32_t dx = 0, dy = 0; ///< the sign's offset, score units
    bool hasY = false;           ///< the sign gives its own height
    bool arpeggio = false;
    std::int32_t arpeggioX = 0;
    bool arpeggioHasX = false;
    std::vector<FingerMark> fingers;
};
void ReadNoteSign(WalkState& ws, NoteSigns& signs, pugi::xml_node child, pugi::xml_node note);
void DrawNoteSigns(WalkState& ws, NoteSigns& signs, std::int32_t staffPosition, std::int32_t note,
                   bool isRest);

} // namespace scorvia
