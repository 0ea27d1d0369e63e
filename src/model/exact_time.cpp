#include "model/exact_time.h"

#include "model/xml_text.h"

#include <cmath>

namespace scorvia {
namespace {

__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

UWide Gcd(UWide a, UWide b) {
    while (b != 0) {
        UWide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Plain decimal syntax only: [sign] digits [. digits]. Fraction digits beyond what 64 bits hold
/// are dropped (they are far below a tick); too many integer digits give no value.
std::optional<Decimal> ParsePlainDecimal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    constexpr std::int64_t kLimit = 100000000000000000; // 1e17: one more digit still fits
    Decimal d;
    bool digits = false;
    bool fraction = false;
    for (char c : s) {
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        digits = true;
        if (d.num >= kLimit || (fraction && d.den >= kLimit)) {
            if (!fraction) {
                return std::nullopt;
            }
            continue;
        }
        d.num = d.num * 10 + (c - '0');
        if (fraction) {
            d.den *= 10;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (negative) {
        d.num = -d.num;
    }
    return d;
}

} // namespace

std::optional<Decimal> ParseDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (auto d = ParsePlainDecimal(text)) {
        return d;
    }
    auto v = ParseNumber(text);
    if (!v || !(std::fabs(*v) < 1e12)) {
        return std::nullopt;
    }
    return Decimal{static_cast<std::int64_t>(std::llround(*v * 1e6)), 1000000};
}

std::optional<ExactTime> ExactTime::FromWide(Wide num, Wide den) {
    if (den <= 0 || num < 0) {
        return std::nullopt;
    }
    if (den > kMaxDenominator) {
        UWide g = Gcd(static_cast<UWide>(num), static_cast<UWide>(den));
        num /= static_cast<Wide>(g);
        den /= static_cast<Wide>(g);
    }
    if (den > kMaxDenominator) {
        // Nearest multiple of 1 / kMaxDenominator. Halving both first keeps the products below
        // within 128 bits; the error stays far below a tick.
        while (den > (Wide{1} << 62)) {
            num >>= 1;
            den >>= 1;
        }
        if (num / den > kMaxQuarters) {
            return std::nullopt;
        }
        Wide scaled = num / den * kMaxDenominator + (num % den) * kMaxDenominator / den;
        if (2 * ((num % den) * kMaxDenominator % den) >= den) {
            ++scaled;
        }
        num = scaled;
        den = kMaxDenominator;
    }
    if (num > static_cast<Wide>(kMaxQuarters) * den) {
        return std::nullopt;
    }
    ExactTime t;
    t.m_num = static_cast<std::int64_t>(num);
    t.m_den = static_cast<std::int64_t>(den);
    return t;
}

std::optional<ExactTime> ExactTime::Quotient(Decimal length, Decimal divisions) {
    if (divisions.num <= 0 || divisions.den <= 0 || length.den <= 0) {
        return std::nullopt;
    }
    if (length.num <= 0) {
        return ExactTime{};
    }
    return FromWide(static_cast<Wide>(length.num) * divisions.den,
                    static_cast<Wide>(length.den) * divisions.num);
}

std::optional<ExactTime> ExactTime::Combine(ExactTime a, ExactTime b, int sign) {
    if (a.m_den == b.m_den) {
        // The usual case, a part that keeps its divisions: 64-bit only. Both numerators are at most
        // about 2^57, so neither the sum nor the limit overflows.
        const std::int64_t num = a.m_num + sign * b.m_num;
        if (num < 0 || num > kMaxQuarters * a.m_den) {
            return std::nullopt;
        }
        ExactTime t;
        t.m_num = num;
        t.m_den = a.m_den;
        return t;
    }
    // Dividing denominators need no gcd; the common multiple of two denominators of at most 2^31
    // fits 64 bits.
    std::int64_t den = 0;
    if (a.m_den % b.m_den == 0) {
        den = a.m_den;
    } else if (b.m_den % a.m_den == 0) {
        den = b.m_den;
    } else {
        den = a.m_den /
              static_cast<std::int64_t>(Gcd(static_cast<UWide>(a.m_den), static_cast<UWide>(b.m_den))) *
              b.m_den;
    }
    Wide num =
        static_cast<Wide>(a.m_num) * (den / a.m_den) + sign * (static_cast<Wide>(b.m_num) * (den / b.m_den));
    if (num < 0) {
        return std::nullopt;
    }
    return FromWide(num, den);
}

std::optional<ExactTime> ExactTime::Plus(ExactTime other) const {
    return Combine(*this, other, 1);
}

ExactTime ExactTime::MinusAtLeast(ExactTime d, ExactTime floor) const {
    std::optional<ExactTime> result = Combine(*this, d, -1);
    if (!result || *result < floor) {
        return floor;
    }
    return *result;
}

std::int32_t ExactTime::Ticks() const {
    // 48 * num fits: num is at most kMaxQuarters * kMaxDenominator, about 2^57.
    const std::int64_t scaled = 48 * m_num;
    std::int64_t q = scaled / m_den;
    const std::int64_t r = scaled % m_den;
    if (2 * r > m_den || (2 * r == m_den && q % 2 != 0)) {
        ++q;
    }
    return static_cast<std::int32_t>(q);
}

bool operator<(ExactTime a, ExactTime b) {
    if (a.m_den == b.m_den) {
        return a.m_num < b.m_num;
    }
    return static_cast<ExactTime::Wide>(a.m_num) * b.m_den < static_cast<ExactTime::Wide>(b.m_num) * a.m_den;
}

bool operator==(ExactTime a, ExactTime b) {
    return !(a < b) && !(b < a);
}

} // namespace scorvia
