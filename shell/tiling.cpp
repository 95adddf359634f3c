// Horizontal tiling.
#include "shell/tiling.h"

namespace morvane {

// Works out a grid and emits its tiles row by row, left to right, so tile i belongs to the
// caller's window i.
std::vector<TileRect> horizontal_tiles(int count, int width, int height) {
  std::vector<TileRect> tiles;
  if (count <= 0 || height <= 0) return tiles;
  int b = 1;
  if (count >= 4)
    while ((b + 1) * (b + 1) <= count) ++b;
  const int rows = count / b;
  int extra = count % b;
  const int row_height = height / rows;
  for (int i = 0; i < rows; ++i) {
    int in_row = b;
    // rows - i counts the rows still to fill, so the extras go to the lowest ones: 11 windows give
    // b = 3 and 2 extras, in rows of 3, 4 and 4.
    if (extra >= rows - i) {
      ++in_row;
      --extra;
    }
    const int w = width / in_row;
    for (int j = 0; j < in_row; ++j) tiles.push_back({j * w, i * row_height, w, row_height});
  }
  return tiles;
}

}  // namespace morvane
