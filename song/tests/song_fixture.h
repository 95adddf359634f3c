// A fresh song with a recording host for the song core's tests, and helpers to build and read
// tracks in a line.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "song/EDIT.h"
#include "song/song.h"
#include "testing/song_box.h"
#include "testing/test_host.h"
#include "testing/track_setup.h"

namespace morvane::song {

class SongTest : public ::testing::Test, protected testing::SongBox {
 protected:
  // Installs the events (DATA_END appended) as track's array, as a loaded song would.
  void set_track(int track, std::initializer_list<Event> events, uint32_t end_time = 0) {
    testing::set_track_events(song, track, events, end_time);
  }

  // The track's records, DATA_END included.
  std::vector<Event> track(int t) const {
    const PatInfo& p = song.patinfo[t];
    return std::vector<Event>(p.begaddr(), p.begaddr() + p.num_events);
  }
};

inline bool operator==(const Event& a, const Event& b) {
  return a.status == b.status && a.time == b.time && a.data1 == b.data1 && a.data2 == b.data2;
}

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
  char text[40];
  std::snprintf(text, sizeof text, "{%02X @%u %u %u}", e.status, static_cast<unsigned>(e.time),
                e.data1, e.data2);
  return out << text;
}

}  // namespace morvane::song
