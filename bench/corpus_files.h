#pragma once

// The corpus files the benchmarks read.

#include <fstream>
#include <iterator>
#include <string>

namespace scorvia::bench {

/// The largest score of the layout corpus (6,887 notes).
inline const char* const kLargestScore =
    SCORVIA_CORPUS_DIR "/layout/beethoven_sonata21_waldstein_mvt1.musicxml";

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace scorvia::bench
