// The driver's counters of what it played and of bad input it skipped; atomics, because the
// program's thread, the clock thread and input threads all count.
#pragma once

#include <atomic>
#include <cstdint>

#include "midimux/midimux.h"

namespace morvane::midimux {

// The one list of counters, expanded below to declare, copy and clear them. A name added here also
// needs a member of the same name in MxStatistics, or snapshot() will not compile.
#define MORVANE_MX_STAT_FIELDS(X)                                                                \
  X(played)                                                                                      \
  X(direct_sent)                                                                                 \
  X(echoed)                                                                                      \
  X(clicks)                                                                                      \
  X(queue_bad_status)                                                                            \
  X(queue_stray_bytes) X(queue_bad_data) X(sysex_unterminated) X(sysex_too_long) X(missing_port) \
      X(unavailable_output) X(bad_handle) X(direct_bad_message) X(tempo_zero) X(tempo_unordered) \
          X(tempo_count_clamped) X(tempo_guard_busy) X(param_clamped) X(param_unknown)           \
              X(input_filtered) X(input_dropped) X(output_failures) X(config_errors)             \
                  X(late_over_1ms) X(wakeups) X(subscriber_missed)

struct Stats {
#define MORVANE_MX_DECLARE(name) std::atomic<uint64_t> name{0};
  MORVANE_MX_STAT_FIELDS(MORVANE_MX_DECLARE)
#undef MORVANE_MX_DECLARE

  static void bump(std::atomic<uint64_t>& counter, uint64_t n = 1) {
    // Relaxed order is enough because each addition is atomic and no count is lost, but a
    // counter's value says nothing about whether other data written by that thread is visible yet.
    counter.fetch_add(n, std::memory_order_relaxed);
  }
  // Loads the counters one after another, so a snapshot taken while other threads count may mix
  // slightly different moments.
  MxStatistics snapshot() const {
    MxStatistics s{};
#define MORVANE_MX_COPY(name) s.name = name.load(std::memory_order_relaxed);
    MORVANE_MX_STAT_FIELDS(MORVANE_MX_COPY)
#undef MORVANE_MX_COPY
    return s;
  }
  // Separate from snapshot(): counts added between the two calls are wiped without having been
  // reported.
  void clear() {
#define MORVANE_MX_CLEAR(name) name.store(0, std::memory_order_relaxed);
    MORVANE_MX_STAT_FIELDS(MORVANE_MX_CLEAR)
#undef MORVANE_MX_CLEAR
  }
};

}  // namespace morvane::midimux
