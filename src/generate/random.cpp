/*
 * Implements the seeded generator: the constructor fills the four state words by successive
 * SplitMix draws from one seed, Next mixes and advances that state, and Below and Weighted build
 * every bounded choice on Next, so the same calls in the same order give the same results.
 */
#include "generate/random.h"

namespace scorvia::generate {

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

Random::Random(std::uint64_t seed) {
    for (auto& s : m_state) {
        s = SplitMix(seed);
    }
}

std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = Rotl(m_state[3], 45);
    return result;
}

int Random::Below(int n) {
    // Zero, one or negative n returns 0 without consuming a draw.
    if (n <= 1) {
        return 0;
    }
    const auto range = static_cast<std::uint64_t>(n);
    // Draws above the largest multiple of range would favour small results.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t x = Next();
    while (x >= limit) {
        x = Next();
    }
    return static_cast<int>(x % range);
}

int Random::Weighted(const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights) {
        total += w > 0 ? w : 0;
    }
    if (total == 0) {
        return -1;
    }
    // Nonpositive weights are skipped in both loops; with {0, 3, 2} the total is 5, r of 0..2
    // picks index 1 and r of 3..4 picks index 2.
    int r = Below(total);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0) {
            if (r < weights[i]) {
                return static_cast<int>(i);
            }
            r -= weights[i];
        }
    }
    return -1;
}

} // namespace scorvia::generate
