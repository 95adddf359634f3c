// The pure parts of synchronisation: SMPTE labels and MTC messages at every rate, the time-code
// reader's lock, bridging and faults, and the clock follower's position and tempo.
#include <gtest/gtest.h>

#include "midimux/clock_follower.h"
#include "midimux/mtc_reader.h"
#include "midimux/smpte_time.h"

namespace morvane::midimux {
namespace {

constexpr MtcRate ALL_RATES[] = {MtcRate::FPS_24, MtcRate::FPS_25, MtcRate::FPS_2997_DROP,
                                 MtcRate::FPS_30};

TEST(SmpteTime, LabelsAndFrameCountsAgreeAtEveryRate) {
  for (MtcRate rate : ALL_RATES) {
    for (int64_t f = 0; f < 40000; f += 7) {
      const SmpteLabel l = frames_to_label(f, rate);
      EXPECT_EQ(label_to_frames(l, rate), f) << static_cast<int>(rate) << " " << f;
      EXPECT_LT(l.frames, nominal_fps(rate));
    }
    EXPECT_EQ(frames_to_label(frames_per_day(rate), rate), SmpteLabel{});  // wraps at 24 h
  }
}

TEST(SmpteTime, DropFrameSkipsTwoLabelsEachMinuteButEveryTenth) {
  const MtcRate df = MtcRate::FPS_2997_DROP;
  EXPECT_EQ(frames_to_label(1799, df), (SmpteLabel{0, 0, 59, 29}));
  EXPECT_EQ(frames_to_label(1800, df), (SmpteLabel{0, 1, 0, 2}));
  EXPECT_EQ(frames_to_label(17982, df), (SmpteLabel{0, 10, 0, 0}));
  EXPECT_EQ(frames_to_label(17982 + 1800, df), (SmpteLabel{0, 11, 0, 2}));
  for (int64_t f = 0; f < 18 * 17982; ++f) {
    const SmpteLabel l = frames_to_label(f, df);
    if (l.minutes % 10 != 0 && l.seconds == 0) {
      ASSERT_GE(l.frames, 2) << f;
    }
  }
  // 29.97 frames a second: 30000 frames take exactly 1001 seconds.
  EXPECT_EQ(quarter_frame_fs(4 * 30000, df), Femto(1001) * FS_PER_SECOND);
  EXPECT_EQ(quarter_frame_at_or_after(Femto(1001) * FS_PER_SECOND, df), 4 * 30000);
  EXPECT_EQ(quarter_frame_at_or_after(Femto(1001) * FS_PER_SECOND + 1, df), 4 * 30000 + 1);
}

TEST(SmpteTime, QuarterFramesAndFullFrameCarryTheLabelAndRate) {
  const SmpteLabel l{17, 42, 35, 23};
  std::vector<uint8_t> pieces;
  for (int p = 0; p < 8; ++p) pieces.push_back(quarter_frame_byte(l, MtcRate::FPS_25, p));
  EXPECT_EQ(pieces, (std::vector<uint8_t>{0x07, 0x11, 0x23, 0x32, 0x4A, 0x52, 0x61, 0x73}));
  const auto full = full_frame_message(l, MtcRate::FPS_2997_DROP);
  const auto back = parse_full_frame(full.data(), full.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->label, l);
  EXPECT_EQ(back->rate, MtcRate::FPS_2997_DROP);
  auto bad = full;
  bad[8] = 30;  // no frame 30 at 29.97
  EXPECT_FALSE(parse_full_frame(bad.data(), bad.size()));
  EXPECT_FALSE(parse_full_frame(full.data(), 9));
}

// The quarter frames a master sends from frame `from` (even) on, count of them.
std::vector<uint8_t> quarter_frames(int64_t from, int count, MtcRate rate) {
  std::vector<uint8_t> out;
  for (int64_t q = from * 4; q < from * 4 + count; ++q)
    out.push_back(quarter_frame_byte(frames_to_label(q / 8 * 2, rate), rate, q % 8));
  return out;
}

TEST(MtcReader, LocksAfterTwoFramesAndTellsEveryQuarterFrame) {
  for (MtcRate rate : ALL_RATES) {
    MtcReader r;
    const int64_t start = label_to_frames({1, 0, 0, 0}, rate);
    const auto qf = quarter_frames(start, 24, rate);
    for (int i = 0; i < 24; ++i) {
      const auto reading = r.quarter_frame(qf[i]);
      if (i < 7) {
        EXPECT_FALSE(reading) << i;
        continue;
      }
      ASSERT_TRUE(reading) << i;
      EXPECT_EQ(reading->quarters, start * 4 + i);
      EXPECT_EQ(reading->rate, rate);
      EXPECT_FALSE(reading->jumped);
    }
  }
}

TEST(MtcReader, BridgesADroppedFrameAndFlagsAJump) {
  const MtcRate rate = MtcRate::FPS_30;
  MtcReader r;
  auto qf = quarter_frames(100, 40, rate);
  // Frame 104 is lost: its four quarter frames never come.
  for (int i = 0; i < 40; ++i) {
    if (i >= 16 && i < 20) continue;
    const auto reading = r.quarter_frame(qf[i]);
    if (i >= 7) {
      ASSERT_TRUE(reading) << i;
      EXPECT_EQ(reading->quarters, 400 + i) << i;
      EXPECT_FALSE(reading->jumped);
    }
  }
  // The master jumps to 00:10:00:00.
  std::optional<MtcReading> last;
  for (uint8_t b : quarter_frames(label_to_frames({0, 10, 0, 0}, rate), 8, rate))
    last = r.quarter_frame(b);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->jumped);
  EXPECT_EQ(last->quarters, label_to_frames({0, 10, 0, 0}, rate) * 4 + 7);
}

TEST(MtcReader, PiecesRunningBackwardsOrADamagedTimeUnlock) {
  MtcReader r;
  const auto qf = quarter_frames(0, 12, MtcRate::FPS_24);
  for (int i = 0; i < 12; ++i) r.quarter_frame(qf[i]);
  ASSERT_TRUE(r.locked());
  EXPECT_FALSE(r.quarter_frame(qf[10]));  // piece 2 after piece 3: rewinding
  EXPECT_FALSE(r.locked());
  EXPECT_EQ(r.faults(), 1);
  // A frame number the rate does not have.
  for (int p = 0; p < 8; ++p) r.quarter_frame(static_cast<uint8_t>(p << 4 | (p == 1 ? 1 : 15)));
  EXPECT_FALSE(r.locked());
  EXPECT_EQ(r.faults(), 2);
}

constexpr int64_t MS = 1'000'000;

TEST(ClockFollower, ClocksAtOneTempoPlaceTheTicksBetweenThem) {
  ClockFollower f(100);                  // a first guess that the clocks correct
  const int64_t period = 500 * MS / 24;  // 120 BPM
  f.begin(0);
  EXPECT_EQ(f.due_ns(0), NO_DEADLINE);  // nothing moves before the first clock
  for (int k = 0; k < 48; ++k) {
    f.clock(k * period);
    // Behind while the first guess is corrected, then on each clock's tick.
    EXPECT_NEAR(f.position_sub(k * period) / double(SUBTICKS_PER_TICK), 20 * k, k < 8 ? 20 : 0.05)
        << k;
  }
  EXPECT_TRUE(f.locked());
  EXPECT_NEAR(f.tempo(), 120, 0.01);
  const int64_t t = 47 * period;
  EXPECT_NEAR(f.position_sub(t + period / 2) / double(SUBTICKS_PER_TICK), 950, 0.01);
  EXPECT_NEAR(static_cast<double>(f.due_ns(950 * SUBTICKS_PER_TICK)), t + period / 2, 1000);
}

TEST(ClockFollower, NeverRunsPastTheNextClockAndStopsThere) {
  ClockFollower f;
  f.begin(480 * SUBTICKS_PER_TICK);
  const int64_t period = 20 * MS;
  for (int k = 0; k < 5; ++k) f.clock(k * period);
  // The source goes quiet: the position waits at the tick of the clock that did not come.
  EXPECT_EQ(f.position_sub(10'000 * MS), (480 + 100) * SUBTICKS_PER_TICK);
  EXPECT_EQ(f.due_ns((480 + 101) * SUBTICKS_PER_TICK), NO_DEADLINE);
  EXPECT_EQ(f.halt(), (480 + 100) * SUBTICKS_PER_TICK);
  EXPECT_FALSE(f.moving());
  f.clock(11'000 * MS);  // a clock without Continue moves nothing
  EXPECT_EQ(f.position_sub(11'010 * MS), (480 + 100) * SUBTICKS_PER_TICK);
}

TEST(ClockFollower, WildIntervalsLeaveTheTempoAlone) {
  ClockFollower f;
  f.begin(0);
  int64_t t = 0;
  for (int k = 0; k < 30; ++k) f.clock(t += 20 * MS);
  const double before = f.tempo();
  f.clock(t += 1000);       // a doubled clock 1 us after the last
  f.clock(t += 2000 * MS);  // a two-second gap
  EXPECT_DOUBLE_EQ(f.tempo(), before);
}

}  // namespace
}  // namespace morvane::midimux
