#pragma once
// Checks that the view shows every tile of its page whole: each tile inside
// the view, and in each tile its image, depth text, slice counter, scale bar
// and the bar's label, none of the texts covering another.

#include <string>
#include <vector>

#include "viewer/view/TVSMode.h"

namespace quadrel::testing {

// One line per part that lies outside or covers another, naming the tile.
[[nodiscard]] std::vector<std::string> WholeTileFaults(TVSMode& view);

// Reports each part that lies outside as a test failure.
void ExpectWholeTiles(TVSMode& view);

}  // namespace quadrel::testing
