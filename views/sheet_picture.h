// What one paint of the track sheet draws, as plain values: the sheet gathers it from the song
// and its state, and draw_sheet draws it on any thread, so that a picture may be drawn ahead
// without reading the song there.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

class QPainter;

namespace morvane::views {

struct SheetPicture {
  struct Cell {
    QRect rect;
    std::string text;
    bool inverted = false;  // drawn in the base colour on the text colour
    bool operator==(const Cell&) const = default;
  };
  struct Header {
    int x = 0;
    QString text;
    bool operator==(const Header&) const = default;
  };

  QRect dirty;  // what the paint covers; everything else is left as it is
  QFont font;
  QColor base, text, grid;
  // The grid: a line across to grid_right at each y, one down to grid_bottom at each x.
  std::vector<int> grid_ys, grid_xs;
  int grid_right = 0, grid_bottom = 0;
  int header_baseline = 0;
  std::vector<Header> headers;  // empty when the dirty rectangle misses the header line
  std::vector<Cell> cells;

  bool operator==(const SheetPicture&) const = default;
};

// Draws the picture on p.
void draw_sheet(QPainter& p, const SheetPicture& picture);

}  // namespace morvane::views
