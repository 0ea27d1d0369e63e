#pragma once

#include "state/score_view.h"

#include <cstdint>
#include <string>

namespace scorvia {

/// The text forms of the display list, in one place: what `scorvia-cli dlist` prints and what the
/// golden tests keep. Both are compared byte for byte by scripts and tests, so they never change
/// without a reason.

/// One command as a JSON object on one line: its stored kind and the fields that kind uses.
std::string CommandJson(const DrawCommand& command);

/// Appends band b as JSON lines: a header {"band", "y", "count"}, then its commands.
void AppendBandJson(std::string& out, const DisplayList& list, std::int32_t b);

/// The whole list as a listing a reader can follow: lines and texts in score units, music-font
/// texts by their glyph names, fonts, sizes and colours; other commands by their kind.
std::string DisplayListListing(const DisplayList& list);

} // namespace scorvia
