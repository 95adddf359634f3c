#include "midimux/clock_follower.h"

#include <algorithm>
#include <cmath>

namespace morvane::midimux {

namespace {

constexpr double NS_PER_MINUTE = 60e9;
constexpr double CLOCKS_PER_QUARTER = 24;
// Intervals of tempos outside 10-1000 BPM are not a clock anyone plays to: they move the
// position but leave the estimate alone, so the tempo never runs away.
constexpr double SHORTEST_NS = NS_PER_MINUTE / (1000 * CLOCKS_PER_QUARTER);
constexpr double LONGEST_NS = NS_PER_MINUTE / (10 * CLOCKS_PER_QUARTER);
// Smoothing of the interval, and how much of the lag behind a clock is made up by the next.
constexpr double SMOOTHING = 0.2;
constexpr double CATCH_UP = 0.6;
constexpr double TREND = 0.25;
constexpr double LOCK_TOLERANCE = 0.05;

}  // namespace

void ClockFollower::set_tempo(double tempo) {
  period_ns_ = level_ns_ = NS_PER_MINUTE / (std::clamp(tempo, 10.0, 1000.0) * CLOCKS_PER_QUARTER);
  trend_ns_ = 0;
}

double ClockFollower::tempo() const {
  return NS_PER_MINUTE / (period_ns_ * CLOCKS_PER_QUARTER);
}

void ClockFollower::begin(int64_t from) {
  moving_ = false;
  armed_ = true;
  locked_ = false;
  intervals_ = 0;
  anchor_sub_ = next_sub_ = from;
}

void ClockFollower::clock(int64_t now) {
  if (last_ns_ >= 0) {
    const double interval = static_cast<double>(now - last_ns_);
    if (interval >= SHORTEST_NS && interval <= LONGEST_NS) {
      // The first intervals after a start set the estimate quickly; later ones refine it.
      // Smoothed level and trend of the interval, so that a tempo ramp is followed without lag.
      const double weight = intervals_ == 0 ? 1.0 : intervals_ < 4 ? 0.5 : SMOOTHING;
      locked_ = locked_ ||
                (intervals_ >= 1 && std::abs(interval - period_ns_) < LOCK_TOLERANCE * period_ns_);
      const double level = level_ns_ + trend_ns_;
      const double next_level = intervals_ == 0 ? interval : level + weight * (interval - level);
      trend_ns_ = intervals_ < 4 ? 0 : trend_ns_ + TREND * (next_level - level_ns_ - trend_ns_);
      level_ns_ = next_level;
      period_ns_ = std::clamp(level_ns_ + trend_ns_, SHORTEST_NS, LONGEST_NS);
      ++intervals_;
    }
  }
  last_ns_ = now;
  if (!moving_) {
    if (!armed_) return;
    armed_ = false;
    moving_ = true;
    anchor_ns_ = now;
    next_sub_ = anchor_sub_ + SUBTICKS_PER_CLOCK;
    rate_ = SUBTICKS_PER_CLOCK / period_ns_;
    return;
  }
  const int64_t at = position_sub(now);
  const double behind = static_cast<double>(next_sub_ - at);  // never negative: capped
  anchor_ns_ = now;
  anchor_sub_ = at;
  next_sub_ += SUBTICKS_PER_CLOCK;
  rate_ = (SUBTICKS_PER_CLOCK + CATCH_UP * behind) / period_ns_;
}

int64_t ClockFollower::halt() {
  if (moving_) anchor_sub_ = next_sub_;
  moving_ = armed_ = false;
  next_sub_ = anchor_sub_;
  return anchor_sub_;
}

int64_t ClockFollower::position_sub(int64_t now) const {
  if (!moving_) return anchor_sub_;
  const double ahead = static_cast<double>(now - anchor_ns_) * rate_;
  return std::min(next_sub_, anchor_sub_ + static_cast<int64_t>(ahead));
}

int64_t ClockFollower::due_ns(int64_t subtick) const {
  if (!moving_ || subtick > next_sub_) return NO_DEADLINE;
  if (subtick <= anchor_sub_) return anchor_ns_;
  return anchor_ns_ +
         static_cast<int64_t>(std::ceil(static_cast<double>(subtick - anchor_sub_) / rate_));
}

}  // namespace morvane::midimux
