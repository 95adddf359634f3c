// The engine's inner state for its own tests: what a test sets up or checks that no
// operation of the engine reaches directly (a feed in progress, the take so far).
#pragma once

#include <vector>

#include "engine/engine.h"

namespace morvane::engine {

class EngineProbe {
 public:
  static bool own_locate(const Engine& e) { return e.own_locate_; }
  static bool end_reached(const Engine& e) { return e.end_reached_; }
  static bool sysex_pending(const Engine& e) { return e.sysex_pending_; }
  static int record_track(const Engine& e) { return e.record_track_; }
  static const std::vector<Event>& take(const Engine& e) { return e.take_; }
  static bool auditioning(const Engine& e) { return e.audition_.sounding; }
  // The play queue, for a driver that does not show it.
  static MxBlockHeader* play_queue(Engine& e) { return e.seq_output_.header(); }
  static void clear_position_dirty(Engine& e) { e.pos_dirty_ = false; }
  static void set_feeding_busy(Engine& e) { e.feeding_busy_ = true; }
  static void set_paused(Engine& e) { e.paused_ = true; }
  static void set_windows_closed(Engine& e) { e.windows_ready_ = false; }
};

}  // namespace morvane::engine
