// The track check after a song file read.
#include "files/track_repair.h"

#include <algorithm>
#include <new>

#include "midimux/midi_bytes.h"
#include "song/EDIT.h"

namespace morvane::files {

using namespace song;

namespace {

// DATA_END only as the track's last record: one before it is dropped, so the rest of the
// track stays.
bool known_status(uint8_t status, bool last) {
  return (status >= 0x80 && status < 0xF0) || status == SYSEX || (status == DATA_END && last);
}

// A record the file kept marked is taken unmarked; a marked sysex record then refers to no
// data, since the file holds data only for the records that were sysex records when saved.
// True when it was marked.
bool unmark(Event& e) {
  if (!e.is_marked()) return false;
  e.status |= 0x80;
  if (e.is_sysex()) e.set_sysex_ref(0);
  return true;
}

// Clears the high bit of a channel message's data bytes; true when one was set.
bool mask_data_bytes(Event& e) {
  if (e.status >= 0xF0) return false;
  const uint8_t d1 = e.data1 & 0x7F;
  const uint8_t d2 = midimux::channel_data_bytes(e.status) == 2 ? e.data2 & 0x7F : e.data2;
  const bool changed = d1 != e.data1 || d2 != e.data2;
  e.data1 = d1;
  e.data2 = d2;
  return changed;
}

// A new exactly sized array without the records of unknown kinds (none of them owns a chain).
bool drop_unknown(Song& song, int track, uint32_t unknown) {
  PatInfo& p = song.patinfo[track];
  const uint32_t kept = p.num_events - unknown;
  auto block = std::unique_ptr<Event[]>(new (std::nothrow) Event[kept]);
  if (!block) return false;
  uint32_t n = 0;
  for (uint32_t i = 0; i < p.num_events; ++i)
    if (known_status(p.block[i].status, i + 1 == p.num_events)) block[n++] = p.block[i];
  replace_track_array(song, track, std::move(block), kept);
  return true;
}

bool repair_track(Song& song, int track) {
  PatInfo& p = song.patinfo[track];
  bool repaired = false, sorted = true;
  uint32_t unknown = 0, latest = 0;
  for (uint32_t i = 0; i < p.num_events; ++i) {
    Event& e = p.block[i];
    repaired |= unmark(e);
    if (!known_status(e.status, i + 1 == p.num_events)) {
      ++unknown;
      continue;
    }
    repaired |= mask_data_bytes(e);
    sorted &= e.time >= latest;
    latest = std::max(latest, uint32_t{e.time});
  }
  if (unknown > 0 && drop_unknown(song, track, unknown)) repaired = true;
  if (!sorted) {
    // The store's sort ends the track at the bar after its last event; an end the file gave
    // that still follows every event stays the track's length.
    const uint32_t length = p.end_record()->time;
    sort_track(song, track);
    if (p.num_events > 1 && length >= p.block[p.num_events - 2].time) p.end_record()->time = length;
    repaired = true;
  }
  return repaired;
}

}  // namespace

bool records_are_valid(const Event* e, uint32_t from, uint32_t to) {
  bool valid = true;
  for (uint32_t i = from; i < to; ++i) valid &= record_is_valid(e[i], i ? e[i - 1].time : 0);
  return valid;
}

bool track_end_is_valid(const PatInfo& p) {
  const Event* e = p.begaddr();
  const uint32_t last = p.num_events - 1;
  return e[last].is_end() && e[last].time >= (last ? e[last - 1].time : 0);
}

bool track_is_valid(const PatInfo& p) {
  return records_are_valid(p.begaddr(), 0, p.num_events - 1) && track_end_is_valid(p);
}

bool repair_tracks(Song& song, std::bitset<NUM_TRACKS> which) {
  bool repaired = false;
  for (int t = 0; t < NUM_TRACKS; ++t)
    if (which[t] && !track_is_valid(song.patinfo[t])) repaired |= repair_track(song, t);
  return repaired;
}

}  // namespace morvane::files
