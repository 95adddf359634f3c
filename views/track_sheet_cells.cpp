// Cell texts and column positions of the track sheet.
#include "views/track_sheet_cells.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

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

// The stored values a column from Status to Pan can hold (ports for up to 128 outputs);
// an empty range for the others.
std::pair<int, int> setting_range(int column) {
  switch (column) {
    case COL_STATUS:
      return {0, static_cast<int>(song::STATUS_NAMES.size()) - 1};
    case COL_MODE:
      return {0, static_cast<int>(song::MODE_NAMES.size()) - 1};
    case COL_PORT:
      return {0, 127};
    case COL_CHAN:
      return {0, 16};
    case COL_PITCH:
      return {-127, 127};
    case COL_BANK:
    case COL_PATCH:
    case COL_VOL:
    case COL_PAN:
      return {0, 128};
    default:
      return {0, -1};
  }
}

// The text without its padding blanks, and one blank after it.
std::string with_one_blank(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text + ' ';
}

}  // namespace

std::string setting_text(int column, int value) {
  switch (column) {
    case COL_STATUS:
      return padded(name_of(song::STATUS_NAMES, value), "%-7s");
    case COL_MODE:
      return padded(name_of(song::MODE_NAMES, value), "%-6s");
    case COL_PORT:
      return format("%-3d", value + 1);
    case COL_CHAN:
      return value == 0 ? std::string("---") : format("%-3d", value);
    case COL_PITCH:
      return format("%-4d", value);
    case COL_BANK:
    case COL_PATCH:
    case COL_VOL:
      return offset_or_dashes(value);
    case COL_PAN:
      return format("%-3d", value - 64);
    default:
      return {};
  }
}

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
      return setting_text(column, t.status);
    case COL_MODE:
      return setting_text(column, t.mode);
    case COL_PORT:
      return setting_text(column, t.port);
    case COL_CHAN:
      return setting_text(column, t.chan);
    case COL_PITCH:
      return setting_text(column, t.pitch);
    case COL_BANK:
      return setting_text(column, t.bank);
    case COL_PATCH:
      return setting_text(column, t.patch);
    case COL_VOL:
      return setting_text(column, t.volume);
    case COL_PAN:
      return setting_text(column, t.pan);
    case COL_EVENTS: {
      // The kept count, DATA_END not counted: never a walk over the events.
      const uint32_t n = song.patinfo[track].num_events;
      return format("%-7lu", static_cast<unsigned long>(n > 0 ? n - 1 : 0));
    }
    default:
      return {};
  }
}

std::vector<std::string> column_texts(int column) {
  std::vector<std::string> texts{std::string(SHEET_HEADERS[column])};
  if (column == COL_SOLO) texts.emplace_back("+");
  const auto [low, high] = setting_range(column);
  for (int v = low; v <= high; ++v) texts.push_back(setting_text(column, v));
  return texts;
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
      return width[column] - 1;
  }
}

std::optional<int> SheetLayout::column_at(int px) const {
  if (px >= 3 * cw && px < 24 * cw) return COL_NAME;
  if (px >= 25 * cw && px < 46 * cw) return COL_INSTRUMENT;
  for (int c = COL_SOLO; c < SHEET_COLUMNS; ++c)
    if (px >= x[c] && px < x[c] + width[c]) return c;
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
  l.width[COL_NAME] = 22 * cw;
  l.width[COL_INSTRUMENT] = 22 * cw;
  int x = 47 * cw;
  // Most numbers appear in several columns: each text is measured once.
  std::unordered_map<std::string, int> measured;
  for (int c = COL_SOLO; c < SHEET_COLUMNS; ++c) {
    l.x[c] = x;
    // The widest text and a blank after it, so no text meets the next column's grid line.
    for (const std::string& text : column_texts(c)) {
      const auto [at, is_new] = measured.try_emplace(with_one_blank(text), 0);
      if (is_new) at->second = text_width(at->first);
      l.width[c] = std::max(l.width[c], at->second);
    }
    x += l.width[c];
  }
  l.x[COL_EVENTS] = x;
  return l;
}

}  // namespace morvane::views
