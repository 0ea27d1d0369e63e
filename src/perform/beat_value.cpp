/*
 * Derives tempo figures from a time signature and a metronome beat unit. TempoBeatFactor picks a
 * quarter-note factor from the signature's denominator and counts, and from the unit. GetBeatValue
 * looks for a reference note near the start of the note table. It scales that note's tick duration
 * by a factor found from the note's type name and the unit's column, and rounds the result with
 * nearest. The two functions share no state.
 */
#include "perform/beat_value.h"

#include "model/nearest.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace scorvia {

namespace {

/// The leading whole number of a text, as a number box reads it; 0 when there is none.
std::int32_t LeadingNumber(std::string_view text) {
    // from_chars takes a leading minus but not a plus. Text that starts with anything else, or
    // whose number does not fit in 32 bits, gives 0.
    const std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) {
        return 0;
    }
    std::int32_t value = 0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return result.ec == std::errc{} ? value : 0;
}

/// Beat units per note of a type, by unit column "h", "q", "e", each undotted then dotted.
struct TypeFactors {
    std::string_view type;
    std::array<double, 6> factor; // h, q, e, dotted h, dotted q, dotted e
};

// In each row the undotted factors halve from the h column to the e column. Each dotted factor is
// one and a half times the undotted one in the same column, so an eighth note with a dotted "q"
// unit reads 3.
constexpr std::array<TypeFactors, 6> kTypeFactors{{
    {"64th", {32, 16, 8, 48, 24, 12}},
    {"32nd", {16, 8, 4, 24, 12, 6}},
    {"16th", {8, 4, 2, 12, 6, 3}},
    {"eighth", {4, 2, 1, 6, 3, 1.5}},
    {"quarter", {2, 1, 0.5, 3, 1.5, 0.75}},
    {"half", {1, 0.5, 0.25, 1.5, 0.75, 0.375}},
}};

// Any other text gives -1, and GetBeatValue then returns 0.
int UnitColumn(std::string_view unit) {
    if (unit == "h") {
        return 0;
    }
    if (unit == "q") {
        return 1;
    }
    if (unit == "e") {
        return 2;
    }
    return -1;
}

} // namespace

// Switches on the denominator's leading number. A 2 accepts only "h" or "q". A 4 treats every unit
// other than "h" and "e" as a quarter. An 8 gives 1.5 for 6, 9 or 12 beats or any dotted unit, 1
// for 3 beats, and 0.5 otherwise, so undotted 5/8 gives 0.5. Denominators other than 1, 2, 4, 8
// and 16 give no factor.
std::optional<double> TempoBeatFactor(std::string_view timeBeats, std::string_view timeBeatType,
                                      std::string_view beatUnit, bool beatUnitDotted) {
    const std::int32_t beats = LeadingNumber(timeBeats);
    switch (LeadingNumber(timeBeatType)) {
    case 1:
        return 4.0;
    case 2:
        if (beatUnit == "h") {
            return 2.0;
        }
        if (beatUnit == "q") {
            return 1.0;
        }
        return std::nullopt;
    case 4:
        if (beatUnit == "h") {
            return 2.0;
        }
        return beatUnit == "e" ? 0.5 : 1.0;
    case 8:
        if (beats == 6 || beats == 9 || beats == 12 || beatUnitDotted) {
            return 1.5;
        }
        return beats == 3 ? 1.0 : 0.5;
    case 16:
        return 0.25;
    default:
        return std::nullopt;
    }
}

std::int32_t GetBeatValue(const NoteTable& notes, std::int32_t noteCount, std::string_view beatUnit,
                          bool beatUnitDotted) {
    // The search stops at index 10, at the last counted note or at the table's end, whichever
    // comes first. A noteCount of 0 makes last -1, and no note is examined.
    const std::int32_t last =
        std::min<std::int32_t>({10, noteCount - 1, static_cast<std::int32_t>(notes.size()) - 1});
    const NoteRecord* reference = nullptr;
    for (std::int32_t i = 0; i <= last; ++i) {
        const NoteRecord& r = notes[static_cast<std::size_t>(i)];
        // A TieStartX of -1 is read as no tie starting here, so tied notes are passed over
        // together with tie ends and notes of no duration.
        if (r.Duration > 0 && r.TieStartX == -1 && !r.IsTieStop) {
            reference = &r;
            break;
        }
    }
    const int column = UnitColumn(beatUnit);
    if (reference == nullptr || column < 0) {
        return 0;
    }
    for (const TypeFactors& t : kTypeFactors) {
        if (t.type != reference->TypeName) {
            continue;
        }
        // A dotted unit reads the column three places further on: a quarter reference with a
        // dotted "e" unit picks 0.75.
        double factor = t.factor[static_cast<std::size_t>(column + (beatUnitDotted ? 3 : 0))];
        // Example: a dotted quarter of 720 ticks with unit "q" gives 720 × 1 × 2/3 = 480. With a
        // dotted "q" unit the undotted factor 1 is used, and the result stays 720.
        if (reference->DotX != 0) {
            // A dotted reference lasts one and a half times its type.
            factor = beatUnitDotted ? t.factor[static_cast<std::size_t>(column)] : factor * 2.0 / 3.0;
        }
        return nearest(reference->Duration * factor);
    }
    // A type name outside the six rows has no factor, so the result is 0.
    return 0;
}

} // namespace scorvia
