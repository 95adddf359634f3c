// A page of notation: up to five systems of a treble over a bass staff, starting at the bar
// that holds a position, with whole measures per system, each note on the staff its pitch
// belongs to, and notes carried over from before a system tied in from the left. The staff
// window and printing lay their pages out with it; so does morvane-cli score.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "notation/STAFF.h"
#include "song/key_tables.h"
#include "song/song.h"

namespace morvane::notation {

struct PageOptions {
  int track = 0;                      // 0-63
  int staff_count = 10;               // even, 2-10: printing always uses 10 (five systems)
  uint32_t column_ticks_setting = 0;  // 0 = automatic
  bool beaming = true;
  bool limit_to_resolution = false;
  int displayed_channel = 0;  // 0 = all, else 1-16
  int width = 854;            // the window's client width or the page bitmap's width
  int caption_height = 0;     // c, the caption-bar height above the first system
};

// Column ticks chosen from the smallest gap between note starts from page_start onward.
uint32_t automatic_column_ticks(const song::Song& song, int track, uint32_t page_start);

// The pitch under window y on a staff, by the key's degree rows (treble rows for a gStaff,
// bass rows for an fStaff). It may fall outside 0-127, which callers ignore.
int pitch_at(const Staff& staff, const song::KeyTables& key, int y);
// The tick under window x on a staff: the nearest column's with snap, else in proportion.
// Points left of the first column give the staff's start.
uint32_t tick_at(const Staff& staff, int x, bool snap);

class Page {
 public:
  // Builds the staffs for the music font the painter has selected.
  Page(Host& host, Painter& dc, const song::Song& song, PageOptions options);

  // Lays the page out starting at the bar that holds position, with the key's tables; the
  // notes of current (a note-on of the track) are drawn selected. Returns 0 when a system
  // could not be set up (message 88 shown): the page keeps what was laid out before it.
  int layout(Painter& dc, const song::KeyTables& key, uint32_t position,
             const song::Event* current = nullptr);
  void draw(Painter& dc) const;
  // The notes hold Event pointers into the track's array: they may be followed only while
  // the track keeps the generation it had at the last layout (the pointer rule of
  // song/song.h). A holder lays the page out again when this turns false.
  bool current() const { return laid_out_generation_ == song_.patinfo[options_.track].generation; }

  const PageOptions& options() const { return options_; }
  int systems() const { return options_.staff_count / 2; }
  // The height the staffs need: staff count x 2h + c.
  int height() const;

  std::vector<std::unique_ptr<Staff>> staffs;  // 2k treble, 2k + 1 bass of system k
  std::vector<std::unique_ptr<BarLine>> left_lines, right_lines;
  uint32_t page_start = 0;
  uint32_t page_end = 0;
  std::vector<uint32_t> system_starts;
  std::vector<uint32_t> system_bars;
  uint32_t column_ticks = 0;
  int systems_laid_out = 0;

 private:
  void clear();
  // Column ticks for the page: the setting, or chosen from the notes; they divide the
  // measure of the page's first bar.
  uint32_t choose_column_ticks(uint32_t first_bar) const;
  // Sets system k's staffs up from start with as many measures of one meter as fit, and
  // where the system ends; false when a staff refused (message 88 shown).
  bool set_up_system(Painter& dc, const song::KeyTables& key, int k, uint32_t start, uint32_t& end);
  void fill_system(Painter& dc, int system, uint32_t end);
  void add(Painter& dc, int system, const song::Event* e);
  void complete_system(Painter& dc, int system, const song::Event* current);
  bool shows_channel(const song::Event& e) const;

  Host& host_;
  const song::Song& song_;
  PageOptions options_;
  int h_ = 0;
  uint32_t laid_out_generation_ = 0;
  std::vector<uint8_t> matched_;  // per event of the system's range; kept to avoid reallocating
};

}  // namespace morvane::notation
