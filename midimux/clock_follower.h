// Follows a MIDI clock: the song position advances 20 ticks per clock (24 clocks a quarter
// note at 480 ticks a quarter), and between clocks it moves at the tempo estimated from the
// recent clock intervals. The estimate is smoothed so that a few hundred microseconds of
// jitter do not make the events wobble, and the position never runs past the tick of the
// next clock before that clock has come, so a source that stops leaves it standing there.
#pragma once

#include <cstdint>

#include "midimux/clock.h"
#include "midimux/tempo_map.h"

namespace morvane::midimux {

inline constexpr int64_t TICKS_PER_CLOCK = 20;
inline constexpr int64_t SUBTICKS_PER_CLOCK = TICKS_PER_CLOCK * SUBTICKS_PER_TICK;

class ClockFollower {
 public:
  // tempo: the estimate to use until clock intervals have been seen.
  explicit ClockFollower(double tempo = 120) { set_tempo(tempo); }
  void set_tempo(double tempo);

  // Start or Continue: the next clock is the one at subtick from.
  void begin(int64_t from);
  // A clock came at now. Clocks also refine the tempo while the follower is not moving.
  void clock(int64_t now);
  // Stop: the position is where the next clock would have put it. Returns it.
  int64_t halt();

  bool moving() const { return moving_; }
  int64_t position_sub(int64_t now) const;
  // When the position reaches subtick: NO_DEADLINE before the first clock and past the next.
  int64_t due_ns(int64_t subtick) const;
  double tempo() const;
  // Locked once two intervals agree with the estimate; the clock count since begin().
  bool locked() const { return locked_; }
  int64_t last_clock_ns() const { return last_ns_; }
  double period_ns() const { return period_ns_; }

 private:
  double period_ns_ = 0;                // the next clock interval expected
  double level_ns_ = 0, trend_ns_ = 0;  // the smoothed interval and its change per clock
  bool armed_ = false;                  // begun, waiting for the first clock
  bool moving_ = false;
  bool locked_ = false;
  int intervals_ = 0;  // intervals seen since begin()
  int64_t last_ns_ = -1;
  int64_t anchor_ns_ = 0, anchor_sub_ = 0, next_sub_ = 0;
  double rate_ = 0;  // subticks per nanosecond
};

}  // namespace morvane::midimux
