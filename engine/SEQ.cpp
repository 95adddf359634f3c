// Playback: the play cursors of the 64 tracks, cueing them to the song position, and the
// feeder that merges the tracks into one time-ordered play queue for the driver.
#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "song/messages.h"

namespace morvane::engine {

using song::PatInfo;
using song::TrkInfo;

namespace {

uint8_t clamp_data(uint8_t byte) {
  return byte > 0x7F ? 0x7F : byte;
}

// The copy of an event that goes into the queue: playing time, transpose and channel.
Event queued_copy(const Event& e, uint32_t time, const TrkInfo& t) {
  Event out = e;
  out.time = time;
  if (e.status < 0xF0) {
    if (e.kind() == 0x80 || e.kind() == 0x90) {
      const int note = e.data1 + t.pitch;
      if (note >= 0 && note <= 127) out.data1 = static_cast<uint8_t>(note);
    }
    if (t.chan != 0) out.status = static_cast<uint8_t>(e.kind() | ((t.chan - 1) & 0x0F));
    // Data bytes with bit 7 set would read as a status on the wire.
    out.data1 = clamp_data(out.data1);
    out.data2 = clamp_data(out.data2);
  }
  return out;
}

}  // namespace

const Event* Engine::first_event_of(int track) const {
  const bool replacing =
      recording_ && track == record_track_ && !song.seqinfo.overdub && !song.seqinfo.punch_on;
  return replacing ? &empty_track_ : song.patinfo[track].begaddr();
}

const Event* Engine::linked_start(int track, int link) const {
  if (link < 0 || link >= song::LINK_SLOTS) return nullptr;
  const int named = song.trkinfo[track].links[link];
  if (named < 1 || named > song::NUM_TRACKS) return nullptr;
  return first_event_of(named - 1);
}

// At a Link track's DATA_END: moves on to the next linked track when there is one.
bool Engine::next_link(int track, const Event*& cursor) {
  TrkInfo& t = song.trkinfo[track];
  const int pos = t.link_pos;
  if (pos >= song::LINK_SLOTS - 1) return false;
  const Event* start = linked_start(track, pos + 1);
  if (!start) return false;
  playinfo_[track].offset += cursor->time;
  cursor = start;
  t.link_pos = pos + 1;
  return true;
}

void Engine::ResetPlayCursors() {
  end_reached_ = false;
  end_queued_ = false;
  last_track_ = -1;
  for (int i = 0; i < song::NUM_TRACKS; ++i) {
    TrkInfo& t = song.trkinfo[i];
    PlayInfo& pi = playinfo_[i];
    t.link_pos = 0;
    pi.offset = 0;
    pi.sent = false;
    const Event* linked = t.mode == song::MODE_LINK ? linked_start(i, 0) : nullptr;
    pi.cursor = linked ? linked : first_event_of(i);
    pi.done = t.status != song::STATUS_PLAY || pi.cursor->is_end();
    if (!pi.done) last_track_ = i;
  }
  sysex_pending_ = false;
  stream_ = {};
  song_pos_ = 0;
  for (int i = 0; i < song::NUM_TRACKS; ++i) cued_generations_[i] = song.patinfo[i].generation;
}

bool Engine::cursors_current() const {
  for (int i = 0; i < song::NUM_TRACKS; ++i)
    if (cued_generations_[i] != song.patinfo[i].generation) return false;
  return true;
}

// The DATA_END of the array a Linear or Link track's cursor stands in.
const Event* Engine::array_end(int track) const {
  const song::TrkInfo& t = song.trkinfo[track];
  const Event* start = t.mode == song::MODE_LINK ? linked_start(track, t.link_pos) : nullptr;
  int owner = track;
  if (start) owner = t.links[t.link_pos] - 1;
  const Event* begin = first_event_of(owner);
  if (begin == &empty_track_) return begin;
  return begin + song.patinfo[owner].num_events - 1;
}

// Moves the cursor to the first event at or after p: a binary search in each array, since
// the arrays are sorted, then on through the links.
void Engine::cue_linear(int track, uint32_t p) {
  PlayInfo& pi = playinfo_[track];
  const TrkInfo& t = song.trkinfo[track];
  if (t.mode == song::MODE_SETUP) {
    pi.done = true;
    return;
  }
  while (!pi.done && pi.cursor->time + pi.offset < p) {
    if (t.status == song::STATUS_MUTE) {
      pi.done = true;
      break;
    }
    const Event* last = array_end(track);
    if (last->time + pi.offset >= p) {
      const uint32_t offset = pi.offset;
      pi.cursor = std::partition_point(pi.cursor, last,
                                       [&](const Event& e) { return e.time + offset < p; });
      break;
    }
    pi.cursor = last;
    if (t.mode != song::MODE_LINK || !next_link(track, pi.cursor)) pi.done = true;
  }
}

void Engine::cue_loop(int track, uint32_t p) {
  PlayInfo& pi = playinfo_[track];
  const TrkInfo& t = song.trkinfo[track];
  const Event* start = first_event_of(track);
  while (!pi.done && pi.cursor->time + pi.offset < p) {
    if (t.status == song::STATUS_MUTE || start->is_end()) {
      pi.done = true;
    } else if (!pi.cursor->is_end()) {
      ++pi.cursor;
    } else {
      const uint32_t length = pi.cursor->time;
      pi.offset += length;
      if (pi.offset == 0) {
        pi.done = true;
        break;
      }
      // Whole repeats that end before p are passed over in one step: the cursor lands in
      // the repeat whose end is the first at or after p, as walking them would.
      if (pi.offset + length < p) pi.offset = ((p - 1) / length) * length;
      pi.cursor = start;
    }
  }
}

void Engine::CueToPosition() {
  const uint32_t p = song_pos_;
  ResetPlayCursors();
  song_pos_ = p;
  for (int i = 0; i < song::NUM_TRACKS; ++i) {
    if (song.trkinfo[i].mode == song::MODE_LOOP)
      cue_loop(i, p);
    else
      cue_linear(i, p);
  }
}

void Engine::Prefill() {
  if (!ready_ || !pos_dirty_) return;
  CueToPosition();
  // Both indices are the program's to reset only while the driver is not reading; a driver
  // that moves the song while running empties its queue itself before it says so.
  if (!running()) ring_clear(seq_output_.header());
  FeedQueue();
  pos_dirty_ = false;
  idle_ticks_ = 0;
  post_notice(song.host, {NoticeKind::Faders});
}

bool Engine::queue_end_record(int track, uint32_t time) {
  const Event end = song::end_event(time);
  return driver_->send(seq_handle_, reinterpret_cast<const uint8_t*>(&end),
                       song.trkinfo[track].port) != 0;
}

// The selected track stands at its DATA_END. False when the queue is full.
bool Engine::end_of_track(int track, int candidates, int linear_candidates) {
  PlayInfo& pi = playinfo_[track];
  const TrkInfo& t = song.trkinfo[track];
  if (t.mode == song::MODE_LOOP && t.status == song::STATUS_PLAY && pi.sent &&
      (linear_candidates > 0 || recording_)) {
    pi.offset += pi.cursor->time;
    pi.cursor = first_event_of(track);
    if (pi.offset == 0) pi.done = true;
    return true;
  }
  if (t.mode == song::MODE_LINK && next_link(track, pi.cursor)) return true;
  // Whatever the mode, the track that ends last marks the end of the song, so that a Loop
  // track outliving the others still lets the run stop by itself.
  if (candidates == 1 && !recording_) {
    if (!queue_end_record(track, pi.cursor->time + pi.offset)) return false;
    end_queued_ = true;
  }
  pi.done = true;
  return true;
}

Engine::Fed Engine::feed_event(int track) {
  PlayInfo& pi = playinfo_[track];
  const TrkInfo& t = song.trkinfo[track];
  const song::SeqInfo& s = song.seqinfo;
  const Event& e = *pi.cursor;
  if (t.mode == song::MODE_SETUP) {
    pi.done = true;
    return Fed::Next;
  }
  const bool solo_elsewhere = song.solo_track != 0 && song.solo_track != track + 1;
  const bool punched_out = recording_ && s.punch_on && track == record_track_ &&
                           t.mode == song::MODE_LINEAR && e.is_note_on() && e.time >= s.punch_in &&
                           e.time <= s.punch_out;
  // A marked record (status bit 7 clear) is never a message; it is passed over.
  if (t.status != song::STATUS_PLAY || solo_elsewhere || punched_out || e.is_marked()) {
    ++pi.cursor;
    return Fed::Next;
  }
  if (t.mode == song::MODE_LOOP) pi.sent = true;
  const uint32_t time = e.time + pi.offset;
  if (e.is_sysex()) {
    if (!write_sysex(track, e, time)) return Fed::Full;
    ++pi.cursor;
    if (stream_sysex()) return Fed::Next;
    sysex_pending_ = true;
    return Fed::Full;
  }
  const Event out = queued_copy(e, time, t);
  if (!driver_->send(seq_handle_, reinterpret_cast<const uint8_t*>(&out), t.port)) return Fed::Full;
  ++pi.cursor;
  return Fed::Next;
}

// The selection runs on a tournament tree over the tracks' next playing times: the key of
// a track is its time with the track number below it, so the smallest key is the earliest
// event and, on equal times, the lowest track. A track that is done has the largest key.
uint64_t Engine::queue_key(int track) const {
  const PlayInfo& pi = playinfo_[track];
  if (pi.done || track > last_track_) return UINT64_MAX;
  return (static_cast<uint64_t>(pi.cursor->time + pi.offset) << 8) | static_cast<uint64_t>(track);
}

void Engine::update_key(int track) {
  size_t node = song::NUM_TRACKS + static_cast<size_t>(track);
  keys_[node] = queue_key(track);
  for (node >>= 1; node > 0; node >>= 1)
    keys_[node] = std::min(keys_[2 * node], keys_[2 * node + 1]);
}

void Engine::rebuild_keys() {
  for (int i = 0; i < song::NUM_TRACKS; ++i) keys_[song::NUM_TRACKS + i] = queue_key(i);
  for (size_t node = song::NUM_TRACKS - 1; node > 0; --node)
    keys_[node] = std::min(keys_[2 * node], keys_[2 * node + 1]);
}

void Engine::FeedQueue() {
  if (!ready_) return;
  // Stale cursors feed nothing; the next cue sets them again.
  if (!cursors_current()) {
    MarkPositionDirty();
    return;
  }
  if (sysex_pending_) {
    if (!stream_sysex()) return;
    sysex_pending_ = false;
  }
  rebuild_keys();
  while (!disable_playback_ && !end_reached_ && !sysex_pending_) {
    if (keys_[1] == UINT64_MAX) {
      // With nothing to play from the cue on (an empty song, every track muted, a start past
      // the last event) the run still ends by itself, where it began.
      if (!end_queued_ && !recording_) {
        if (!queue_end_record(0, song_pos_)) return;
        end_queued_ = true;
      }
      end_reached_ = true;
      return;
    }
    const int best = static_cast<int>(keys_[1] & 0xFF);
    if (playinfo_[best].cursor->is_end()) {
      int candidates = 0;
      int linear = 0;
      for (int i = 0; i <= last_track_; ++i) {
        if (playinfo_[i].done) continue;
        ++candidates;
        if (song.trkinfo[i].mode != song::MODE_LOOP) ++linear;
      }
      if (!end_of_track(best, candidates, linear)) return;
    } else if (feed_event(best) == Fed::Full) {
      return;
    }
    update_key(best);
  }
}

// The six header bytes of a system exclusive message, all or nothing.
bool Engine::write_sysex(int track, const Event& e, uint32_t time) {
  const uint8_t port = static_cast<uint8_t>(song.trkinfo[track].port);
  const uint8_t header[6] = {song::SYSEX,
                             port,
                             static_cast<uint8_t>(time),
                             static_cast<uint8_t>(time >> 8),
                             static_cast<uint8_t>(time >> 16),
                             static_cast<uint8_t>(time >> 24)};
  if (!ring_write(seq_output_.header(), header)) return false;
  stream_ = {e.sysex_ref(), 0, 0, port};
  return true;
}

// Streams the data of the pending system exclusive message, then its trailer. False when
// the queue filled first; the next call goes on where this one stopped.
bool Engine::stream_sysex() {
  MxBlockHeader* ring = seq_output_.header();
  if (stream_.stage < 2) {
    stream_.stage = 1;
    while (song.sysex.valid(stream_.block)) {
      const song::SysexBlock& b = song.sysex.block(stream_.block);
      for (; stream_.index < b.count; ++stream_.index) {
        const uint8_t byte = b.data[stream_.index];
        if (byte > 0x7F) continue;  // never a status inside the data
        if (!ring_put(ring, byte)) return false;
      }
      stream_.block = b.next;
      stream_.index = 0;
    }
    stream_.stage = 2;
  }
  const uint8_t trailer[6] = {0xF7, stream_.port, 0, 0, 0, 0};
  return ring_write(ring, trailer);
}

void Engine::LocateDriver() {
  if (ready_ && pos_dirty_) driver_->locate(static_cast<int32_t>(song_pos_));
}

int Engine::StartRun() {
  if (!ready_ || running()) return 0;
  PrePlaySends();
  // Answers to locates made before this start (a rewind's reset, an idle-tick locate) would
  // re-cue the queue under the running driver; the start cues afresh instead.
  if (drop_pending(MX_NOTIFY_MOVED) > 0) MarkPositionDirty();
  if (pos_dirty_) {
    own_locate_ = true;
    driver_->locate(static_cast<int32_t>(song_pos_));
    MarkPositionDirty();
    Prefill();
  }
  const int32_t unit = driver_->get_param(MX_PARAM_BEAT_TICKS);
  counter_unit_ = unit > 0 ? static_cast<uint32_t>(unit) : 480;
  shown_pos_ = 0xFFFFFFFF;
  // Everything sent at once above must be out before the first queued event. With timers
  // the program's thread goes on while the direct ring drains and a timer step starts the
  // driver; a host without timers (the command line) waits here. A driver that never drains
  // its direct ring is not waited for beyond two seconds.
  if (ring_empty(direct_output_.header()) || !host().has_timers()) {
    for (int waited = 0; !ring_empty(direct_output_.header()) && waited < DRAIN_LIMIT_MS; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return start_driver();
  }
  drain_waited_ = 0;
  start_pending_ = true;
  host().start_timer(DRAIN_TIMER, DRAIN_STEP_MS, [this] { drain_step(); });
  return 1;
}

void Engine::drain_step() {
  drain_waited_ += DRAIN_STEP_MS;
  if (!ring_empty(direct_output_.header()) && drain_waited_ < DRAIN_LIMIT_MS) return;
  cancel_pending_start();
  if (!start_driver() && recording_) abandon_recording();
}

void Engine::cancel_pending_start() {
  if (!start_pending_) return;
  start_pending_ = false;
  host().stop_timer(DRAIN_TIMER);
}

int Engine::start_driver() {
  if (driver_->start()) return 1;
  host().beep();
  return 0;
}

void Engine::StopRun() {
  cancel_pending_start();
  if (ready_ && (running() || recording_)) driver_->stop();
}

void Engine::Rewind() {
  if (running()) StopRun();
  PrePlaySends();
  const song::SeqInfo& s = song.seqinfo;
  if (s.start_on) {
    SetSongPosition(s.start_time);
    Chase();
    if (ready_) driver_->locate(static_cast<int32_t>(s.start_time));
    MarkPositionDirty();
  } else {
    RewindToZero();
  }
  paused_ = false;
}

void Engine::RewindToZero() {
  if (running()) return;
  ResetPlayCursors();
  if (ready_) driver_->reset();
  // The driver's queue is empty now: the next start must fill it again.
  MarkPositionDirty();
  redraw(Field::All);
}

void Engine::position_report(int32_t position) {
  if (!feeding_busy_ && !disable_playback_ && running()) {
    feeding_busy_ = true;
    const song::SeqInfo& s = song.seqinfo;
    if (s.stop_on && s.stop_time <= static_cast<uint32_t>(position)) {
      TransportKey('s');
    } else {
      // Every window that follows the position may take a while to redraw, so the queue is
      // topped up between them and never runs dry behind a slow one.
      const auto pos = static_cast<uint32_t>(position);
      SetSongPosition(pos);
      redraw(Field::Counters);
      FeedQueue();
      post_notice(song.host, ViewNotice::at_position(static_cast<uint32_t>(position)));
      FeedQueue();
      if (ui) ui->tempo_window_position(pos);
      FeedQueue();
      if (ui) ui->song_editor_position(pos);
      FeedQueue();
      if (ui) ui->faders_position(pos);
      FeedQueue();
    }
    feeding_busy_ = false;
  }
  if (ready_) driver_->ack_position(seq_handle_);
}

void Engine::position_moved(int32_t position) {
  if (!own_locate_ && !disable_playback_) {
    song_pos_ = static_cast<uint32_t>(position);
    MarkPositionDirty();
    Prefill();
    post_notice(song.host, ViewNotice::at_position(static_cast<uint32_t>(position)));
    redraw(Field::All);
  }
  own_locate_ = false;
}

}  // namespace morvane::engine
