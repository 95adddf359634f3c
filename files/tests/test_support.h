// Helpers of the files tests: a song with a recording host in a scratch directory, and
// builders for the bytes of MIDI files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "files/instrument_db.h"
#include "song/EDIT.h"
#include "song/song.h"
#include "testing/fake_driver.h"
#include "testing/song_box.h"
#include "testing/test_host.h"
#include "testing/track_setup.h"

namespace morvane::files::test {

using Bytes = std::vector<uint8_t>;

// Open to every user: some tests save as an ordinary user into it.
inline std::filesystem::path scratch_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("morvane-files-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline Bytes read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

using morvane::testing::SongBox;

struct SongFixture : ::testing::Test, SongBox {
  SongFixture() { set_program_directory(scratch_dir().string()); }
  InstrumentDb instruments;  // the readers' database
  std::string path(const std::string& name) const { return (scratch_dir() / name).string(); }
};

// MIDI file bytes.
inline void append(Bytes& b, std::initializer_list<uint8_t> bytes) {
  b.insert(b.end(), bytes);
}
inline void vlq(Bytes& b, uint32_t v) {
  uint8_t buffer[5];
  int n = 0;
  buffer[n++] = v & 0x7F;
  while (v >>= 7) buffer[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n) b.push_back(buffer[--n]);
}
inline Bytes header(uint16_t format, uint16_t ntrks, uint16_t division) {
  return Bytes{'M',
               'T',
               'h',
               'd',
               0,
               0,
               0,
               6,
               static_cast<uint8_t>(format >> 8),
               static_cast<uint8_t>(format),
               static_cast<uint8_t>(ntrks >> 8),
               static_cast<uint8_t>(ntrks),
               static_cast<uint8_t>(division >> 8),
               static_cast<uint8_t>(division)};
}
// A track chunk around body; body should end with an End of Track.
inline Bytes chunk(const Bytes& body) {
  const uint32_t n = static_cast<uint32_t>(body.size());
  Bytes b{'M',
          'T',
          'r',
          'k',
          static_cast<uint8_t>(n >> 24),
          static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 8),
          static_cast<uint8_t>(n)};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
inline Bytes end_of_track(uint32_t delta = 0) {
  Bytes b;
  vlq(b, delta);
  append(b, {0xFF, 0x2F, 0x00});
  return b;
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A track's records as (status, time, data1, data2), DATA_END included.
struct Rec {
  uint8_t status;
  uint32_t time;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  bool operator==(const Rec&) const = default;
};
inline void PrintTo(const Rec& r, std::ostream* os) {
  *os << "{" << std::hex << int(r.status) << std::dec << " @" << r.time << " " << int(r.data1)
      << " " << int(r.data2) << "}";
}
inline std::vector<Rec> records(const song::Song& s, int track) {
  std::vector<Rec> out;
  const song::PatInfo& p = s.patinfo[track];
  for (uint32_t i = 0; i < p.num_events; ++i)
    out.push_back({p.block[i].status, p.block[i].time, p.block[i].data1, p.block[i].data2});
  return out;
}

// Installs events (which must end in DATA_END) as the track's array.
inline void set_track(song::Song& s, int track, const std::vector<song::Event>& events) {
  morvane::testing::set_track_array(s, track, events);
}

}  // namespace morvane::files::test
