// Marked time ranges and the song's named positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::song {

inline constexpr int REGION_LIMIT = 100;
inline constexpr int BOOKMARK_LIMIT = 100;
inline constexpr int BAR_MARKS = 999;

struct Regions {
  std::array<uint32_t, REGION_LIMIT> from{};
  std::array<uint32_t, REGION_LIMIT> to{};
  int16_t region_count = 0;
  std::array<uint8_t, BAR_MARKS> bar_marks{};
};

struct [[gnu::packed]] Bookmark {
  char name[21];  // at most 20 characters, NUL-terminated
  uint32_t time;
};
static_assert(sizeof(Bookmark) == 25);

struct Bookmarks {
  std::array<Bookmark, BOOKMARK_LIMIT> records{};  // zero-filled beyond count
  int count = 0;
};

}  // namespace morvane::song

namespace morvane::song {

struct Song;
struct Event;

// Region operations. Every change posts CM_REGIONS with the new count to the views.
int16_t region_count(const Song& song);
void clear_regions(Song& song);
void add_region(Song& song, uint32_t from, uint32_t to);
void set_last_region(Song& song, uint32_t from, uint32_t to);
void delete_region(Song& song, int index);
// True when no region exists or some region holds the time, both ends included.
bool in_regions(const Song& song, uint32_t time);

// in_regions for a walk along a track: the regions merged once into sorted, disjoint spans,
// and a cursor that moves forward with the times of a sorted track, so each test costs next
// to nothing however many regions there are. A time earlier than the one before searches
// the spans again, so any order of times gives in_regions' answer.
class RegionCursor {
 public:
  explicit RegionCursor(const Song& song);
  bool all_times() const { return all_; }
  bool contains(uint32_t time) {
    if (all_) return true;
    if (time < last_) seek(time);
    last_ = time;
    while (at_ < count_ && to_[at_] < time) ++at_;
    return at_ < count_ && from_[at_] <= time;
  }

 private:
  void seek(uint32_t time);
  bool all_ = true;
  int count_ = 0;
  int at_ = 0;
  uint32_t last_ = 0;
  std::array<uint32_t, REGION_LIMIT> from_{};
  std::array<uint32_t, REGION_LIMIT> to_{};
};
uint32_t region_start_of(const Song& song, const Event& e);
uint32_t region_end_of(const Song& song, const Event& e);
uint32_t regions_start(const Song& song);
uint32_t first_region_end(const Song& song);
uint32_t regions_end(const Song& song);
void mark_bars(Song& song);
int bar_marked(const Song& song, int bar);

// The Edit button of the region list: the typed positions as they are, not re-ordered.
void edit_region(Song& song, int index, uint32_t from, uint32_t to);
// The lines of the region list (from and to joined by a tab) and of the bookmark list
// ("%-20s\t%s" of the name and the position).
std::vector<std::string> region_lines(const Song& song);
std::vector<std::string> bookmark_lines(const Song& song);

// The Mark commands: to the start, to the end, everything.
void mark_to_start(Song& song, uint32_t song_pos);
void mark_to_end(Song& song, uint32_t song_pos);
void mark_all(Song& song);

// Bookmarks keep the order they were added in.
[[nodiscard]] int add_bookmark(Song& song, std::string_view name, uint32_t time);
Bookmark get_bookmark(const Song& song, int index);
// Index of the first bookmark inside the bar, or -1.
int find_bookmark_in_bar(const Song& song, uint32_t bar, Bookmark* record = nullptr);
void delete_bookmark(Song& song, int index);
// The Edit button of the bookmark list: the edited bookmark goes to the end.
[[nodiscard]] int edit_bookmark(Song& song, int index, std::string_view name, uint32_t time);
std::string_view bookmark_name(const Bookmark& b);

}  // namespace morvane::song
