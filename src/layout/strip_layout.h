#pragma once

#include <pugixml.hpp>

namespace scorvia {

/// Removes what a score says about its layout: `defaults`, `print`, measure widths and every
/// position and curve attribute (default-x/y, relative-x/y, bezier-*). What is left is the music
/// alone, as some programs export it; tests and benchmarks give such scores to the layout pass.
void StripLayout(pugi::xml_node root);

} // namespace scorvia
