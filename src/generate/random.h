#pragma once

#include <cstdint>
#include <vector>

namespace scorvia::generate {

/// A small seeded generator (xoshiro256** seeded through splitmix64) whose draws are the same on
/// every platform and standard library, so a grade and a seed always give the same exercise.
class Random {
public:
    explicit Random(std::uint64_t seed);

    std::uint64_t Next();
    /// A whole number in [0, n); n must be positive. Unbiased (rejection sampling).
    int Below(int n);
    /// A whole number in [low, high], both included.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    /// True with the given chance in percent.
    bool Percent(int percent) { return Below(100) < percent; }
    /// An index chosen with the given non-negative weights; -1 when all weights are zero.
    int Weighted(const std::vector<int>& weights);

    template <typename T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t m_state[4];
};

} // namespace scorvia::generate
