// The song's clock time as a function of its ticks, and its beats: built from the tempo and
// meter records of the conductor (or from one tempo and one meter when there is none).
//
// Units: a tick is 1/480 of a quarter note. Clock time is held in femtoseconds (1e-15 s) in
// 128-bit integers so that summing thousands of tempo segments never drifts by even a
// microsecond; positions between ticks are held in subticks (1e-9 tick). One tick at T beats
// per minute lasts 60 s / (480 T) = 1.25e14 / T fs.
#pragma once

#include <cstdint>
#include <vector>

namespace morvane::midimux {

using Femto = __int128;

inline constexpr int64_t SUBTICKS_PER_TICK = 1'000'000'000;
inline constexpr int64_t FS_PER_TICK_AT_1BPM = 125'000'000'000'000;  // 1.25e14
inline constexpr int64_t FS_PER_SUBTICK_AT_1BPM = 125'000;

struct TempoSegment {
  uint32_t tick;   // where this tempo starts
  uint32_t tempo;  // beats per minute, at least 1
  Femto start_fs;  // clock time of tick, from tick 0
};

struct MeterSegment {
  uint32_t tick;
  uint32_t beats;       // beats per bar
  uint32_t beat_ticks;  // ticks of one beat
};

struct Beat {
  uint32_t tick;
  bool bar_start;
};

class TempoMap {
 public:
  TempoMap() { set_constant(120); }
  void set_constant(uint32_t tempo);
  // Tempo changes in time order (equal times: the last one holds); the first tempo holds
  // from tick 0 whatever its time.
  void set_changes(const std::vector<TempoSegment>& changes);

  Femto fs_at_subtick(int64_t subtick) const;
  Femto fs_at_tick(uint32_t tick) const {
    return fs_at_subtick(static_cast<int64_t>(tick) * SUBTICKS_PER_TICK);
  }
  int64_t subtick_at_fs(Femto fs) const;
  uint32_t tempo_at(uint32_t tick) const { return segment_for_tick(tick).tempo; }
  const std::vector<TempoSegment>& segments() const { return segments_; }

 private:
  const TempoSegment& segment_for_tick(uint32_t tick) const;
  std::vector<TempoSegment> segments_;
};

class MeterMap {
 public:
  MeterMap() { set_constant(4, 480); }
  void set_constant(uint32_t beats, uint32_t beat_ticks);
  void set_changes(const std::vector<MeterSegment>& changes);

  const MeterSegment& at(uint32_t tick) const;
  // The first beat at or after tick. Each meter change starts a new bar.
  Beat beat_at_or_after(uint32_t tick) const;

 private:
  std::vector<MeterSegment> segments_;
};

}  // namespace morvane::midimux
