#pragma once

#include "layout/rational_time.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scorvia::layout {

/// One `note` element as the layout sees it: where it falls in time, on which staff the
/// engraving draws it and at which staff position, and what it needs room for.
struct NoteItem {
    pugi::xml_node node;
    Rational onset;    ///< quarters from the measure start
    Rational duration; ///< quarters; 0 for grace notes
    int staff = 1;     ///< the part's staff number (1-based)
    int drawStaff = 1; ///< 1 or 2: the staff the engraving draws the note on
    int voice = 1;
    int position = 0;   ///< staff position as drawn: 0 is middle C under a G clef on the upper staff
    int clefOffset = 0; ///< what the engraving adds to the note's diatonic step on its staff
    int graceIndex = 0; ///< grace notes: 1 for the one nearest its main note, 2 before it, ...
    int dots = 0;
    int column = -1;    ///< index of the measure column the note stands in (grace notes: the main note's)
    int chordHead = -1; ///< index (in the measure's notes) of the first note of its chord
    int headSide = 0;   ///< -1 left of the stem, 1 right of it: a head a second away from its chord's
    std::string type;
    bool chord = false;
    bool grace = false;
    bool rest = false;
    bool printed = true;
    bool accidental = false;
    bool hasX = false;
    bool hasStem = false;
    bool hasStemY = false;
    bool hasBeam = false;
    bool hasDisplayStep = false;
    bool measureRest = false;    ///< a whole rest or a rest with measure="yes"
    bool crossStaffBeam = false; ///< in a beamed group that changes staff: its stems lie between the staves
};

/// What changes at a point of the measure: a clef, key or time signature.
struct SignChange {
    Rational onset;
    bool clef = false;
    bool key = false;
    bool time = false;
    int keyAccidentals = 0; ///< accidentals the key signature prints (its own and its naturals)
};

/// One part's `measure` element.
struct PartMeasure {
    pugi::xml_node node;
    std::vector<NoteItem> notes;
    std::vector<SignChange> changes;
    Rational end; ///< the furthest point any voice reached
    double width = 0;
    bool hasWidth = false;
    bool hasPrint = false;
    bool breakBefore = false;    ///< a print that starts a new system or page
    bool printAdded = false;     ///< the pass added this measure's print
    int fifthsInForce = 0;       ///< key at the measure start (after its own changes at the start)
    int beats = 4, beatType = 4; ///< time signature in force
    bool timeAtStart = false;
    bool keyAtStart = false;
    bool clefAtStart = false;
    int multipleRest = 0; ///< measures a multi-measure rest starting here stands for
};

struct PartModel {
    pugi::xml_node node;
    std::vector<PartMeasure> measures;
    int staves = 1;
};

/// The parsed score: parts and their measures, with exact onsets. Measures are matched across
/// parts by their order.
struct ScoreModel {
    pugi::xml_node score;
    std::vector<PartModel> parts;
    std::size_t measureCount = 0;
    bool hasDefaults = false;
    bool hasAnyBeam = false;
    bool hasAnyBreak = false;
};

/// Reads the document into the model. Never fails: what is missing or unreadable is skipped.
ScoreModel ReadScoreModel(pugi::xml_node score);

/// Lenient number of a text: a leading number, anything after it ignored, 0 when none.
double LeadingNumber(const char* text);

/// The element's name without a namespace prefix.
std::string_view BaseNameOf(pugi::xml_node node);

/// First child element with this base name.
pugi::xml_node ChildNamed(pugi::xml_node node, std::string_view name);

} // namespace scorvia::layout
