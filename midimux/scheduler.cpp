// The timed work of the driver: everything due by now goes out in time order (queue records,
// metronome clicks and their ends, lead-in clicks), position reports are posted, and the next
// moment anything falls due is computed for the clock to sleep to. Called with the mutex held.
#include "midimux/core.h"

namespace morvane::midimux {

namespace {

constexpr int64_t MS = 1'000'000;
// A waiting input backlog is retried after this pause; asking for a wake at once would keep the
// driver spinning.
constexpr int64_t INPUT_RETRY_NS = 5 * MS;
constexpr int64_t LATE_NS = 1 * MS;

}  // namespace

// The conditions are tested again before each step because an earlier one can change them:
// run_leadin() may finish the lead-in, and the song then starts in the same pass. Click ends are
// flushed outside the running block, so a click still ends after a stop.
void Core::service(int64_t now) {
  pump_direct(now);
  pump_input();
  if (running_) {
    check_sync(now);
    refresh_maps(now, false);
    if (in_leadin_) run_leadin(now);
    if (running_ && !in_leadin_) send_sync_out(now);
    if (running_ && !in_leadin_) play_song(now);
    if (running_ && !in_leadin_) report_position(now);
  }
  flush_click_offs(now, false);
}

int64_t Core::next_deadline(int64_t now) {
  int64_t next = NO_DEADLINE;
  // A time already past is raised to now, so the result is never earlier than the moment of the
  // call.
  auto consider = [&](int64_t t) { next = std::min(next, std::max(t, now)); };
  if (direct_out_.valid() && direct_out_.used() > 0) consider(now);
  if (!input_backlog_.empty()) consider(now + INPUT_RETRY_NS);
  for (const ClickOff& c : click_offs_) consider(c.due_ns);
  if (!running_) return next;
  if (in_leadin_) {
    // With four lead-in beats, clicks 0 to 3 sound and index 4 is the moment the song begins.
    consider(leadin_next_ < leadin_total_ ? leadin_click_ns(leadin_next_)
                                          : leadin_click_ns(leadin_total_));
    return next;
  }
  // The periodic wake: position reports, and a look at the tempo block and at a sysex
  // message the program is still streaming in.
  consider(next_report_ns_);
  consider(sync_deadline());
  if (clicking()) consider(due_ns(meter_map_.beat_at_or_after(click_from_).tick));
  // Set before the queue is looked at. A record arriving in between is then either seen by peek()
  // or finds the flag set and wakes the driver; setting it afterwards could leave that record
  // waiting.
  starved_.store(true);
  const QueueItem* item = hold_ ? nullptr : queue_.peek(stats_);
  if (item) {
    starved_.store(false);
    consider(due_ns(item->tick));
  }
  return next;
}

// The metronome sounds at normal speed only, and never past the last tick a song can have.
bool Core::clicking() const {
  return click_on_ && speed_ == 1 && click_from_ < UINT32_MAX;
}

void Core::play_song(int64_t now) {
  for (;;) {
    const QueueItem* item = hold_ ? nullptr : queue_.peek(stats_);
    const int64_t item_due = item ? due_ns(item->tick) : NO_DEADLINE;
    const Beat beat = meter_map_.beat_at_or_after(click_from_);
    const int64_t click_due = clicking() ? due_ns(beat.tick) : NO_DEADLINE;
    if (std::min(item_due, click_due) > now) return;
    // At equal times the click goes first unless its tick is later: a click and a note both at
    // tick 480 sound in that order, but a record at tick 479 due at the same nanosecond precedes
    // the click.
    if (click_due < item_due ||
        (click_due == item_due && beat.tick <= (item ? item->tick : beat.tick))) {
      emit_click(beat.tick, beat.bar_start && click_accent_, click_due, now);
      click_from_ = beat.tick + 1;
      continue;
    }
    // The item belongs to the reader, so a copy is kept for use after pop(). The order matters for
    // sysex too: pop() clears the bytes that emit_queue_item() sends.
    const QueueItem copy = *item;
    emit_queue_item(copy, item_due, now);
    queue_.pop();
    // The record is already popped, so the next run cannot meet it again.
    if (copy.kind == QueueItem::END_OF_SONG) {
      end_run(now, copy.tick);
      return;
    }
  }
}

void Core::emit_queue_item(const QueueItem& item, int64_t due, int64_t now) {
  if (item.kind == QueueItem::END_OF_SONG) {
    // The end of a song is only noted in the capture; no output receives it.
    if (capture_)
      capture_->record(Source::SEQ, item.tick, item.port, nullptr, 0, due,
                       virtual_ ? now : clock_->now_ns());
    return;
  }
  if (now - due > LATE_NS) Stats::bump(stats_.late_over_1ms);
  Stats::bump(stats_.played);
  if (item.kind == QueueItem::SYSEX)
    emit(Source::SEQ, item.port, queue_.sysex().data(), queue_.sysex().size(), item.tick, due, now);
  else
    emit(Source::SEQ, item.port, item.bytes, item.length, item.tick, due, now);
}

void Core::run_leadin(int64_t now) {
  // A late call sounds all the clicks that have fallen due, not just one.
  while (leadin_next_ < leadin_total_ && leadin_click_ns(leadin_next_) <= now) {
    const int k = leadin_next_++;
    // Accents are counted back from the end so that the song enters on a bar line: with 6 beats
    // and bars of 4, the accent falls on k = 2, four beats before the start.
    const bool accent = click_accent_ && (leadin_total_ - k) % leadin_bar_beats_ == 0;
    counter_ = static_cast<uint32_t>(k) * leadin_beat_ticks_;
    emit_click(static_cast<uint32_t>(stopped_sub_ / SUBTICKS_PER_TICK), accent, leadin_click_ns(k),
               now);
    post(MX_NOTIFY_COUNTER, 0, static_cast<int32_t>(counter_));
  }
  const int64_t end = leadin_click_ns(leadin_total_);
  if (leadin_next_ < leadin_total_ || now < end) return;
  in_leadin_ = false;
  // Anchored to the planned end rather than to now, so a late wake does not shift the song.
  anchor(stopped_sub_, end);
  restart_clicks(static_cast<uint32_t>(stopped_sub_ / SUBTICKS_PER_TICK));
  next_report_ns_ = end + cfg_.position_interval_ms * MS;
  last_report_ns_ = end;
  begin_sync_out(now);
}

void Core::report_position(int64_t now) {
  if (now < next_report_ns_) return;
  const int64_t interval = cfg_.position_interval_ms * MS;
  // No further position is posted while one is unacknowledged, so a slow program does not build up
  // a backlog of old positions.
  if (!awaiting_ack_) {
    post(MX_NOTIFY_POSITION, 0, static_cast<int32_t>(position_tick(now)));
    awaiting_ack_ = true;
    last_report_ns_ = now;
  }
  // Reports keep an even grid unless one is missed: at interval 50 and due time 100, a call at 110
  // sets 150, but a call at 170 sets 220.
  next_report_ns_ += interval;
  if (next_report_ns_ <= now) next_report_ns_ = now + interval;
}

void Core::emit_click(uint32_t tick, bool accent, int64_t due, int64_t now) {
  const MetronomeSound& sound = click_sound_ == 2 ? cfg_.speaker_click : cfg_.midi_click;
  const uint8_t status = static_cast<uint8_t>(0x90 | (cfg_.click_channel & 0x0F));
  const uint8_t key = static_cast<uint8_t>(accent ? sound.accent_key : sound.key);
  const uint8_t on[3] = {status, key,
                         static_cast<uint8_t>(accent ? cfg_.accent_velocity : cfg_.click_velocity)};
  Stats::bump(stats_.clicks);
  emit(Source::CLICK, cfg_.click_port, on, 3, tick, due, now);
  // The end is a note-on with velocity 0, timed from the due time so that a late click does not
  // delay it.
  click_offs_.push_back({due + cfg_.click_length_ms * MS, {status, key, 0}});
}

void Core::flush_click_offs(int64_t now, bool all) {
  // After an erase the next entry moves into slot i, so the index advances only when nothing was
  // removed.
  for (size_t i = 0; i < click_offs_.size();) {
    if (all || click_offs_[i].due_ns <= now) {
      const ClickOff c = click_offs_[i];
      click_offs_.erase(click_offs_.begin() + static_cast<long>(i));
      emit(Source::CLICK, cfg_.click_port, c.bytes, 3, position_tick(now), all ? now : c.due_ns,
           now);
    } else {
      ++i;
    }
  }
}

// Hands one message to its output, after the capture has noted it.
void Core::emit(Source source, int port, const uint8_t* bytes, size_t n, uint32_t tick, int64_t due,
                int64_t now) {
  if (port < 0 || static_cast<size_t>(port) >= outputs_.size()) {
    Stats::bump(stats_.missing_port);
    return;
  }
  const int64_t actual = virtual_ ? now : clock_->now_ns();
  // Noted before the state check, so the capture also holds messages whose output is closed or
  // fails.
  if (capture_) capture_->record(source, tick, port, bytes, n, due, actual);
  OutputSlot& slot = outputs_[port];
  if (slot.state != MX_DEVICE_OPEN) {
    Stats::bump(stats_.unavailable_output);
    return;
  }
  if (!slot.backend->send(slot.local, bytes, n)) return fail_output(port);
  // Only sequencer notes that were really sent are tracked; clicks have their ends waiting in
  // click_offs_.
  if (source == Source::SEQ) notes_.track(port, bytes, n);
}

void Core::fail_output(int port) {
  OutputSlot& slot = outputs_[port];
  // Once closed, the output is skipped by emit() and counted as unavailable, so one failure is not
  // reported for every later message.
  slot.state = MX_DEVICE_CLOSED;
  slot.reason = slot.backend->failure_reason();
  Stats::bump(stats_.output_failures);
  post(MX_NOTIFY_PARAM, MX_PARAM_OUTPUT_FAILED, port);
}

}  // namespace morvane::midimux
