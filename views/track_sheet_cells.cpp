// Cell texts and column positions of the track sheet.
#include "views/track_sheet_cells.h"

#include <algorithm>
#include <cstdio>

namespace morvane::views {

namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// A name of a table, or nothing for a value a damaged song may hold.
template <size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, int value) {
  return value >= 0 && value < static_cast<int>(N) ? names[value] : std::string_view{};
}

// Bank, patch and volume store value + 1 with 0 for none.
std::string offset_or_dashes(int stored) {
  return stored == 0 ? std::string("---") : format("%-3d", stored - 1);
}

std::string padded(std::string_view text, const char* pattern) {
  return format(pattern, std::string(text).c_str());
}

}  // namespace

std::string cell_text(const song::Song& song, int track, int column) {
  const song::TrkInfo& t = song.trkinfo[track];
  switch (column) {
    case COL_NUMBER:
      return format("%2d ", track + 1);
    case COL_NAME:
      return padded(song::text_field(t.name), "%-21s");
    case COL_INSTRUMENT:
      return padded(song::text_field(t.instrument), "%-21s");
    case COL_SOLO:
      return song.solo_track == track + 1 ? "+" : " ";
    case COL_STATUS:
      return padded(name_of(song::STATUS_NAMES, t.status), "%-7s");
    case COL_MODE:
      return padded(name_of(song::MODE_NAMES, t.mode), "%-6s");
    case COL_PORT:
      return format("%-3d", t.port + 1);
    case COL_CHAN:
      return t.chan == 0 ? std::string("---") : format("%-3d", t.chan);
    case COL_PITCH:
      return format("%-4d", t.pitch);
    case COL_BANK:
      return offset_or_dashes(t.bank);
    case COL_PATCH:
      return offset_or_dashes(t.patch);
    case COL_VOL:
      return offset_or_dashes(t.volume);
    case COL_PAN:
      return format("%-3d", t.pan - 64);
    case COL_EVENTS: {
      // The kept count, DATA_END not counted: never a walk over the events.
      const uint32_t n = song.patinfo[track].num_events;
      return format("%-7lu", static_cast<unsigned long>(n > 0 ? n - 1 : 0));
    }
    default:
      return {};
  }
}

int SheetLayout::cell_width(int column) const {
  switch (column) {
    case COL_NUMBER:
      return 3 * cw - 1;
    case COL_NAME:
    case COL_INSTRUMENT:
      return 22 * cw - 1;
    case COL_EVENTS:
      return 8 * cw - 1;
    default:
      return header_width[column] - 1;
  }
}

std::optional<int> SheetLayout::column_at(int px) const {
  if (px >= 3 * cw && px < 24 * cw) return COL_NAME;
  if (px >= 25 * cw && px < 46 * cw) return COL_INSTRUMENT;
  for (int c = COL_SOLO; c < SHEET_COLUMNS; ++c)
    if (px >= x[c] && px < x[c] + header_width[c]) return c;
  return std::nullopt;
}

int SheetLayout::visible_rows(int client_height) const {
  const int rows = (client_height - lh - (pitch() >> 1) - 1) / pitch();
  return std::clamp(rows, 0, song::NUM_TRACKS);
}

int SheetLayout::row_at(int y) const {
  const int from_first = y - (pitch() >> 1) - lh - 1;
  return from_first < 0 ? 0 : from_first / pitch();
}

SheetLayout sheet_layout(int cw, int lh, const std::function<int(std::string_view)>& text_width) {
  SheetLayout l;
  l.cw = cw;
  l.lh = lh;
  l.x[COL_NAME] = 3 * cw;
  l.x[COL_INSTRUMENT] = 25 * cw;
  l.header_width[COL_NAME] = 22 * cw;
  l.header_width[COL_INSTRUMENT] = 22 * cw;
  int x = 47 * cw;
  for (int c = COL_SOLO; c < SHEET_COLUMNS; ++c) {
    l.x[c] = x;
    l.header_width[c] = text_width(SHEET_WIDTH_TEXTS[c - COL_SOLO]);
    x += l.header_width[c];
  }
  l.x[COL_EVENTS] = x;
  return l;
}

}  // namespace morvane::views
