// The locate commands: by measures, to the song's or a track's end, to a bar:beat:tick
// position and to an SMPTE time. None of them moves the position while the transport runs.
#include <algorithm>

#include "engine/engine.h"

namespace morvane::engine {

// Does nothing while the transport runs and returns no sign of it, so callers that go on to the
// driver test running() again themselves.
void Engine::locate_to(uint32_t ticks) {
  if (running()) return;
  SetSongPosition(ticks);
  MarkPositionDirty();
  redraw(Field::Counters);
  post_notice(song.host, ViewNotice::at_position(song_pos_));
}

void Engine::next_measure() {
  forward_measures(1);
}

// Goes to the start of the bar before, whatever the beat: 5:3:20 becomes 4:1:0. In bar 1 it goes
// to 1:1:0.
void Engine::previous_measure() {
  const song::Bbt b = song::ticks_to_bbt(song, song_pos_);
  locate_to(song::bbt_to_ticks(song, {b.bar > 1 ? b.bar - 1 : b.bar, 1, 0}));
}

void Engine::forward_measures(uint32_t n) {
  locate_to(song::bbt_to_ticks(song, {song::ticks_to_bbt(song, song_pos_).bar + n, 1, 0}));
}

// Compares before subtracting because bar is unsigned: bar 3 back 5 would wrap, so it gives bar 1,
// while bar 8 back 5 gives bar 3.
void Engine::back_measures(uint32_t n) {
  const uint32_t bar = song::ticks_to_bbt(song, song_pos_).bar;
  locate_to(song::bbt_to_ticks(song, {bar < n + 1 ? 1 : bar - n, 1, 0}));
}

// Takes the latest end record of all tracks, muted ones included, so silence after a track's last
// note counts too.
void Engine::go_to_last_event() {
  uint32_t last = 0;
  for (const song::PatInfo& p : song.patinfo) last = std::max(last, uint32_t{p.end_record()->time});
  locate_to(last);
  if (ready_ && !running()) driver_->locate(static_cast<int32_t>(song_pos_));
}

void Engine::go_to_track_end(int track) {
  if (track < 0 || track >= song::NUM_TRACKS) return;
  locate_to(song.patinfo[track].end_record()->time);
  if (ready_ && !running()) driver_->locate(static_cast<int32_t>(song_pos_));
}

void Engine::locate_bbt(song::Bbt position) {
  locate_to(song::bbt_to_ticks(song, position));
  if (ready_ && !running()) driver_->locate(static_cast<int32_t>(song_pos_));
}

void Engine::locate_smpte(song::Smpte time) {
  if (!ready_ || running()) return;
  const uint32_t fps = song::frame_rate(smpte_rate_);
  const uint32_t frames = song::smpte_to_frames(fps, time);
  // At 25 frames a second, 50 frames become 2000 ms. The cast cuts off any fraction of a
  // millisecond.
  driver_->locate_ms(static_cast<int32_t>(frames * (1000.0 / fps)));
  // The driver turns the milliseconds into its counter value, so the song position must be read
  // back after locate_ms, not before.
  SetSongPosition(static_cast<uint32_t>(driver_->get_param(MX_PARAM_COUNTER)));
  MarkPositionDirty();
  redraw(Field::Counters);
  post_notice(song.host, ViewNotice::at_position(song_pos_));
}

}  // namespace morvane::engine
