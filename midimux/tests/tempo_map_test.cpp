// Times follow the tempo map to the microsecond: across tempo ramps in the conductor, after a
// tempo change during play, and never from a half-edited or broken tempo block.
#include <gtest/gtest.h>

#include <cmath>

#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

using Records = std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>;

// A ramp from 120 at tick 0 to 140 at tick 1920 as tempo steps, then 140 on.
Records ramp() {
  Records r{{0xF1, 0, 120}, {0xF2, 0, 4}, {0xF3, 0, 480}};
  for (uint16_t v = 121; v < 140; ++v) r.push_back({0xF5, (v - 120) * 96u, v});
  r.push_back({0xF1, 1920, 140});
  return r;
}

// The clock time of tick from tempo records, summed independently in long double.
long double exact_us(const Records& r, uint32_t tick) {
  long double us = 0;
  uint32_t at = 0, tempo = 120;
  for (auto [status, time, value] : r) {
    if ((status != 0xF1 && status != 0xF5) || time > tick) continue;
    us += (time - at) * 125000.0L / tempo;
    at = time;
    tempo = value;
  }
  return us + (tick - at) * 125000.0L / tempo;
}

TEST(TempoMap, EveryMessageFallsAtItsTimeAcrossATempoRamp) {
  VirtualDriver d;
  const Records r = ramp();
  d.set_conductor(r);
  d.use_tempo_map();
  for (uint32_t t = 0; t <= 4000; t += 37) d.send(0x90, t, 60, 1);
  MxStart(0);
  d.advance_ms(5000);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 109u);
  for (const auto& line : seq) {
    EXPECT_NEAR(static_cast<double>(line.scheduled_us), static_cast<double>(exact_us(r, line.tick)),
                1.0)
        << "tick " << line.tick;
    EXPECT_EQ(line.actual_us, line.scheduled_us);
  }
}

TEST(TempoMap, ATempoParameterChangeDuringPlayHoldsFromThatMoment) {
  VirtualDriver d;
  for (uint32_t t : {0u, 480u, 960u, 1440u, 1920u}) d.send(0x90, t, 60, 1);
  MxStart(0);
  d.advance_ms(1000);  // tick 960 has just played
  MxSetParam(MX_PARAM_TEMPO, 60);
  d.advance_ms(3000);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 5u);
  EXPECT_EQ(seq[2].scheduled_us, 1000000);
  EXPECT_EQ(seq[3].scheduled_us, 2000000);  // 480 ticks at 60 BPM
  EXPECT_EQ(seq[4].scheduled_us, 3000000);
}

TEST(TempoMap, AConductorEditDuringPlayIsFollowedOnlyOnceTheGuardIsEven) {
  VirtualDriver d;
  d.set_conductor({{0xF1, 0, 120}});
  d.use_tempo_map();
  for (uint32_t t : {0u, 480u, 960u, 1440u, 1920u, 2400u}) d.send(0x90, t, 60, 1);
  MxStart(0);
  d.advance_ms(600);  // tick 576
  // A half-done edit: the guard is odd while the record already says 60.
  MxBlockHeader* h = d.tempo.header();
  h->tempo_guard++;
  d.tempo.data()[5] = 60;
  d.advance_ms(400);  // tick 960 at the old tempo
  EXPECT_EQ(d.capture_of("seq").back().scheduled_us, 1000000);
  EXPECT_GT(d.stats().tempo_guard_busy, 0u);
  h->tempo_guard++;  // the edit is done
  d.advance_ms(4000);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 6u);
  EXPECT_EQ(seq[3].scheduled_us, 2000000);
  EXPECT_EQ(seq[5].scheduled_us, 4000000);
}

TEST(TempoMap, BrokenTempoBlocksAreClampedAndCountedNotPlayed) {
  struct Case {
    const char* what;
    Records records;
    uint16_t byte_count;  // 0: as written
    uint64_t MxStatistics::*counter;
    int64_t second_event_us;  // tick 480
  };
  const std::vector<Case> cases = {
      {"tempo 0 is skipped",
       {{0xF1, 0, 120}, {0xF1, 240, 0}},
       0,
       &MxStatistics::tempo_zero,
       500000},
      {"records out of order are skipped",
       {{0xF1, 0, 120}, {0xF1, 480, 60}, {0xF1, 240, 30}},
       0,
       &MxStatistics::tempo_unordered,
       500000},
      {"a byte count past the capacity is clamped",
       {{0xF1, 0, 60}},
       65000,
       &MxStatistics::tempo_count_clamped,
       1000000},
      {"a byte count that is no multiple of 7 is clamped",
       {{0xF1, 0, 60}},
       10,
       &MxStatistics::tempo_count_clamped,
       1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualDriver d;
    d.set_conductor(c.records);
    if (c.byte_count) d.tempo.header()->write_index = c.byte_count;
    d.use_tempo_map();
    d.send(0x90, 0, 60, 1);
    d.send(0x90, 480, 60, 1);
    MxStart(0);
    d.advance_ms(2000);
    const auto seq = d.capture_of("seq");
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[1].scheduled_us, c.second_event_us);
    EXPECT_GT(d.stats().*c.counter, 0u);
  }
}

}  // namespace
}  // namespace morvane::midimux::testing
