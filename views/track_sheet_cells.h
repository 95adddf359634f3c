// What the track sheet shows: the columns, their header texts, each cell's text and where the
// columns sit for a given font. Plain text and arithmetic, so tests and tools need no window.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/song.h"

namespace morvane::views {

// The columns the current column moves over; the track number and Events are shown only.
enum SheetColumn {
  COL_NAME,
  COL_INSTRUMENT,
  COL_SOLO,
  COL_STATUS,
  COL_MODE,
  COL_PORT,
  COL_CHAN,
  COL_PITCH,
  COL_BANK,
  COL_PATCH,
  COL_VOL,
  COL_PAN,
};
inline constexpr int SHEET_COLUMNS = 12;
// Drawing positions besides the twelve: the number before Name, Events after Pan.
inline constexpr int COL_NUMBER = -1;
inline constexpr int COL_EVENTS = SHEET_COLUMNS;

inline constexpr std::array<std::string_view, SHEET_COLUMNS + 1> SHEET_HEADERS = {
    "Name",  "Instrument", "Solo",  "Status", "Mode", "Port",  "Chan",
    "Pitch", "Bank",       "Patch", "Vol",    "Pan",  "Events"};

// The text of one cell; column is COL_NUMBER, a SheetColumn or COL_EVENTS.
std::string cell_text(const song::Song& song, int track, int column);
// The text a cell from Status to Pan shows for a stored setting.
std::string setting_text(int column, int value);
// Every text a column from Solo to Pan can show, its header included: the column is as wide
// as the widest of them with one blank after it, so that in a proportional font no cell or
// header is clipped or meets the next column.
std::vector<std::string> column_texts(int column);

// Column positions in pixels before the horizontal scroll: cw is the font's average character
// width, text_width measures a text in it. Painting, the current column's inversion and
// hit-testing all read these positions.
struct SheetLayout {
  int cw = 8;
  int lh = 16;
  std::array<int, SHEET_COLUMNS + 1> x{};  // start of each SheetColumn and of Events
  std::array<int, SHEET_COLUMNS> width{};  // each SheetColumn's width, its grid line included

  int start(int column) const { return column == COL_NUMBER ? 0 : x[column]; }
  // The width of a cell of that column, one pixel short of the next column's grid line.
  int cell_width(int column) const;
  // Where the grid and the scroll range end: the Events column plus ten or eight characters.
  int grid_right() const { return x[COL_EVENTS] + 10 * cw; }
  int scroll_width() const { return x[COL_EVENTS] + 8 * cw; }
  // The column a click at content x (scroll offset added) chooses, if any.
  std::optional<int> column_at(int x) const;
  // Row pitch, text y of screen row r (0 = first track row) and the grid line above row k.
  int pitch() const { return lh + 1; }
  int text_y(int row) const { return (row + 1) * pitch() + (pitch() >> 1) + 1; }
  int grid_y(int k) const { return (k + 1) * pitch() + (pitch() >> 1); }
  // Track rows that fit in a client area of that height, 0-64.
  int visible_rows(int client_height) const;
  // The screen row under y, at least 0 (not clamped below).
  int row_at(int y) const;
};

SheetLayout sheet_layout(int cw, int lh, const std::function<int(std::string_view)>& text_width);

}  // namespace morvane::views
