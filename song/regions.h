// Marked time ranges and the song's named positions.
#pragma once

#include <array>
#include <cstdint>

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
