// Assembles MIDI time code: eight quarter-frame pieces make one time (the frame at which the
// first piece was sent); after one whole run of eight, two frames, the reader is locked and
// every further piece tells the time to the quarter frame. A lost piece is bridged from the
// piece numbers; pieces running backwards (a tape rewinding) or a damaged time unlock it.
#pragma once

#include <cstdint>
#include <optional>

#include "midimux/smpte_time.h"

namespace morvane::midimux {

struct MtcReading {
  int64_t quarters;  // quarter frames since 00:00:00:00 at the moment of the piece
  MtcRate rate;
  bool jumped;  // the time is not the one the pieces before it led to
};

class MtcReader {
 public:
  // The data byte of a quarter-frame message (after 0xF1); the time once locked.
  std::optional<MtcReading> quarter_frame(uint8_t data);
  // A full-frame message: the code was placed at this time; pieces lock again from it.
  MtcReading full_frame(const MtcTime& time);
  void reset();
  bool locked() const { return locked_; }
  // Whether the last reset came from pieces running backwards or a damaged time.
  int faults() const { return faults_; }

 private:
  uint8_t nibbles_[8] = {};
  unsigned mask_ = 0;
  int last_piece_ = -1;
  bool locked_ = false;
  int64_t base_frames_ = 0;  // the frame of the current run of eight pieces
  MtcRate rate_ = MtcRate::FPS_30;
  int faults_ = 0;
};

}  // namespace morvane::midimux
