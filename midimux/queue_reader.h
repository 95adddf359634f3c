// The driver's side of the sequencer output ring: parses the program's 8-byte queue records
// and its streamed system exclusive messages into whole messages with their tick times,
// skipping (and counting) whatever it cannot play.
#pragma once

#include <cstdint>
#include <vector>

#include "midimux/midi_bytes.h"
#include "midimux/ring.h"
#include "midimux/stats.h"

namespace morvane::midimux {

struct QueueItem {
  enum Kind { MESSAGE, END_OF_SONG, SYSEX } kind = MESSAGE;
  uint8_t port = 0;
  uint32_t tick = 0;
  uint8_t bytes[3] = {0, 0, 0};
  uint8_t length = 0;  // bytes used for a MESSAGE; a SYSEX's bytes are in sysex()
};

class QueueReader {
 public:
  // The longest system exclusive message played; a longer one is dropped and counted.
  static constexpr size_t SYSEX_LIMIT = 1 << 20;

  void attach(Ring ring) {
    ring_ = ring;
    reset();
  }
  bool attached() const { return ring_.valid(); }
  Ring& ring() { return ring_; }

  // The next whole item, or nullptr while the ring holds none yet. Sysex data bytes are
  // taken out of the ring as they come, so a message longer than the ring still gets in.
  const QueueItem* peek(Stats& stats);
  // Takes the item peek() gave out of the queue.
  void pop();
  // Forgets a half-read sysex message, for a queue the program is about to refill.
  void reset();
  const std::vector<uint8_t>& sysex() const { return sysex_; }

 private:
  enum State { IDLE, IN_SYSEX, SKIP_SYSEX };
  bool read_record(Stats& stats);
  bool read_sysex(Stats& stats);

  Ring ring_;
  State state_ = IDLE;
  bool ready_ = false;
  size_t pending_consume_ = 0;  // bytes of the ready record still in the ring
  QueueItem item_;
  std::vector<uint8_t> sysex_;
};

}  // namespace morvane::midimux
