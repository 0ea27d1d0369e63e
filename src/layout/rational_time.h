#pragma once

#include <cstdint>
#include <numeric>

namespace scorvia::layout {

/// An exact musical time in quarter notes, kept as a reduced fraction so that onsets from
/// different voices (triplets against duplets, changing divisions) compare exactly. Values are
/// kept small by the reader (durations and divisions are clamped); arithmetic saturates instead
/// of overflowing on hostile input.
struct Rational {
    std::int64_t num = 0;
    std::int64_t den = 1;

    Rational() = default;
    Rational(std::int64_t n, std::int64_t d = 1) { Set(static_cast<__int128>(n), static_cast<__int128>(d)); }

    double ToDouble() const { return static_cast<double>(num) / static_cast<double>(den); }

    friend Rational operator+(const Rational& a, const Rational& b) {
        Rational r;
        r.Set(static_cast<__int128>(a.num) * b.den + static_cast<__int128>(b.num) * a.den,
              static_cast<__int128>(a.den) * b.den);
        return r;
    }
    friend Rational operator-(const Rational& a, const Rational& b) {
        Rational r;
        r.Set(static_cast<__int128>(a.num) * b.den - static_cast<__int128>(b.num) * a.den,
              static_cast<__int128>(a.den) * b.den);
        return r;
    }
    friend Rational operator*(const Rational& a, const Rational& b) {
        Rational r;
        r.Set(static_cast<__int128>(a.num) * b.num, static_cast<__int128>(a.den) * b.den);
        return r;
    }
    friend Rational operator/(const Rational& a, const Rational& b) {
        Rational r;
        r.Set(static_cast<__int128>(a.num) * b.den, static_cast<__int128>(a.den) * b.num);
        return r;
    }
    /// The largest whole number not above the value.
    std::int64_t Floor() const { return num >= 0 ? num / den : -((-num + den - 1) / den); }
    /// The smallest whole number not below the value.
    std::int64_t Ceil() const { return -Rational(-num, den).Floor(); }

    Rational& operator+=(const Rational& b) { return *this = *this + b; }
    Rational& operator-=(const Rational& b) { return *this = *this - b; }

    friend bool operator==(const Rational& a, const Rational& b) { return a.num == b.num && a.den == b.den; }
    friend bool operator<(const Rational& a, const Rational& b) {
        return static_cast<__int128>(a.num) * b.den < static_cast<__int128>(b.num) * a.den;
    }
    friend bool operator>(const Rational& a, const Rational& b) { return b < a; }
    friend bool operator<=(const Rational& a, const Rational& b) { return !(b < a); }
    friend bool operator>=(const Rational& a, const Rational& b) { return !(a < b); }

private:
    static constexpr std::int64_t kLimit = std::int64_t{1} << 52;

    void Set(__int128 n, __int128 d) {
        if (d == 0) {
            num = 0;
            den = 1;
            return;
        }
        if (d < 0) {
            n = -n;
            d = -d;
        }
        __int128 a = n < 0 ? -n : n, b = d;
        while (b != 0) {
            const __int128 t = a % b;
            a = b;
            b = t;
        }
        if (a > 1) {
            n /= a;
            d /= a;
        }
        // Out of range only for absurd input: fall back to a nearby value rather than overflow.
        while (d > kLimit || n > kLimit || n < -kLimit) {
            n /= 2;
            d /= 2;
            if (d == 0) {
                d = 1;
            }
        }
        num = static_cast<std::int64_t>(n);
        den = static_cast<std::int64_t>(d);
    }
};

} // namespace scorvia::layout
