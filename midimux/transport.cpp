// The song position and the run: the position is anchored at one (subtick, time) pair, and
// every later time and position is computed from that anchor through the tempo map, so
// nothing is ever added up tick by tick. A tempo change, a jump or fast forward sets a new
// anchor at the present moment.
#include "midimux/core.h"

#include "midimux/tempo_block.h"

namespace morvane::midimux {

namespace {

constexpr Femto FS_PER_NS = 1'000'000;

int64_t ceil_div(Femto num, Femto den) {
  return static_cast<int64_t>((num + den - 1) / den);
}

}  // namespace

int64_t Core::position_sub(int64_t now) const {
  if (!running_ || in_leadin_) return stopped_sub_;
  if (following_clock()) return follower_.position_sub(now);
  const Femto fs = anchor_fs_ + Femto(now - anchor_ns_) * FS_PER_NS * speed_;
  return tempo_map_.subtick_at_fs(fs);
}

uint32_t Core::position_tick(int64_t now) const {
  return static_cast<uint32_t>(position_sub(now) / SUBTICKS_PER_TICK);
}

int64_t Core::due_ns(uint32_t tick) const {
  if (running_ && following_clock())
    return follower_.due_ns(static_cast<int64_t>(tick) * SUBTICKS_PER_TICK);
  return due_at_fs(tempo_map_.fs_at_tick(tick));
}

int64_t Core::due_at_fs(Femto fs) const {
  const Femto ahead = fs - anchor_fs_;
  if (ahead <= 0) return anchor_ns_;
  return anchor_ns_ + ceil_div(ahead, FS_PER_NS * speed_);
}

void Core::anchor(int64_t subtick, int64_t at_ns) {
  anchor_sub_ = subtick;
  anchor_ns_ = at_ns;
  anchor_fs_ = tempo_map_.fs_at_subtick(subtick);
}

void Core::anchor_at_fs(Femto fs, int64_t at_ns) {
  anchor_sub_ = tempo_map_.subtick_at_fs(fs);
  anchor_ns_ = at_ns;
  anchor_fs_ = fs;
}

// With the tempo block in force the maps follow the conductor, read again whenever its guard
// word moved; without it they are parameters 8, 9 and 33.
void Core::refresh_maps(int64_t now, bool force) {
  if (!tempo_block_) {
    if (!force) return;
    TempoMap tempo;
    MeterMap meter;
    tempo.set_constant(static_cast<uint32_t>(tempo_));
    meter.set_constant(static_cast<uint32_t>(beats_), static_cast<uint32_t>(beat_ticks_));
    return replace_maps(tempo, meter, now);
  }
  const uint16_t guard = tempo_guard(tempo_block_);
  if (!force && guard == tempo_guard_seen_) return;
  TempoMap tempo;
  MeterMap meter;
  const MapDefaults defaults{static_cast<uint32_t>(tempo_), static_cast<uint32_t>(beats_),
                             static_cast<uint32_t>(beat_ticks_)};
  if (read_tempo_block(tempo_block_, defaults, tempo, meter, tempo_guard_seen_, stats_))
    replace_maps(tempo, meter, now);
}

void Core::replace_maps(const TempoMap& tempo, const MeterMap& meter, int64_t now) {
  const bool moving = running_ && !in_leadin_;
  const int64_t sub = position_sub(now);
  tempo_map_ = tempo;
  meter_map_ = meter;
  if (moving) anchor(sub, now);
}

void Core::restart_clicks(uint32_t from_tick) {
  click_from_ = from_tick;
}

int64_t Core::leadin_click_ns(int index) const {
  return leadin_start_ns_ + ceil_div(leadin_beat_fs_ * index, FS_PER_NS);
}

// The count-in: beats of the meter and tempo in force at the start position, with the accent
// falling so that the last bar of clicks ends where the song starts.
void Core::begin_leadin(int64_t now) {
  const uint32_t start = static_cast<uint32_t>(stopped_sub_ / SUBTICKS_PER_TICK);
  const MeterSegment& m = meter_map_.at(start);
  leadin_beat_ticks_ = m.beat_ticks;
  leadin_bar_beats_ = m.beats;
  leadin_beat_fs_ = Femto(m.beat_ticks) * FS_PER_TICK_AT_1BPM / tempo_map_.tempo_at(start);
  leadin_start_ns_ = now;
  leadin_next_ = 0;
  leadin_total_ = leadin_beats_;
  counter_ = 0;
  in_leadin_ = true;
}

int Core::start() {
  settle_devices();
  {
    std::lock_guard lock(m_);
    if (!seq_handle_) return 0;
    if (running_ || sync_source() != MX_SYNC_INTERNAL) return 1;  // an outside source starts it
    const int64_t now = clock_->now_ns();
    if (capture_) capture_->set_origin(now);  // capture times count from the first start
    refresh_maps(now, true);
    running_ = true;
    speed_ = 1;
    hold_ = false;
    awaiting_ack_ = false;
    post(MX_NOTIFY_RUN_BEGUN, 0, 0);
    if (leadin_on_ && leadin_beats_ > 0) {
      begin_leadin(now);
    } else {
      anchor(stopped_sub_, now);
      restart_clicks(static_cast<uint32_t>(stopped_sub_ / SUBTICKS_PER_TICK));
      next_report_ns_ = now + cfg_.position_interval_ms * 1'000'000LL;
      last_report_ns_ = now;
      begin_sync_out(now);
    }
  }
  kick();
  return 1;
}

void Core::end_notes(int64_t now, uint32_t tick) {
  notes_.end_all([&](int port, uint8_t status, uint8_t key) {
    const uint8_t off[3] = {status, key, 0};
    emit(Source::DRIVER, port, off, 3, tick, now, now);
  });
  flush_click_offs(now, true);
}

void Core::end_run(int64_t now, uint32_t position) {
  running_ = false;
  in_leadin_ = false;
  speed_ = 1;
  stopped_sub_ = static_cast<int64_t>(position) * SUBTICKS_PER_TICK;
  end_notes(now, position);
  stop_sync_out(now);
  if (capture_) capture_->flush();
  post(MX_NOTIFY_RUN_ENDED, 0, 0);
}

void Core::stop() {
  {
    std::lock_guard lock(m_);
    if (!running_) return;
    const int64_t now = clock_->now_ns();
    end_run(now, position_tick(now));
  }
  kick();
}

// Jumps to tick: the queue, which holds events for the old position, is emptied, and while
// running the notes sounding are ended and playing goes on from tick once the program has
// refilled the queue.
void Core::move_to(int64_t now, uint32_t tick) {
  queue_.ring().drop_all();
  queue_.reset();
  stopped_sub_ = static_cast<int64_t>(tick) * SUBTICKS_PER_TICK;
  const bool moving = running_ && !in_leadin_;
  if (moving) {
    end_notes(now, tick);
    if (following_clock()) follower_.begin(stopped_sub_);
    anchor(stopped_sub_, now);
    restart_clicks(tick);
    hold_ = true;
  }
  locate_sync_out(now, moving);
  post(MX_NOTIFY_MOVED, 0, static_cast<int32_t>(tick));
}

void Core::locate(int64_t ticks) {
  {
    std::lock_guard lock(m_);
    if (ticks < 0 || ticks > INT32_MAX) Stats::bump(stats_.param_clamped);
    const int64_t t = std::clamp<int64_t>(ticks, 0, INT32_MAX);
    if (queue_.attached()) move_to(clock_->now_ns(), static_cast<uint32_t>(t));
  }
  kick();
}

void Core::locate_ms(int64_t milliseconds) {
  {
    std::lock_guard lock(m_);
    if (milliseconds < 0) Stats::bump(stats_.param_clamped);
    const int64_t now = clock_->now_ns();
    refresh_maps(now, tempo_block_ == nullptr);
    const Femto fs = Femto(std::max<int64_t>(milliseconds, 0)) * 1'000'000'000'000;
    const int64_t sub =
        std::min<int64_t>(tempo_map_.subtick_at_fs(fs), int64_t(INT32_MAX) * SUBTICKS_PER_TICK);
    counter_ = static_cast<uint32_t>(sub / SUBTICKS_PER_TICK);
    if (queue_.attached()) move_to(now, counter_);
  }
  kick();
}

void Core::reset() {
  {
    std::lock_guard lock(m_);
    if (!queue_.attached()) return;
    const int64_t now = clock_->now_ns();
    if (running_) end_run(now, position_tick(now));
    queue_.ring().drop_all();
    queue_.reset();
    stopped_sub_ = 0;
    counter_ = 0;
    post(MX_NOTIFY_CURSOR_RESET, 0, 0);
    post(MX_NOTIFY_MOVED, 0, 0);
  }
  kick();
}

void Core::set_speed(int64_t now, int speed) {
  const int64_t sub = position_sub(now);
  speed_ = speed;
  anchor(sub, now);
  restart_clicks(static_cast<uint32_t>(sub / SUBTICKS_PER_TICK));
}

void Core::fast_forward() {
  {
    std::lock_guard lock(m_);
    if (!running_ || in_leadin_ || speed_ > 1 || sync_source() != MX_SYNC_INTERNAL) return;
    set_speed(clock_->now_ns(), cfg_.fast_forward_speed);
    post(MX_NOTIFY_PARAM, MX_PARAM_FAST_FORWARD, speed_);
  }
  kick();
}

void Core::end_fast_forward() {
  {
    std::lock_guard lock(m_);
    if (!running_ || speed_ == 1) return;
    set_speed(clock_->now_ns(), 1);
    post(MX_NOTIFY_PARAM, MX_PARAM_PLAY_PRESSED, 1);
  }
  kick();
}

void Core::ack_position() {
  {
    std::lock_guard lock(m_);
    awaiting_ack_ = false;
    const int64_t now = clock_->now_ns();
    if (running_ && !in_leadin_ && now - last_report_ns_ >= cfg_.position_interval_ms * 1'000'000LL)
      next_report_ns_ = now;
  }
  kick();
}

uint32_t Core::smpte_frames() const {
  const uint32_t tick = position_tick(clock_->now_ns());
  return static_cast<uint32_t>(tempo_map_.fs_at_tick(tick) * cfg_.smpte_fps /
                               Femto(1'000'000'000'000'000));
}

}  // namespace morvane::midimux
