// Putting a track's events in place for a test: the whole array is replaced, as a loaded
// song's would be.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "song/EDIT.h"
#include "song/song.h"

namespace morvane::testing {

// Installs events, which end in their own DATA_END, as the track's array.
inline void set_track_array(song::Song& song, int track, std::span<const song::Event> events) {
  auto block = std::make_unique<song::Event[]>(events.size());
  std::copy(events.begin(), events.end(), block.get());
  song::replace_track_array(song, track, std::move(block), static_cast<uint32_t>(events.size()));
}

// Installs events followed by a DATA_END at end_time as the track's array.
inline void set_track_events(song::Song& song, int track, std::vector<song::Event> events,
                             uint32_t end_time) {
  events.push_back(song::end_event(end_time));
  set_track_array(song, track, events);
}

}  // namespace morvane::testing
