// The driver's clocks: the real one (CLOCK_MONOTONIC, absolute-deadline sleeps that other
// threads can cut short) and the virtual one that only test code or a renderer moves.
#pragma once

#include <atomic>
#include <cstdint>

namespace morvane::midimux {

inline constexpr int64_t NO_DEADLINE = INT64_MAX;

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since the clock was made.
  virtual int64_t now_ns() const = 0;
};

class RealClock : public Clock {
 public:
  RealClock();
  int64_t now_ns() const override;
  int64_t origin_ns() const { return origin_; }

 private:
  int64_t origin_;
};

class VirtualClock : public Clock {
 public:
  int64_t now_ns() const override { return now_.load(std::memory_order_acquire); }
  void set(int64_t ns) { now_.store(ns, std::memory_order_release); }

 private:
  std::atomic<int64_t> now_{0};
};

// A sleep until an absolute deadline on CLOCK_MONOTONIC that wake() ends early. It sleeps in
// the kernel (a futex with an absolute timeout), so a thread waiting with no deadline costs
// nothing at all.
class Sleeper {
 public:
  // Take a token before deciding how long to sleep; a wake() after it ends the sleep at once.
  uint32_t token() const { return seq_.load(std::memory_order_acquire); }
  void sleep_until(int64_t deadline_monotonic_ns, uint32_t token);
  void wake();

 private:
  std::atomic<uint32_t> seq_{0};
};

int64_t monotonic_ns();

// Lowers this thread's timer slack to 1 ns and asks for SCHED_FIFO when realtime is set (a
// normal user is refused and keeps normal priority). Returns true when SCHED_FIFO was given.
bool tune_timing_thread(bool realtime);

}  // namespace morvane::midimux
