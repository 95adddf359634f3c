// Marked time ranges, the per-bar mark table, the Mark commands and the bookmarks.
#include "song/regions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "song/CONDUCT.h"
#include "song/song.h"

namespace morvane::song {

namespace {

// Keeps the song's marked time ranges and bookmarks in fixed arrays with a count, and answers
// whether a time is marked. An empty region list stands for the whole song, which is why mark_all
// only clears it. Region edits post the new count to the views at once, while bookmark edits post
// nothing. The per-bar table is a snapshot: region edits leave it alone, so mark_bars has to run
// again before bar_marked reflects them.
void post_regions(Song& song) {
  post_notice(song.host, ViewNotice::regions(song.regions.region_count));
}

void post_refresh(Song& song) {
  post_notice(song.host, ViewNotice::refresh());
}

// Index of the first region holding the time, or -1.
int region_of(const Regions& r, uint32_t time) {
  // Both ends count as inside. Where regions overlap the lowest index wins, and a region whose end
  // precedes its start matches nothing.
  for (int i = 0; i < r.region_count; ++i)
    if (r.from[i] <= time && time <= r.to[i]) return i;
  return -1;
}

}  // namespace

int16_t region_count(const Song& song) {
  return song.regions.region_count;
}

void clear_regions(Song& song) {
  song.regions.from.fill(0);
  song.regions.to.fill(0);
  song.regions.region_count = 0;
  post_regions(song);
}

// A full list ignores the call and posts nothing. An end before the start is raised to it, so 500
// to 200 is kept as the single tick 500.
void add_region(Song& song, uint32_t from, uint32_t to) {
  Regions& r = song.regions;
  if (r.region_count >= REGION_LIMIT) return;
  r.from[r.region_count] = from;
  r.to[r.region_count] = std::max(from, to);
  ++r.region_count;
  post_regions(song);
}

void set_last_region(Song& song, uint32_t from, uint32_t to) {
  Regions& r = song.regions;
  if (r.region_count == 0) return;
  r.from[r.region_count - 1] = from;
  r.to[r.region_count - 1] = std::max(from, to);
  post_regions(song);
}

void delete_region(Song& song, int index) {
  Regions& r = song.regions;
  if (index < 0 || index >= r.region_count) return;
  for (int i = index; i + 1 < r.region_count; ++i) {
    r.from[i] = r.from[i + 1];
    r.to[i] = r.to[i + 1];
  }
  --r.region_count;
  r.from[r.region_count] = 0;
  r.to[r.region_count] = 0;
  post_regions(song);
}

// Unlike add_region, this can store an end before the start, and such a region then holds no time.
void edit_region(Song& song, int index, uint32_t from, uint32_t to) {
  Regions& r = song.regions;
  if (index < 0 || index >= r.region_count) return;
  r.from[index] = from;
  r.to[index] = to;
  post_regions(song);
}

std::vector<std::string> region_lines(const Song& song) {
  std::vector<std::string> lines;
  for (int i = 0; i < song.regions.region_count; ++i)
    lines.push_back(format_position(song, song.regions.from[i]) + "\t" +
                    format_position(song, song.regions.to[i]));
  return lines;
}

std::vector<std::string> bookmark_lines(const Song& song) {
  std::vector<std::string> lines;
  char text[64];
  for (int i = 0; i < song.bookmarks.count; ++i) {
    const Bookmark& b = song.bookmarks.records[i];
    const std::string name(bookmark_name(b));
    std::snprintf(text, sizeof text, "%-20s\t%s", name.c_str(),
                  format_position(song, b.time).c_str());
    lines.emplace_back(text);
  }
  return lines;
}

bool in_regions(const Song& song, uint32_t time) {
  return song.regions.region_count == 0 || region_of(song.regions, time) >= 0;
}

// A region typed with its end before its start holds no time and is left out.
RegionCursor::RegionCursor(const Song& song) {
  const Regions& r = song.regions;
  if (r.region_count == 0) return;
  // Cleared before the spans are built, so a list holding only reversed regions matches no time,
  // just as in_regions answers.
  all_ = false;
  std::array<std::pair<uint32_t, uint32_t>, REGION_LIMIT> spans;
  int n = 0;
  for (int i = 0; i < r.region_count; ++i)
    if (r.from[i] <= r.to[i]) spans[n++] = {r.from[i], r.to[i]};
  std::sort(spans.begin(), spans.begin() + n);
  for (int i = 0; i < n; ++i) {
    // Sorted by start, a span can only join the last one kept: 0-100 and 50-200 merge into 0-200,
    // while 101-200 after 0-100 stays separate.
    if (count_ > 0 && spans[i].first <= to_[count_ - 1]) {
      to_[count_ - 1] = std::max(to_[count_ - 1], spans[i].second);
      continue;
    }
    from_[count_] = spans[i].first;
    to_[count_] = spans[i].second;
    ++count_;
  }
}

void RegionCursor::seek(uint32_t time) {
  // Sorted, disjoint spans have rising ends, so a binary search finds the first one ending at or
  // after the time; contains then checks its start.
  at_ = static_cast<int>(std::lower_bound(to_.begin(), to_.begin() + count_, time) - to_.begin());
}

// 0 also means that no region holds the event, so it can't be told from a region starting at tick
// 0.
uint32_t region_start_of(const Song& song, const Event& e) {
  const int i = region_of(song.regions, e.time);
  return i < 0 ? 0 : song.regions.from[i];
}

uint32_t region_end_of(const Song& song, const Event& e) {
  const int i = region_of(song.regions, e.time);
  return i < 0 ? 0 : song.regions.to[i];
}

uint32_t regions_start(const Song& song) {
  const Regions& r = song.regions;
  if (r.region_count == 0) return 0;
  return *std::min_element(r.from.begin(), r.from.begin() + r.region_count);
}

uint32_t first_region_end(const Song& song) {
  const Regions& r = song.regions;
  // With no regions nothing limits the time, hence the largest value; regions_end gives 0 in the
  // same case.
  if (r.region_count == 0) return 0xFFFFFFFF;
  const auto first = std::min_element(r.from.begin(), r.from.begin() + r.region_count);
  return r.to[first - r.from.begin()];
}

uint32_t regions_end(const Song& song) {
  const Regions& r = song.regions;
  if (r.region_count == 0) return 0;
  return *std::max_element(r.to.begin(), r.to.begin() + r.region_count);
}

void mark_bars(Song& song) {
  for (int b = 1; b <= BAR_MARKS; ++b) {
    const uint32_t s = bbt_to_ticks(song, Bbt{static_cast<uint32_t>(b), 1, 0});
    const uint32_t e = bbt_to_ticks(song, Bbt{static_cast<uint32_t>(b + 1), 1, 0});
    // The next bar's first tick less one is this bar's last, and both ends have to be marked. If
    // bar 1 runs from 0 to 1919, a region 0-1919 marks it but 0-1918 does not.
    song.regions.bar_marks[b - 1] = in_regions(song, s) && in_regions(song, e - 1) ? 1 : 0;
  }
}

int bar_marked(const Song& song, int bar) {
  if (bar < 1 || bar > BAR_MARKS) return 0;
  return song.regions.bar_marks[bar - 1];
}

void mark_to_start(Song& song, uint32_t song_pos) {
  clear_regions(song);
  add_region(song, 0, song_pos);
  post_refresh(song);
}

void mark_to_end(Song& song, uint32_t song_pos) {
  clear_regions(song);
  add_region(song, song_pos, 0xFFFFFFFF);
  post_refresh(song);
}

void mark_all(Song& song) {
  clear_regions(song);
  post_refresh(song);
}

int add_bookmark(Song& song, std::string_view name, uint32_t time) {
  Bookmarks& b = song.bookmarks;
  if (b.count >= BOOKMARK_LIMIT) return 0;
  Bookmark& r = b.records[b.count];
  // Zeroing first supplies the name's terminator, since at most 20 of its 21 bytes are copied
  // over.
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
  r.time = time;
  ++b.count;
  return 1;
}

Bookmark get_bookmark(const Song& song, int index) {
  if (index < 0 || index >= song.bookmarks.count) return Bookmark{};
  return song.bookmarks.records[index];
}

int find_bookmark_in_bar(const Song& song, uint32_t bar, Bookmark* record) {
  for (int i = 0; i < song.bookmarks.count; ++i) {
    if (ticks_to_bbt(song, song.bookmarks.records[i].time).bar != bar) continue;
    if (record) *record = song.bookmarks.records[i];
    return i;
  }
  return -1;
}

void delete_bookmark(Song& song, int index) {
  Bookmarks& b = song.bookmarks;
  if (index < 0 || index >= b.count) return;
  std::copy(b.records.begin() + index + 1, b.records.begin() + b.count, b.records.begin() + index);
  --b.count;
  b.records[b.count] = Bookmark{};
}

int edit_bookmark(Song& song, int index, std::string_view name, uint32_t time) {
  if (index < 0 || index >= song.bookmarks.count) return 0;
  // Deleting first frees a slot, so the add succeeds even with 100 bookmarks. The name must not
  // view one of the song's own records, because the delete shifts them before the name is copied.
  delete_bookmark(song, index);
  return add_bookmark(song, name, time);
}

std::string_view bookmark_name(const Bookmark& b) {
  return std::string_view(b.name, strnlen(b.name, sizeof b.name));
}

}  // namespace morvane::song
