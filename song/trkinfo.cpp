// Defaults and text fields of the track settings.
#include "song/trkinfo.h"

#include <algorithm>
#include <cstring>

namespace morvane::song {

TrkInfo default_trkinfo(int track) {
  TrkInfo t{};
  t.status = STATUS_PLAY;
  t.mode = MODE_LINEAR;
  t.pan = 64;
  // Links are 1-based and end at 0: track 0 gets 1, 0, itself alone.
  t.links[0] = track + 1;
  return t;
}

void set_text_field(char (&field)[TRACK_NAME_BYTES], std::string_view text) {
  const size_t n = std::min(text.size(), size_t{TRACK_NAME_BYTES - 1});
  // Clears the old text and leaves the NUL after at most 20 bytes; text must not point into field.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), n);
}

std::string_view text_field(const char (&field)[TRACK_NAME_BYTES]) {
  // A field with no NUL gives all 21 bytes; the view points into field.
  return std::string_view(field, strnlen(field, TRACK_NAME_BYTES));
}

}  // namespace morvane::song
