// After a song file is read every track is one the event store can hold: records of the
// kinds it knows (channel messages with data bytes 0-127, system exclusive, one DATA_END
// last) in time order. A damaged file can hold anything else.
#pragma once

#include <bitset>

#include "song/song.h"

namespace morvane::files {

// "Parts of this song file were damaged and have been repaired.", shown once per load.
inline constexpr int MSG_SONG_REPAIRED = 118;

// True for a record before the track's last that needs no repair, given the time of the
// record before it (0 for the first): a channel message with data bytes 0-127 or a sysex
// record, not earlier than the one before.
inline bool record_is_valid(const song::Event& r, uint32_t previous_time) {
  const bool channel = r.status >= 0x80 && r.status < 0xF0 && ((r.data1 | r.data2) & 0x80) == 0;
  return (channel || r.status == song::SYSEX) && r.time >= previous_time;
}

// True when the track needs no repair: a quick walk that changes nothing.
bool track_is_valid(const song::PatInfo& p);
// The two parts of it: the records from..to-1 (each against the one before it, the first of the
// track against 0), and the last record, a DATA_END not earlier than the one before it.
bool records_are_valid(const song::Event* e, uint32_t from, uint32_t to);
bool track_end_is_valid(const song::PatInfo& p);

// Unmarks marked records and keeps them, drops records of kinds the store does not know (and
// a DATA_END before the last record), clears the high bit of data bytes above 127 and
// re-sorts a track out of time order, for the tracks in which that are not valid. Every track
// must end in DATA_END. True when any track had to change.
bool repair_tracks(song::Song& song,
                   std::bitset<song::NUM_TRACKS> which = std::bitset<song::NUM_TRACKS>().set());

}  // namespace morvane::files
