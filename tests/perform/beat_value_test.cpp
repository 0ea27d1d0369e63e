/*
 * Tests the two beat-length helpers. TempoBeatFactor takes a time signature and a tempo unit
 * letter, with a dotted flag, and returns how many of the signature's beats that unit spans, or
 * none where it cannot be expressed. GetBeatValue finds the first plain, untied note with a known
 * type and scales its tick duration into ticks per tempo unit. It returns 0 when no note
 * qualifies.
 */
#include "perform/beat_value.h"

#include <gtest/gtest.h>

#include <optional>

namespace scorvia {
namespace {

TEST(BeatValue, TempoFactorTable) {
    struct Case {
        const char *beats, *beatType, *unit;
        bool dotted;
        std::optional<double> factor;
    };
    // Examples: in 6/8 a quarter spans one and a half eighth beats, so 1.5. In 4/4 an eighth is
    // half a beat, so 0.5. In 2/2 an eighth has no factor, and empty signature strings give none
    // either.
    const Case cases[] = {
        {"4", "1", "q", false, 4.0},        {"2", "2", "h", false, 2.0},
        {"2", "2", "q", false, 1.0},        {"2", "2", "e", false, std::nullopt},
        {"4", "4", "h", false, 2.0},        {"4", "4", "e", false, 0.5},
        {"4", "4", "q", true, 1.0},         {"6", "8", "q", false, 1.5},
        {"12", "8", "e", false, 1.5},       {"5", "8", "q", true, 1.5},
        {"3", "8", "e", false, 1.0},        {"5", "8", "e", false, 0.5},
        {"7", "16", "q", false, 0.25},      {"3", "32", "q", false, std::nullopt},
        {"", "", "q", false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TempoBeatFactor(c.beats, c.beatType, c.unit, c.dotted), c.factor)
            << c.beats << "/" << c.beatType << " " << c.unit << (c.dotted ? "." : "");
    }
}

// A nonzero DotX is what marks a note as dotted; 100 is only a nonzero value.
NoteRecord Note(const char* type, std::int32_t duration, bool dotted = false) {
    NoteRecord r;
    r.TypeName = type;
    r.Duration = duration;
    r.DotX = dotted ? 100 : 0;
    return r;
}

TEST(BeatValue, TicksPerBeatFromTheFirstPlainNote) {
    struct Case {
        const char* what;
        NoteTable notes;
        const char* unit;
        bool dotted;
        std::int32_t ticks;
    };
    NoteRecord tieStart = Note("quarter", 48);
    tieStart.TieStartX = 300;
    NoteRecord tieStop = Note("half", 96);
    tieStop.IsTieStop = true;
    // Examples: an eighth of 24 ticks makes a quarter 48, so a dotted quarter is 72. A dotted
    // quarter of 72 ticks has its dot taken off, giving 48 per quarter. A whole note, a "w" unit
    // or a zero duration all give 0.
    const Case cases[] = {
        {"quarter counted in quarters", {Note("quarter", 48)}, "q", false, 48},
        {"eighth counted in dotted quarters", {Note("eighth", 24)}, "q", true, 72},
        {"dotted quarter counted in dotted quarters", {Note("quarter", 72, true)}, "q", true, 72},
        {"dotted quarter counted in quarters", {Note("quarter", 72, true)}, "q", false, 48},
        {"sixteenth counted in dotted eighths", {Note("16th", 12)}, "e", true, 36},
        {"half counted in halves", {Note("half", 96)}, "h", false, 96},
        {"tied notes are passed over", {tieStart, tieStop, Note("eighth", 24)}, "h", false, 96},
        {"unknown type", {Note("whole", 192)}, "q", false, 0},
        {"unknown unit", {Note("quarter", 48)}, "w", false, 0},
        {"nothing qualifies", {Note("quarter", 0)}, "q", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetBeatValue(c.notes, static_cast<std::int32_t>(c.notes.size()), c.unit, c.dotted), c.ticks)
            << c.what;
    }
    // The first eleven notes have duration 0, so none of them qualifies and the twelfth is never
    // reached.
    NoteTable late(12, Note("quarter", 0));
    late[11] = Note("quarter", 48);
    EXPECT_EQ(GetBeatValue(late, 12, "q", false), 0); // only the first eleven notes are looked at
}

} // namespace
} // namespace scorvia
