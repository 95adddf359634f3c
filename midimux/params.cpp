// The parameters of MxGetParam and MxSetParam, the tempo map hand-over, the echo routing and
// MxSend, which must never wait: it only writes a ring and, when the driver thread sleeps
// for want of records, wakes it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "midimux/core.h"

namespace morvane::midimux {

namespace {

// Counts and corrects an out-of-range value: a tempo of 0 with the range 1 to 1000 is stored as 1.
int32_t clamp_counted(int32_t v, int32_t lo, int32_t hi, Stats& stats) {
  if (v >= lo && v <= hi) return v;
  Stats::bump(stats.param_clamped);
  return std::clamp(v, lo, hi);
}

}  // namespace

// An unknown parameter returns 0, which the caller cannot tell from a real 0; only the
// param_unknown count shows it.
int32_t Core::get_param(int param) {
  std::lock_guard lock(m_);
  switch (param) {
    case MX_PARAM_INPUTS:
      return static_cast<int32_t>(inputs_.size());
    case MX_PARAM_OUTPUTS:
      return static_cast<int32_t>(outputs_.size());
    case MX_PARAM_SYNC_SOURCE:
      return sync_source();
    case MX_PARAM_ECHO:
      return echo_;
    case MX_PARAM_COUNTER:
      // During the lead-in this is the value run_leadin() last set, since the song position has
      // not started to move.
      return static_cast<int32_t>(in_leadin_ ? counter_ : position_tick(clock_->now_ns()));
    case MX_PARAM_RUNNING:
      return running_ ? 1 : 0;
    case MX_PARAM_TEMPO:
      // The followed tempo is rounded to the nearest whole number, so 119.6 reads as 120; the
      // stored tempo_ is left alone.
      return following_clock() ? static_cast<int32_t>(std::lround(follower_.tempo())) : tempo_;
    case MX_PARAM_BEATS:
      return beats_;
    case MX_PARAM_CLICK_ON:
      return click_on_;
    case MX_PARAM_CLICK_ACCENT:
      return click_accent_;
    case MX_PARAM_SONG_BYTE_0:
    case MX_PARAM_SONG_BYTE_1:
    case MX_PARAM_SONG_BYTE_2:
    case MX_PARAM_SONG_BYTE_3:
      // The subtraction needs the four song byte constants to stay consecutive.
      return song_bytes_[param - MX_PARAM_SONG_BYTE_0];
    case MX_PARAM_LEADIN_ON:
      return leadin_on_;
    case MX_PARAM_LEADIN_BEATS:
      return leadin_beats_;
    case MX_PARAM_FAST_FORWARD:
      return speed_;
    case MX_PARAM_BEAT_TICKS:
      return beat_ticks_;
    case MX_PARAM_CLICK_SOUND:
      return click_sound_;
    case MX_PARAM_SMPTE_ABS:
      if (sync_source() == MX_SYNC_MTC) return followed_smpte_frames(true);
      // The offset is added as unsigned, so a negative one still works: 100 frames with an offset
      // of -30 gives 70.
      return static_cast<int32_t>(smpte_frames() + static_cast<uint32_t>(cfg_.smpte_offset_frames));
    case MX_PARAM_SMPTE_REL:
      if (sync_source() == MX_SYNC_MTC) return followed_smpte_frames(false);
      return static_cast<int32_t>(smpte_frames());
    case MX_PARAM_SYNC_INPUT:
      return cfg_.sync_input;
    case MX_PARAM_POSITION:
      return static_cast<int32_t>(position_tick(clock_->now_ns()));
    default:
      Stats::bump(stats_.param_unknown);
      return 0;
  }
}

void Core::set_param(int param, int32_t value) {
  {
    std::lock_guard lock(m_);
    const int64_t now = clock_->now_ns();
    switch (param) {
      case MX_PARAM_ECHO:
        echo_ = value != 0;
        break;
      case MX_PARAM_TEMPO:
        tempo_ = clamp_counted(value, 1, 1000, stats_);
        // While a tempo block is installed, the new value is only stored and the maps stay as they
        // are. The same holds for beats and beat ticks.
        if (!tempo_block_) refresh_maps(now, true);
        break;
      case MX_PARAM_BEATS:
        beats_ = clamp_counted(value, 1, 32, stats_);
        if (!tempo_block_) refresh_maps(now, true);
        break;
      case MX_PARAM_BEAT_TICKS:
        beat_ticks_ = clamp_counted(value, 1, 1920, stats_);
        if (!tempo_block_) refresh_maps(now, true);
        break;
      case MX_PARAM_CLICK_ON:
        // This must run before click_on_ changes, because it looks for the step from off to on.
        // Clicks restart at the present tick; otherwise play_song() would sound every click passed
        // over while the metronome was off.
        if (running_ && !click_on_ && value) restart_clicks(position_tick(now));
        click_on_ = value != 0;
        break;
      case MX_PARAM_CLICK_ACCENT:
        click_accent_ = value != 0;
        break;
      case MX_PARAM_CLICK_SOUND:
        // Any value other than 2 selects sound 1, without being counted as clamped.
        click_sound_ = value == 2 ? 2 : 1;
        break;
      case MX_PARAM_SONG_BYTE_0:
      case MX_PARAM_SONG_BYTE_1:
      case MX_PARAM_SONG_BYTE_2:
      case MX_PARAM_SONG_BYTE_3: {
        // The sync source can depend on the song bytes, so it is read before and after the write
        // and a notice is posted only if it differs.
        const int source = sync_source();
        song_bytes_[param - MX_PARAM_SONG_BYTE_0] =
            static_cast<uint8_t>(clamp_counted(value, 0, 255, stats_));
        if (sync_source() != source) post(MX_NOTIFY_PARAM, MX_PARAM_SYNC_SOURCE, sync_source());
        break;
      }
      case MX_PARAM_LEADIN_ON:
        leadin_on_ = value != 0;
        break;
      case MX_PARAM_LEADIN_BEATS:
        leadin_beats_ = clamp_counted(value, 0, 99, stats_);
        break;
      default:
        Stats::bump(stats_.param_unknown);
        break;
    }
  }
  kick();
}

int Core::output_name(char* buffer26, int index) {
  std::lock_guard lock(m_);
  if (!buffer26) return -1;
  // Cleared before the index check, so a bad index leaves an empty string as well as returning -1.
  buffer26[0] = '\0';
  if (index < 0 || static_cast<size_t>(index) >= outputs_.size()) {
    Stats::bump(stats_.param_unknown);
    return -1;
  }
  const OutputSlot& s = outputs_[index];
  const std::string name = s.backend->output_name(s.local);
  // 25 bytes of name plus the terminator fill the buffer: a 30-byte name is cut and its zero lands
  // at index 25.
  const size_t n = std::min<size_t>(25, name.size());
  std::memcpy(buffer26, name.data(), n);
  buffer26[n] = '\0';
  // The result is the output's number within its own backend, not the index passed in.
  return s.local;
}

int Core::set_tempo_map(int handle, MxBlockHeader* block) {
  {
    std::lock_guard lock(m_);
    // Zero is refused by itself because it would otherwise match a handle field that holds 0.
    if (handle == 0 || (handle != seq_handle_ && handle != direct_handle_)) {
      Stats::bump(stats_.bad_handle);
      return 0;
    }
    const int64_t now = clock_->now_ns();
    if (!block) {
      // Only the owner can remove a tempo map. A request from the other handle changes nothing,
      // yet still returns 1.
      if (tempo_owner_ == handle || tempo_owner_ == 0) {
        tempo_block_ = nullptr;
        tempo_owner_ = 0;
        refresh_maps(now, true);
      }
    } else {
      // Checked before anything is changed, so a refused block leaves the current map and owner in
      // place.
      if (block->capacity < 7) return 0;
      if (tempo_owner_ && tempo_owner_ != handle) post(MX_NOTIFY_TEMPO_TAKEN, 0, 0);
      // Only the pointer is kept, so the block must stay alive until it is replaced or removed.
      tempo_block_ = block;
      tempo_owner_ = handle;
      refresh_maps(now, true);
    }
  }
  kick();
  return 1;
}

void Core::thru_channel(int input, int channel) {
  {
    std::lock_guard lock(m_);
    if (input < 0 || static_cast<size_t>(input) >= inputs_.size()) {
      Stats::bump(stats_.param_unknown);
      return;
    }
    inputs_[input].thru_channel = clamp_counted(channel, -1, 15, stats_);
  }
}

void Core::thru_port(int input, int port) {
  std::lock_guard lock(m_);
  if (input < 0 || static_cast<size_t>(input) >= inputs_.size()) {
    Stats::bump(stats_.param_unknown);
    return;
  }
  // A bad output is counted and the old routing stays, whereas thru_channel() clamps its value and
  // stores it.
  if (port < 0 || static_cast<size_t>(port) >= outputs_.size()) {
    Stats::bump(stats_.param_clamped);
    return;
  }
  inputs_[input].thru_port = port;
}

// Sequencer: one event record (status, time, data1, data2, spare) becomes the queue record
// (status, port, time, data1, data2). Direct: status and data bytes, queued for the driver
// thread to send at once. A record for an output that does not exist, or on a port that is
// not open, is taken and dropped so the feeder never stalls on it; the end-of-song record is
// kept whatever its port, since it ends the run rather than sounding anywhere.
int Core::send(int handle, const uint8_t* m, int port) {
  if (!m || handle == 0) {
    Stats::bump(stats_.bad_handle);
    return 1;
  }
  // No lock is taken here, so each handle is loaded atomically. If both fields held the same
  // value, the sequencer would win.
  const bool seq = handle == seq_handle_.load();
  const bool direct = !seq && handle == direct_handle_.load();
  if (!seq && !direct) {
    Stats::bump(stats_.bad_handle);
    return 1;
  }
  const bool end_of_song = seq && m[0] == 0xFC;
  if (!end_of_song && (port < 0 || static_cast<size_t>(port) >= outputs_.size())) {
    Stats::bump(stats_.missing_port);
    return 1;
  }
  // The record has one byte for the port. Only an end-of-song record can still be out of range
  // here, so its port of -1 is stored as 0.
  const uint8_t p = static_cast<uint8_t>(std::clamp(port, 0, 255));
  if (seq) {
    // Seven bytes are read from m whatever the status, so the caller must supply them all.
    const uint8_t record[8] = {m[0], p, m[1], m[2], m[3], m[4], m[5], m[6]};
    // Zero is returned only when the ring is full. Nothing was written then, so the caller can
    // offer the same record again. The hold is lifted after the record is in, so the driver finds
    // it once it looks at the queue.
    if (!seq_out_.put(record)) return 0;
    // A plain load first: the store is a full barrier, paid only when a hold is lifted.
    if (hold_.load(std::memory_order_relaxed)) hold_.store(false);
  } else {
    const bool channel = m[0] >= 0x80 && m[0] < 0xF0;
    // The second data byte is checked only if the status uses it: C0 05 FF passes, 90 3C FF does
    // not.
    if (!channel || m[1] > 0x7F || (channel_data_bytes(m[0]) == 2 && m[2] > 0x7F)) {
      Stats::bump(stats_.direct_bad_message);
      return 1;
    }
    const uint8_t record[4] = {p, m[0], m[1], m[2]};
    if (!direct_out_.put(record)) return 0;
  }
  if (virtual_) {
    kick();
  } else if (direct || starved_.exchange(false)) {
    sleeper_.wake();
  }
  return 1;
}

}  // namespace morvane::midimux
