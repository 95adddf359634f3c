// Queue records: status, port, time (4 bytes, little-endian), data1, data2. System exclusive:
// 0xF0, port, time (4), the data bytes, then the trailer 0xF7, port, four zero bytes.
#include "midimux/queue_reader.h"

namespace morvane::midimux {

namespace {

constexpr size_t RECORD = 8;
constexpr size_t SYSEX_HEADER = 6;
constexpr size_t SYSEX_TRAILER = 6;

uint32_t time_at(const Ring& ring, size_t offset) {
  return ring.peek(offset) | ring.peek(offset + 1) << 8 | ring.peek(offset + 2) << 16 |
         uint32_t(ring.peek(offset + 3)) << 24;
}

}  // namespace

void QueueReader::reset() {
  state_ = IDLE;
  ready_ = false;
  pending_consume_ = 0;
  sysex_.clear();
}

const QueueItem* QueueReader::peek(Stats& stats) {
  if (!ring_.valid()) return nullptr;
  while (!ready_) {
    const bool progressed = state_ == IDLE ? read_record(stats) : read_sysex(stats);
    if (!progressed) return nullptr;
  }
  return &item_;
}

void QueueReader::pop() {
  if (!ready_) return;
  ring_.consume(pending_consume_);
  pending_consume_ = 0;
  ready_ = false;
  if (item_.kind == QueueItem::SYSEX) sysex_.clear();
}

// One step at a record boundary. Returns false when the ring holds nothing more to read.
bool QueueReader::read_record(Stats& stats) {
  const size_t used = ring_.used();
  if (used == 0) return false;
  const uint8_t status = ring_.peek(0);
  if (status < 0x80) {
    Stats::bump(stats.queue_stray_bytes);
    ring_.consume(1);
    return true;
  }
  if (status == 0xF0 || status == 0xF7) {
    if (used < SYSEX_HEADER) return false;
    if (status == 0xF7) {  // a trailer with no message before it
      Stats::bump(stats.sysex_unterminated);
      ring_.consume(SYSEX_TRAILER);
      return true;
    }
    item_ = QueueItem{QueueItem::SYSEX, ring_.peek(1), time_at(ring_, 2), {0, 0, 0}, 0};
    sysex_.assign(1, 0xF0);
    ring_.consume(SYSEX_HEADER);
    state_ = IN_SYSEX;
    return true;
  }
  if (used < RECORD) return false;
  const uint8_t d1 = ring_.peek(6), d2 = ring_.peek(7);
  item_ = QueueItem{QueueItem::MESSAGE, ring_.peek(1), time_at(ring_, 2), {status, d1, d2}, 0};
  if (status == 0xFC) {
    item_.kind = QueueItem::END_OF_SONG;
  } else if (status >= 0xF0) {
    Stats::bump(stats.queue_bad_status);
    ring_.consume(RECORD);
    return true;
  } else {
    item_.length = static_cast<uint8_t>(1 + channel_data_bytes(status));
    if (d1 > 0x7F || (item_.length == 3 && d2 > 0x7F)) {
      Stats::bump(stats.queue_bad_data);
      ring_.consume(RECORD);
      return true;
    }
  }
  pending_consume_ = RECORD;
  ready_ = true;
  return true;
}

// Inside a sysex stream: takes data bytes as they are published, up to the trailer.
bool QueueReader::read_sysex(Stats& stats) {
  size_t used = ring_.used();
  size_t taken = 0;
  while (taken < used) {
    const uint8_t b = ring_.peek(taken);
    if (b >= 0x80) break;
    if (state_ == IN_SYSEX) {
      if (sysex_.size() >= SYSEX_LIMIT) {
        Stats::bump(stats.sysex_too_long);
        state_ = SKIP_SYSEX;
        sysex_.clear();
      } else {
        sysex_.push_back(b);
      }
    }
    ++taken;
  }
  ring_.consume(taken);
  used -= taken;
  if (used == 0) return false;
  const uint8_t b = ring_.peek(0);
  if (b != 0xF7) {  // another record began before the trailer: the message is cut short
    Stats::bump(stats.sysex_unterminated);
    state_ = IDLE;
    sysex_.clear();
    return true;
  }
  if (used < SYSEX_TRAILER) return false;
  const bool keep = state_ == IN_SYSEX;
  state_ = IDLE;
  if (!keep) {
    ring_.consume(SYSEX_TRAILER);
    return true;
  }
  sysex_.push_back(0xF7);
  pending_consume_ = SYSEX_TRAILER;
  ready_ = true;
  return true;
}

}  // namespace morvane::midimux
