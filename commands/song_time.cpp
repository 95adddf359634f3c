// Insert and Delete of measures from the song editor.
#include "commands/song_time.h"

#include "song/CUTPASTE.h"

namespace morvane::commands {

namespace {

// Whether every moved event keeps a 32-bit time: a region that runs to the end of time (Mark
// To End) cannot be opened up in front of anything.
bool fits_in_time(const Song& song, uint32_t start, uint64_t length) {
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    const song::PatInfo& p = song.patinfo[t];
    for (uint32_t i = 0; i + 1 < p.num_events; ++i)
      if (p.block[i].time >= start && p.block[i].time + length > 0xFFFFFFFF) return false;
  }
  return true;
}

}  // namespace

int insert_time(CommandContext& ctx) {
  Song& song = ctx.song;
  if (song.regions.region_count == 0) return 1;
  const uint32_t start = song::regions_start(song);
  const uint64_t span = uint64_t{song::first_region_end(song)} - start + 1;
  if (!fits_in_time(song, start, span)) {
    song.host->beep();
    return 0;
  }
  const uint32_t length = static_cast<uint32_t>(span);
  take_snapshot(ctx, "Insert");
  song::mark_modified(song);
  for (int t = 0; t < song::NUM_TRACKS; ++t) {
    if (!selected(song, t)) continue;
    song::PatInfo& p = song.patinfo[t];
    for (uint32_t i = 0; i + 1 < p.num_events; ++i)
      if (p.block[i].time >= start) p.block[i].time += length;
    song::sort_track(song, t);
    song::update_end_time(song, t);
  }
  post_refresh(song);
  return 1;
}

int delete_time(CommandContext& ctx) {
  Song& song = ctx.song;
  if (song.regions.region_count == 0) return 1;
  take_snapshot(ctx, "Delete");
  const int ok = song::remove_marked(song, ctx.state.filter, true);
  post_refresh(song);
  return ok;
}

}  // namespace morvane::commands
