// Clock reading and sleeping for the driver thread. No busy waiting anywhere: every wait is
// a kernel sleep to an absolute deadline or until woken.
#include "midimux/clock.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace morvane::midimux {

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

RealClock::RealClock() : origin_(monotonic_ns()) {}

int64_t RealClock::now_ns() const {
  return monotonic_ns() - origin_;
}

void Sleeper::sleep_until(int64_t deadline, uint32_t token) {
  timespec ts;
  timespec* timeout = nullptr;
  if (deadline != NO_DEADLINE) {
    ts.tv_sec = deadline / 1'000'000'000;
    ts.tv_nsec = deadline % 1'000'000'000;
    timeout = &ts;
  }
  // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC deadline; it returns at once when
  // the word no longer holds token, so a wake between token() and here is never lost.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&seq_), FUTEX_WAIT_BITSET_PRIVATE, token, timeout,
          nullptr, FUTEX_BITSET_MATCH_ANY);
}

void Sleeper::wake() {
  seq_.fetch_add(1, std::memory_order_acq_rel);
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&seq_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
          0);
}

bool tune_timing_thread(bool realtime) {
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  if (!realtime) return false;
  sched_param p{};
  p.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

}  // namespace morvane::midimux
