#pragma once

// Musical time as exact fractions of a quarter note, so that divisions that do not divide the tick
// grid, and divisions that change in the middle of a part, never accumulate rounding.

#include <cstdint>
#include <optional>
#include <string_view>

namespace scorvia {

/// A decimal number as written in the file, held exactly as num / den (den a power of ten).
struct Decimal {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

/// The file's decimal text ("12", " 0.5 ", "-3") exactly; other numeric forms ("1e2") through a
/// double, rounded to a millionth. No value for text that is not a number or does not fit.
std::optional<Decimal> ParseDecimal(std::string_view text);

/// A time or length in quarter notes, never negative: num / den. The value stays at most
/// kMaxQuarters (the last whole quarter whose tick still fits 32 bits): an operation whose exact
/// result would pass it gives no value, so the caller can skip it. Denominators stay at most
/// kMaxDenominator; a result that would need more is rounded to a multiple of 1 / kMaxDenominator,
/// far below a tick. Fractions are not reduced while they fit, so a part that keeps its divisions
/// adds numerators only.
class ExactTime {
public:
    static constexpr std::int64_t kMaxQuarters = 2147483647 / 48;
    static constexpr std::int64_t kMaxDenominator = std::int64_t{1} << 31;

    constexpr ExactTime() = default;

    /// length / divisions in quarters: the time a duration of `length` divisions takes. A negative
    /// length counts as 0; divisions must be above 0.
    static std::optional<ExactTime> Quotient(Decimal length, Decimal divisions);

    std::optional<ExactTime> Plus(ExactTime other) const;
    /// This time less d, but not below floor.
    ExactTime MinusAtLeast(ExactTime d, ExactTime floor) const;

    /// The nearest tick (1/48 quarter), halves to the even tick.
    std::int32_t Ticks() const;

    std::int64_t Num() const { return m_num; }
    std::int64_t Den() const { return m_den; }

    friend bool operator<(ExactTime a, ExactTime b);
    friend bool operator==(ExactTime a, ExactTime b);
    friend ExactTime Max(ExactTime a, ExactTime b) { return a < b ? b : a; }

private:
    __extension__ typedef __int128 Wide;
    /// num / den with num >= 0 and den > 0, brought within the limits; no value when too large.
    static std::optional<ExactTime> FromWide(Wide num, Wide den);
    /// a + sign * b; no value when negative or too large.
    static std::optional<ExactTime> Combine(ExactTime a, ExactTime b, int sign);

    std::int64_t m_num = 0;
    std::int64_t m_den = 1;
};

} // namespace scorvia
