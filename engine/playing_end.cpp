// How far a run of the song can go: the bound that the command-line player and renderer
// hold a run to, whatever the tracks hold.
#include <algorithm>

#include "engine/engine.h"

namespace morvane::engine {

namespace {

bool names_track(int named) {
  return named >= 1 && named <= song::NUM_TRACKS;
}

uint64_t track_length(const song::Song& song, int named) {
  return song.patinfo[named - 1].end_record()->time;
}

// A Link track plays its first link (or itself when that names no track), then the rest of
// its links while they name tracks.
uint64_t link_length(const song::Song& song, int track) {
  const song::TrkInfo& t = song.trkinfo[track];
  uint64_t length = track_length(song, names_track(t.links[0]) ? t.links[0] : track + 1);
  for (int k = 1; k < song::LINK_SLOTS && names_track(t.links[k]); ++k)
    length += track_length(song, t.links[k]);
  return length;
}

}  // namespace

// A Loop track repeats while other tracks still play, so it can end up to one of its own
// lengths after them; alone it plays once.
uint32_t playing_end(const song::Song& song) {
  uint64_t others = 0, loop = 0;
  bool any_other = false;
  for (int i = 0; i < song::NUM_TRACKS; ++i) {
    const song::TrkInfo& t = song.trkinfo[i];
    if (t.status != song::STATUS_PLAY || t.mode == song::MODE_SETUP) continue;
    if (t.mode == song::MODE_LOOP) {
      loop = std::max(loop, track_length(song, i + 1));
      continue;
    }
    any_other = true;
    others = std::max(others,
                      t.mode == song::MODE_LINK ? link_length(song, i) : track_length(song, i + 1));
  }
  const uint64_t end = any_other ? others + loop : loop;
  return static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
}

}  // namespace morvane::engine
