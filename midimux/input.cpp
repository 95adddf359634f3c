// MIDI input: each message is echoed when echo is on, time-stamped with the song position and
// written into the sequencer input ring (status, time in ticks, data bytes; sysex as 0xF0 and
// its time, the data, 0xF7 and its time). Messages wait in a bounded backlog while the ring
// is full; what finds the backlog full too is lost, and the program is told how much once it
// reads the ring again. Also the direct port's queue, which the driver thread empties at once.
#include "midimux/core.h"

namespace morvane::midimux {

namespace {

// Enough for ten seconds of a dense performance (10,000 channel messages a second, 7 bytes
// each in the ring's form) while the program's thread does not read its input.
constexpr size_t BACKLOG_LIMIT = 10 * 10000 * 7;
constexpr size_t STAMPED_HEADER = 5;  // status and four time bytes

void put_time(std::vector<uint8_t>& out, uint32_t tick) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tick >> (8 * i)));
}

}  // namespace

int Core::inject_input(int input, const uint8_t* bytes, size_t n) {
  {
    std::lock_guard lock(m_);
    if (input < 0 || static_cast<size_t>(input) >= inputs_.size() || (!bytes && n)) return 0;
  }
  on_input(input, bytes, n);
  if (virtual_) kick();
  return 1;
}

void Core::on_input(int input, const uint8_t* bytes, size_t n) {
  {
    std::lock_guard lock(m_);
    const int64_t now = clock_->now_ns();
    InputSlot& slot = inputs_[input];
    const int dropped = slot.parser.feed(
        bytes, n, [&](const uint8_t* msg, size_t len) { take_message(input, msg, len, now); });
    Stats::bump(stats_.sysex_unterminated, static_cast<uint64_t>(dropped));
    pump_input();
  }
  if (!virtual_) {
    sleeper_.wake();  // so that a backlog is retried, and echoed clicks' ends are timed
    flush();
  }
}

void Core::take_message(int input, const uint8_t* msg, size_t len, int64_t now) {
  const InputSlot& slot = inputs_[input];
  const uint8_t status = msg[0];
  const bool sysex = status == 0xF0;
  if ((status >= 0xF1 || sysex) && take_sync(input, msg, len, now)) return;
  if (status >= 0xF1) {  // sync and system common: not song data, and the ring has no form
    Stats::bump(stats_.input_filtered);  // for their data bytes
    return;
  }
  const uint32_t tick = position_tick(now);
  if (echo_) {
    uint8_t out[3] = {status, 0, 0};
    const uint8_t* echoed = msg;
    if (!sysex && slot.thru_channel >= 0 && len <= 3) {
      for (size_t i = 1; i < len; ++i) out[i] = msg[i];
      out[0] = static_cast<uint8_t>((status & 0xF0) | slot.thru_channel);
      echoed = out;
    }
    Stats::bump(stats_.echoed);
    emit(Source::ECHO, slot.thru_port, echoed, len, tick, now, now);
  }
  if (!seq_in_.valid()) return;
  PendingInput p;
  p.bytes.reserve(len + 10);
  p.bytes.push_back(status);
  put_time(p.bytes, tick);
  if (sysex) {
    p.bytes.insert(p.bytes.end(), msg + 1, msg + len - 1);
    p.bytes.push_back(0xF7);
    put_time(p.bytes, tick);
  } else {
    p.bytes.insert(p.bytes.end(), msg + 1, msg + len);
  }
  if (backlog_bytes_ + p.bytes.size() > BACKLOG_LIMIT) {
    Stats::bump(stats_.input_dropped);
    ++input_lost_;
    return;
  }
  backlog_bytes_ += p.bytes.size();
  input_backlog_.push_back(std::move(p));
}

// Moves waiting input into the ring: a channel message whole or not at all; a sysex message
// as its stamped 0xF0 whole, its data byte by byte, its stamped 0xF7 whole.
void Core::pump_input() {
  bool wrote = false;
  while (!input_backlog_.empty() && seq_in_.valid()) {
    PendingInput& p = input_backlog_.front();
    const std::span<const uint8_t> all(p.bytes);
    if (p.bytes[0] != 0xF0) {
      if (!seq_in_.put(all)) break;
    } else {
      const size_t trailer = p.bytes.size() - STAMPED_HEADER;
      if (p.written == 0) {
        if (!seq_in_.put(all.first(STAMPED_HEADER))) break;
        p.written = STAMPED_HEADER;
        wrote = true;
      }
      while (p.written < trailer && seq_in_.put_byte(p.bytes[p.written])) {
        ++p.written;
        wrote = true;
      }
      if (p.written < trailer || !seq_in_.put(all.subspan(trailer))) break;
    }
    wrote = true;
    backlog_bytes_ -= p.bytes.size();
    input_backlog_.pop_front();
  }
  if (!seq_in_.valid()) {
    input_backlog_.clear();
    backlog_bytes_ = 0;
  }
  if (wrote) post(MX_NOTIFY_INPUT, 0, 0);
  if (wrote && input_lost_ > 0) {
    post(MX_NOTIFY_PARAM, MX_PARAM_INPUT_LOST,
         static_cast<int32_t>(std::min<uint64_t>(input_lost_, INT32_MAX)));
    input_lost_ = 0;
  }
}

void Core::pump_direct(int64_t now) {
  if (!direct_out_.valid()) return;
  while (direct_out_.used() >= 4) {
    const uint8_t port = direct_out_.peek(0);
    const uint8_t m[3] = {direct_out_.peek(1), direct_out_.peek(2), direct_out_.peek(3)};
    const size_t n = 1 + static_cast<size_t>(channel_data_bytes(m[0]));
    Stats::bump(stats_.direct_sent);
    emit(Source::DIRECT, port, m, n, position_tick(now), now, now);
    direct_out_.consume(4);
  }
}

}  // namespace morvane::midimux
