// Synchronisation with other gear. Following: the chosen input's MIDI clock (Start, Continue,
// Stop and Song Position Pointer drive the transport; the clock follower places the position
// between clocks) or its MIDI time code (chased through the tempo map). Sending: MIDI clock at
// the tempo map's time of every 20th tick, with Start, Continue, Stop and Song Position
// Pointer, and MTC quarter frames with a full-frame message where the position jumps. The
// song's four sync bytes (parameters 22-25) override the configuration when nonzero.
#include <cmath>

#include "midimux/core.h"

namespace morvane::midimux {

namespace {

constexpr int64_t MS = 1'000'000;
constexpr Femto FS_PER_NS = 1'000'000;
constexpr uint32_t TICKS_PER_SIXTEENTH = 120;  // one Song Position Pointer step: 6 clocks
constexpr uint32_t LAST_SONG_POSITION = 16383;
// Time code stops being "running" when no quarter frame came for this long: a few frames at
// the slowest rate, so one dropped frame is bridged.
constexpr int64_t MTC_TIMEOUT_NS = 150 * MS;
// Beyond this the chase jumps to the time code (a locate); below it the position is eased.
constexpr int64_t MTC_JUMP_FRAMES = 2;

std::vector<int> ports_from_byte(uint8_t byte, const std::vector<int>& configured) {
  if (byte == 0) return configured;
  if (byte == 255) return {};
  return {byte - 1};
}

}  // namespace

int Core::sync_source() const {
  const uint8_t b = song_bytes_[0];
  if (b >= 1 && b <= 3) return b - 1;
  return cfg_.sync_source;
}

std::vector<int> Core::clock_out_ports() const {
  return ports_from_byte(song_bytes_[2], cfg_.clock_out_ports);
}

std::vector<int> Core::mtc_out_ports() const {
  return ports_from_byte(song_bytes_[3], cfg_.mtc_out_ports);
}

MtcRate Core::mtc_out_rate() const {
  static const int numbers[] = {24, 25, 2997, 30};
  const uint8_t b = song_bytes_[1];
  const int number = b >= 1 && b <= 4 ? numbers[b - 1] : cfg_.mtc_rate;
  return rate_from_number(number).value_or(MtcRate::FPS_30);
}

Femto Core::smpte_offset_fs() const {
  return Femto(cfg_.smpte_offset_frames) * FS_PER_SECOND / cfg_.smpte_fps;
}

int32_t Core::followed_smpte_frames(bool absolute) const {
  if (mtc_quarters_ < 0) return 0;
  const int64_t frames = mtc_quarters_ / 4;
  if (absolute) return static_cast<int32_t>(frames);
  const int64_t offset = quarter_frame_at_or_after(smpte_offset_fs(), mtc_in_rate_) / 4;
  return static_cast<int32_t>(std::max<int64_t>(frames - offset, 0));
}

// ---- Following ---------------------------------------------------------------------------

// Takes the sync messages of the followed input; everything else goes on as input.
bool Core::take_sync(int input, const uint8_t* msg, size_t len, int64_t now) {
  const int source = sync_source();
  if (source == MX_SYNC_INTERNAL || input != cfg_.sync_input) return false;
  const uint8_t status = msg[0];
  if (source == MX_SYNC_CLOCK) {
    if (status != 0xF8 && status != 0xFA && status != 0xFB && status != 0xFC && status != 0xF2)
      return false;
    take_clock_message(status, msg, now);
    return true;
  }
  if (status == 0xF1 && len == 2) {
    if (auto reading = mtc_.quarter_frame(msg[1])) {  // unlocked pieces keep no run going
      sync_heard_ns_ = now;
      take_time_code(*reading, false, now);
    }
    return true;
  }
  if (status == 0xF0) {
    const auto time = parse_full_frame(msg, len);
    if (!time) return false;
    take_time_code(mtc_.full_frame(*time), true, now);
    return true;
  }
  return false;
}

// An outside start: the position moves from stopped_sub_ as the source says.
void Core::begin_external_run(int64_t now, uint32_t wparam) {
  running_ = true;
  in_leadin_ = false;
  speed_ = 1;
  hold_ = false;
  awaiting_ack_ = false;
  if (capture_) capture_->set_origin(now);
  refresh_maps(now, true);
  anchor(stopped_sub_, now);
  restart_clicks(static_cast<uint32_t>(stopped_sub_ / SUBTICKS_PER_TICK));
  next_report_ns_ = now + cfg_.position_interval_ms * MS;
  last_report_ns_ = now;
  sync_heard_ns_ = now;
  post(MX_NOTIFY_RUN_BEGUN, wparam, 0);
  begin_sync_out(now);
}

void Core::take_clock_message(uint8_t status, const uint8_t* msg, int64_t now) {
  switch (status) {
    case 0xF8:
      follower_.clock(now);
      sync_heard_ns_ = now;
      break;
    case 0xFA:  // Start: from the song start, whatever was cued
      if (!seq_handle_) break;
      if (running_) end_run(now, position_tick(now));
      queue_.ring().drop_all();
      queue_.reset();
      stopped_sub_ = 0;
      follower_.begin(0);
      begin_external_run(now, 1);
      break;
    case 0xFB:  // Continue: from where the transport stands
      if (!seq_handle_ || running_) break;
      follower_.begin(stopped_sub_);
      begin_external_run(now, 0);
      break;
    case 0xFC:
      if (running_) end_run(now, static_cast<uint32_t>(follower_.halt() / SUBTICKS_PER_TICK));
      break;
    default: {  // Song Position Pointer, in sixteenths
      const uint32_t sixteenths = static_cast<uint32_t>(msg[1] | (msg[2] << 7));
      if (queue_.attached()) move_to(now, sixteenths * TICKS_PER_SIXTEENTH);
      break;
    }
  }
}

// A time from the time code: start when it runs, jump when it jumped, else ease the position
// towards it so that the jitter of the quarter frames does not move the events about.
void Core::take_time_code(const MtcReading& reading, bool full_frame, int64_t now) {
  mtc_quarters_ = reading.quarters;
  mtc_in_rate_ = reading.rate;
  const Femto song_fs = quarter_frame_fs(reading.quarters, reading.rate) - smpte_offset_fs();
  if (song_fs < 0 || !queue_.attached()) {  // before the song's start: wait there
    if (running_) end_run(now, 0);
    return;
  }
  const uint32_t tick =
      static_cast<uint32_t>(tempo_map_.subtick_at_fs(song_fs) / SUBTICKS_PER_TICK);
  if (full_frame) {
    if (running_) end_run(now, position_tick(now));
    move_to(now, tick);
    return;
  }
  if (!running_) {
    stopped_sub_ = tempo_map_.subtick_at_fs(song_fs);
    begin_external_run(now, 0);
    move_to(now, tick);
    anchor_at_fs(song_fs, now);
    return;
  }
  const Femto expected = anchor_fs_ + Femto(now - anchor_ns_) * FS_PER_NS;
  const Femto error = song_fs - expected;
  const Femto jump = quarter_frame_fs(4 * MTC_JUMP_FRAMES, reading.rate);
  if (reading.jumped || error > jump || error < -jump) {
    move_to(now, tick);
    anchor_at_fs(song_fs, now);
  } else {
    anchor_at_fs(expected + error / 4, now);
  }
}

void Core::check_sync(int64_t now) {
  if (!running_) return;
  const int source = sync_source();
  if (source == MX_SYNC_CLOCK && now - sync_heard_ns_ > cfg_.sync_timeout_ms * MS) {
    end_run(now, static_cast<uint32_t>(follower_.halt() / SUBTICKS_PER_TICK));
    post(MX_NOTIFY_PARAM, MX_PARAM_SYNC_LOST, 1);
  } else if (source == MX_SYNC_MTC && now - sync_heard_ns_ > MTC_TIMEOUT_NS) {
    end_run(now, position_tick(now));
    mtc_.reset();
  }
}

// The next moment sync work falls due: a timeout of the source followed, a clock or a quarter
// frame to send.
int64_t Core::sync_deadline() const {
  if (!running_) return NO_DEADLINE;
  int64_t next = NO_DEADLINE;
  const int source = sync_source();
  if (source == MX_SYNC_CLOCK) next = sync_heard_ns_ + cfg_.sync_timeout_ms * MS + 1;
  if (source == MX_SYNC_MTC) next = sync_heard_ns_ + MTC_TIMEOUT_NS + 1;
  if (!sync_out_running_ || in_leadin_) return next;
  if (!clock_out_ports().empty()) next = std::min(next, due_ns(next_clock_tick_));
  if (!mtc_out_ports().empty())
    next = std::min(
        next, due_at_fs(quarter_frame_fs(next_mtc_quarter_, mtc_out_rate()) - smpte_offset_fs()));
  return next;
}

// ---- Sending -----------------------------------------------------------------------------

void Core::emit_sync(const std::vector<int>& ports, const uint8_t* bytes, size_t n, uint32_t tick,
                     int64_t due, int64_t now) {
  for (int port : ports) emit(Source::SYNC, port, bytes, n, tick, due, now);
}

// Song Position Pointer of the next sixteenth at or after the position (a receiver can be
// placed only on one); returns that sixteenth.
uint32_t Core::send_song_position(const std::vector<int>& ports, int64_t now) {
  const uint32_t tick = static_cast<uint32_t>(stopped_sub_ / SUBTICKS_PER_TICK);
  const uint32_t sixteenths =
      std::min((tick + TICKS_PER_SIXTEENTH - 1) / TICKS_PER_SIXTEENTH, LAST_SONG_POSITION);
  const uint8_t spp[3] = {0xF2, static_cast<uint8_t>(sixteenths & 0x7F),
                          static_cast<uint8_t>(sixteenths >> 7)};
  emit_sync(ports, spp, 3, tick, now, now);
  return sixteenths;
}

// The full-frame message of the position; returns the quarter frame at or after it.
int64_t Core::send_full_frame(const std::vector<int>& ports, int64_t now) {
  const MtcRate rate = mtc_out_rate();
  const Femto at = tempo_map_.fs_at_subtick(stopped_sub_) + smpte_offset_fs();
  const int64_t q = quarter_frame_at_or_after(at, rate);
  const auto full = full_frame_message(frames_to_label(q / 4, rate), rate);
  emit_sync(ports, full.data(), full.size(),
            static_cast<uint32_t>(stopped_sub_ / SUBTICKS_PER_TICK), now, now);
  return q;
}

// The position starts moving: Start from the song start, else Song Position Pointer and
// Continue, the clocks going on from that sixteenth. MTC: a full-frame message, then quarter
// frames from the next run of eight.
void Core::begin_sync_out(int64_t now) {
  sync_out_running_ = true;
  if (const auto ports = clock_out_ports(); !ports.empty()) {
    if (stopped_sub_ == 0) {
      const uint8_t start = 0xFA;
      emit_sync(ports, &start, 1, 0, now, now);
      next_clock_tick_ = 0;
    } else {
      next_clock_tick_ = send_song_position(ports, now) * TICKS_PER_SIXTEENTH;
      const uint8_t resume = 0xFB;
      emit_sync(ports, &resume, 1, next_clock_tick_, now, now);
    }
  }
  if (const auto ports = mtc_out_ports(); !ports.empty())
    next_mtc_quarter_ = (send_full_frame(ports, now) + 7) / 8 * 8;
}

// Everything of the clock and the time code that is due by now, each at its own time.
void Core::send_sync_out(int64_t now) {
  if (!sync_out_running_) return;
  if (const auto ports = clock_out_ports(); !ports.empty()) {
    for (int64_t due; (due = due_ns(next_clock_tick_)) <= now;
         next_clock_tick_ += TICKS_PER_CLOCK) {
      const uint8_t clock = 0xF8;
      emit_sync(ports, &clock, 1, next_clock_tick_, due, now);
    }
  }
  if (const auto ports = mtc_out_ports(); !ports.empty()) {
    const MtcRate rate = mtc_out_rate();
    for (;;) {
      const int64_t due = due_at_fs(quarter_frame_fs(next_mtc_quarter_, rate) - smpte_offset_fs());
      if (due > now) break;
      const SmpteLabel label = frames_to_label(next_mtc_quarter_ / 8 * 2, rate);
      const uint8_t qf[2] = {0xF1, quarter_frame_byte(label, rate, next_mtc_quarter_ % 8)};
      emit_sync(ports, qf, 2, position_tick(now), due, now);
      ++next_mtc_quarter_;
    }
  }
}

void Core::stop_sync_out(int64_t now) {
  if (!sync_out_running_) return;
  sync_out_running_ = false;
  const uint8_t stop = 0xFC;
  emit_sync(clock_out_ports(), &stop, 1, position_tick(now), now, now);
}

// After a jump to stopped_sub_: receivers are told the new place (while running, with a Stop
// first and a Continue after).
void Core::locate_sync_out(int64_t now, bool was_running) {
  if (was_running) {
    stop_sync_out(now);
    return begin_sync_out(now);
  }
  if (const auto ports = clock_out_ports(); !ports.empty()) send_song_position(ports, now);
  if (const auto ports = mtc_out_ports(); !ports.empty()) send_full_frame(ports, now);
}

}  // namespace morvane::midimux
