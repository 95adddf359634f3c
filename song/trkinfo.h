// Per-track playback settings, 192 bytes a track, stored whole in the song and undo files,
// and the track selection shared by every view.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane::song {

enum TrackStatus : int16_t { STATUS_BLANK = 0, STATUS_PLAY = 1, STATUS_MUTE = 2 };
enum TrackMode : int16_t { MODE_LINEAR = 0, MODE_LOOP = 1, MODE_LINK = 2, MODE_SETUP = 3 };

// A 16-bit little-endian word at any offset: the link list starts at an odd one.
struct Le16 {
  uint8_t bytes[2];
  constexpr operator int16_t() const { return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)); }
  constexpr Le16& operator=(int v) {
    bytes[0] = static_cast<uint8_t>(v & 0xFF);
    bytes[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    return *this;
  }
};
static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1);

inline constexpr int TRACK_NAME_BYTES = 21;  // 20 characters and the NUL
inline constexpr int LINK_SLOTS = 64;

#pragma pack(push, 2)
struct TrkInfo {
  int16_t chan;      // output channel 1-16; 0 = events keep their own
  int16_t port;      // output port, 0-based
  int16_t status;    // TrackStatus
  int16_t patch;     // 0 = none; 1-128 = program 0-127
  int16_t selected;  // 1 while in the selection
  int16_t mode;      // TrackMode
  int16_t pan;       // 0-128, shown as pan - 64
  int16_t bank;      // 0 = none; 1-16384 = bank 0-16383
  int16_t pitch;     // transpose in semitones, -127..+127
  int16_t volume;    // 0 = none; 1-128 = volume 0-127
  char name[TRACK_NAME_BYTES];
  Le16 links[LINK_SLOTS];  // 1-based tracks played in turn in Link mode, ended by 0
  Le16 link_pos;           // index into links of the link being played
  char instrument[TRACK_NAME_BYTES];
};
#pragma pack(pop)
static_assert(sizeof(TrkInfo) == 192);
static_assert(offsetof(TrkInfo, links) == 41 && offsetof(TrkInfo, instrument) == 171);

inline constexpr std::array<std::string_view, 3> STATUS_NAMES = {"", "Play", "Mute"};
inline constexpr std::array<std::string_view, 4> MODE_NAMES = {"Linear", "Loop", "Link", "Setup"};

// The settings of a freshly initialised track (track is 0-based).
TrkInfo default_trkinfo(int track);

// Copies text into a fixed NUL-terminated field, cut to fit.
void set_text_field(char (&field)[TRACK_NAME_BYTES], std::string_view text);
std::string_view text_field(const char (&field)[TRACK_NAME_BYTES]);

}  // namespace morvane::song
