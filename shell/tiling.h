// The program's own horizontal tiling: rows of windows, the lower rows taking the extra ones.
#pragma once

#include <vector>

namespace morvane {

struct TileRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TileRect&) const = default;
};

// Places count windows in a client area of width x height (the icon area already taken
// off): b = the largest whole number with b*b <= count (1 below 4), count / b rows; row i
// holds b windows, plus one when the extra left is at least rows - i. Empty when there is
// no height.
std::vector<TileRect> horizontal_tiles(int count, int width, int height);

}  // namespace morvane
