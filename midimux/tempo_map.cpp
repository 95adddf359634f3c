// Tempo and meter maps: segment starts are summed once when a map is built, and every time is
// computed from the segment it falls in, never by adding up intervals while playing.
#include "midimux/tempo_map.h"

#include <algorithm>

namespace morvane::midimux {

void TempoMap::set_constant(uint32_t tempo) {
  // The tempo is a divisor in the time sums, so zero is raised to 1.
  segments_.assign(1, TempoSegment{0, std::max<uint32_t>(tempo, 1), 0});
}

// Ignores the start_fs of the changes and sums it afresh. With 120 at tick 0 and 60 at tick 480,
// the second segment starts at 480 * 1.25e14 / 120 = 5e14 fs, half a second. Ticks must not
// decrease, since tick - p.tick is unsigned and would wrap.
void TempoMap::set_changes(const std::vector<TempoSegment>& changes) {
  if (changes.empty()) return set_constant(120);
  segments_.clear();
  for (const TempoSegment& c : changes) {
    const uint32_t tick = segments_.empty() ? 0 : c.tick;
    const uint32_t tempo = std::max<uint32_t>(c.tempo, 1);
    // Replacing the tempo in place is enough: a segment's start depends only on the segments
    // before it.
    if (!segments_.empty() && segments_.back().tick == tick) {
      segments_.back().tempo = tempo;
      continue;
    }
    Femto start = 0;
    if (!segments_.empty()) {
      const TempoSegment& p = segments_.back();
      start = p.start_fs + Femto(tick - p.tick) * FS_PER_TICK_AT_1BPM / p.tempo;
    }
    segments_.push_back({tick, tempo, start});
  }
}

const TempoSegment& TempoMap::segment_for_tick(uint32_t tick) const {
  // Finds the first segment starting after the tick; the one before it holds, so a tick exactly on
  // a change already gets the new tempo.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](uint32_t t, const TempoSegment& s) { return t < s.tick; });
  return *(it == segments_.begin() ? it : it - 1);
}

Femto TempoMap::fs_at_subtick(int64_t subtick) const {
  if (subtick < 0) subtick = 0;
  auto it = std::upper_bound(segments_.begin(), segments_.end(), subtick,
                             [](int64_t s, const TempoSegment& seg) {
                               // Widened before multiplying, as ticks times 1e9 overflow 32 bits;
                               // the largest tick gives about 4.3e18, which fits int64_t.
                               return s < static_cast<int64_t>(seg.tick) * SUBTICKS_PER_TICK;
                             });
  const TempoSegment& seg = *(it == segments_.begin() ? it : it - 1);
  const int64_t into = subtick - static_cast<int64_t>(seg.tick) * SUBTICKS_PER_TICK;
  return seg.start_fs + Femto(into) * FS_PER_SUBTICK_AT_1BPM / seg.tempo;
}

int64_t TempoMap::subtick_at_fs(Femto fs) const {
  if (fs < 0) fs = 0;
  auto it = std::upper_bound(segments_.begin(), segments_.end(), fs,
                             [](Femto f, const TempoSegment& seg) { return f < seg.start_fs; });
  const TempoSegment& seg = *(it == segments_.begin() ? it : it - 1);
  // Rounded to the nearest subtick: the femtoseconds lost when segment starts were summed
  // are far below one subtick, so a time computed from a tick gives that tick back exactly.
  const Femto sub =
      Femto(seg.tick) * SUBTICKS_PER_TICK +
      ((fs - seg.start_fs) * seg.tempo + FS_PER_SUBTICK_AT_1BPM / 2) / FS_PER_SUBTICK_AT_1BPM;
  // Caps the result at the last 32-bit tick, so callers can divide by SUBTICKS_PER_TICK and narrow
  // to uint32_t without wrapping.
  const Femto limit = Femto(UINT32_MAX) * SUBTICKS_PER_TICK;
  return static_cast<int64_t>(std::min(sub, limit));
}

void MeterMap::set_constant(uint32_t beats, uint32_t beat_ticks) {
  segments_.assign(
      1, MeterSegment{0, std::max<uint32_t>(beats, 1), std::max<uint32_t>(beat_ticks, 1)});
}

void MeterMap::set_changes(const std::vector<MeterSegment>& changes) {
  // An empty list keeps the present meter, whereas TempoMap falls back to 120.
  if (changes.empty()) return;
  segments_.clear();
  for (const MeterSegment& c : changes) {
    MeterSegment m{segments_.empty() ? 0 : c.tick, std::max<uint32_t>(c.beats, 1),
                   std::max<uint32_t>(c.beat_ticks, 1)};
    // The later entry replaces the whole segment, so it must carry both values. The tempo block
    // reader copies the previous segment for this reason, letting a beats record and a beat length
    // record at one tick combine.
    if (!segments_.empty() && segments_.back().tick == m.tick)
      segments_.back() = m;
    else
      segments_.push_back(m);
  }
}

const MeterSegment& MeterMap::at(uint32_t tick) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](uint32_t t, const MeterSegment& s) { return t < s.tick; });
  return *(it == segments_.begin() ? it : it - 1);
}

// Counts beats from the start of the meter segment, rounding up. In 4 beats of 480, tick 500 gives
// index 2, tick 960, inside the bar; tick 1500 gives index 4, tick 1920, a bar start.
Beat MeterMap::beat_at_or_after(uint32_t tick) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](uint32_t t, const MeterSegment& s) { return t < s.tick; });
  const MeterSegment& seg = *(it == segments_.begin() ? it : it - 1);
  const uint64_t into = tick - seg.tick;
  const uint64_t index = (into + seg.beat_ticks - 1) / seg.beat_ticks;
  const uint64_t beat_tick = seg.tick + index * seg.beat_ticks;
  // A meter change cuts the running beat short: with a change at tick 1000, asking from 970 gives
  // 1000 as a bar start, not 1440.
  if (it != segments_.end() && beat_tick >= it->tick) return Beat{it->tick, true};
  // The sums are 64-bit, so a beat beyond the tick range is seen here instead of wrapping to a
  // small tick.
  if (beat_tick > UINT32_MAX) return Beat{UINT32_MAX, false};
  return Beat{static_cast<uint32_t>(beat_tick), index % seg.beats == 0};
}

}  // namespace morvane::midimux
