#pragma once

// What the beams, tuplets, ties and slurs keep while one engraving walks the notes. Internal to
// the engraving library; the walk state owns one of each.

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scorvia {

constexpr int kTieKeys = 89;     ///< keys 0..88
constexpr int kBeamLevels = 4;   ///< drawn levels 1..4 (8th, 16th, 32nd, 64th)
constexpr int kSlurNumbers = 11; ///< slur numbers 0..10
constexpr int kSlursSplit = 4;   ///< slurs 1..4 collect note points and are split at system ends

/// One level of beam between its beginning and its end. x values are page x (the measure's left
/// edge included), so a beam may cross a barline; y values are stem ends, 119 - floor(V), which
/// the drawing offsets by the staff of the note that ends the segment.
struct BeamLevel {
    std::int32_t startX = 0, startY = 0;
    std::int32_t endX = 0, endY = 0;
    std::int32_t startStaff = 0;
    std::int32_t startSystemTop = 0; ///< the system the segment began in
    std::string startStem;           ///< emptied once the segment is drawn
    bool complete = false;           ///< the end was read; drawn after this note's stem
    bool hookPending = false;        ///< a forward hook waits for the next beam element
};

/// The beams of one voice on one staff: two voices may interleave their groups in the file, each
/// going on where the other's `backup` left it.
struct BeamState {
    std::int32_t voice = 0, staff = 0;             ///< whose beams these are
    bool open = false;                             ///< level 1 has begun and not yet ended
    std::array<BeamLevel, kBeamLevels + 1> levels; ///< index 1..4
    bool beginsHere = false;                       ///< a level began at the note being read
    bool began = false;      ///< a beam began at a chord note; cleared with level 1's segment
    pugi::xml_node hookNote; ///< the note of the latest forward hook
    /// A score without stem heights: the stem ends of the group being drawn, by note.
    std::vector<std::pair<pugi::xml_node, double>> groupEnds;
    pugi::xml_node groupStart;  ///< the note whose group groupEnds holds
    std::int32_t stemShift = 0; ///< G: 12 when a down-stem chord's beam stands on its other stem
};

/// The tuplet being read (tuplets are not nested).
struct TupletState {
    std::string placement;
    bool showNumber = false;
    bool bracket = true; ///< false when the file says bracket="no"
    std::string number;  ///< the number the tuplet element gives (tuplet-actual), if any
    std::int32_t startX = 0, height = 0, endX = 0;
};

/// Open ties by key.
struct TieState {
    std::array<std::int32_t, kTieKeys> pendingStartX{};
    std::array<std::int32_t, kTieKeys> pendingOrientation{};
    std::array<std::int32_t, kTieKeys> readyStartX{};
    std::array<std::int32_t, kTieKeys> readyOrientation{};
    std::array<std::int32_t, kTieKeys> baseY{}; ///< Y - 5P of the latest note of the key
    std::array<std::int32_t, kTieKeys> step{};
    std::array<std::int32_t, kTieKeys> staff{};
    std::array<std::int32_t, kTieKeys> voice{}; ///< voice of the open tie's first note
};

/// A note under a slur: its box (left, right, top, bottom), which the curve must not cross, the
/// head and stem end heights and the system it stands in.
struct SlurPoint {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    std::int32_t head = 0;
    std::int32_t stemEnd = 0;
    std::int32_t systemTop = 0;
};

/// One numbered slur between its starting and stopping elements. A scaled value is an attribute
/// times the page scale, rounded.
struct SlurState {
    std::int32_t startX = 0, startY = 0; ///< startX >= 1: the slur is open
    std::int32_t endX = 0, endY = 0;
    std::int32_t control1 = 0, control2 = 0; ///< inner control heights without Bezier values
    std::int32_t startBezierX = 0, startBezierY = 0;
    std::int32_t stopBezierX = 0, stopBezierY = 0;
    std::string placement;
    std::int32_t staff = 0;
    std::int32_t H = 0; ///< the height default-y values are measured from
    std::int32_t startDx = 0, startDy = 0;
    std::int32_t stopDx = 0, stopDy = 0;
    std::vector<SlurPoint> points = std::vector<SlurPoint>(1); ///< entry 0 is empty
    std::int32_t voice = 0;                                    ///< 0: free
    std::string stopStem;
};

using SlurTable = std::array<SlurState, kSlurNumbers>;

} // namespace scorvia
