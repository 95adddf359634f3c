// Following an outside source on the virtual clock with injected input: a MIDI clock drives
// the transport (Start, Stop, Continue, Song Position Pointer) and places the events between
// clocks; MIDI time code at every rate starts, chases and stops it. Bad input (clocks without
// Start, a source that goes quiet, a position past the song, code running backwards or
// jumping) never runs away and leaves the driver usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "midimux/smpte_time.h"
#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

const char* const CLOCK_CONFIG = "outputs = capture null\ninputs = null\nsync.source = clock\n";

void at_us(int64_t t) {
  MxAdvanceClock(std::max<int64_t>(t - MxClockNowUs(), 0));
}

void inject(std::initializer_list<uint8_t> bytes) {
  const std::vector<uint8_t> b(bytes);
  MxInjectInput(0, b.data(), static_cast<int>(b.size()));
}

// Clock times (us) of a master whose tempo goes from `from` to `to` BPM over `clocks` clocks.
std::vector<double> ramp_clocks(double start_us, double from, double to, int clocks, int hold) {
  std::vector<double> t{start_us};
  for (int k = 1; k < clocks + hold; ++k) {
    const double bpm = k < clocks ? from + (to - from) * k / clocks : to;
    t.push_back(t.back() + 60e6 / (bpm * 24));
  }
  return t;
}

TEST(FollowClock, TheClockStreamDrivesTheTransportAndPlacesTheEvents) {
  VirtualDriver d(CLOCK_CONFIG);
  EXPECT_EQ(MxGetParam(MX_PARAM_SYNC_SOURCE), MX_SYNC_CLOCK);
  EXPECT_EQ(MxStart(0), 1);  // waits for the outside start
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  at_us(100'000);
  inject({0xFA});
  ASSERT_EQ(d.notices_of(MX_NOTIFY_RUN_BEGUN).size(), 1u);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_BEGUN)[0].wparam, 1u);  // from the song start
  const uint32_t ticks[] = {0, 230, 480, 970, 1440};
  for (uint32_t t : ticks) d.send(0x90, t, 60, 100);
  const auto clocks = ramp_clocks(100'000, 120, 120, 1, 80);
  for (double t : clocks) {
    at_us(std::llround(t));
    inject({0xF8});
  }
  const auto played = d.capture_of("seq");
  ASSERT_EQ(played.size(), 5u);
  for (size_t i = 0; i < played.size(); ++i) {
    const double ideal = 100'000 + ticks[i] * 500'000.0 / 480;
    EXPECT_NEAR(played[i].actual_us, ideal, 30) << ticks[i];
  }
  EXPECT_EQ(MxGetParam(MX_PARAM_TEMPO), 120);
}

TEST(FollowClock, ARampWithJitterIsFollowedWithoutWobble) {
  VirtualDriver d(CLOCK_CONFIG);
  inject({0xFA});
  for (uint32_t t = 0; t < 240 * 20; t += 60) d.send(0x90, t, 60, 100);
  const auto truth = ramp_clocks(0, 120, 150, 96, 144);
  uint32_t seed = 12345;
  for (double t : truth) {
    seed = seed * 1664525u + 1013904223u;
    const double jitter = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 400;  // +-200 us
    at_us(std::llround(t + jitter));
    inject({0xF8});
  }
  const auto played = d.capture_of("seq");
  ASSERT_EQ(played.size(), 80u);
  std::vector<double> errors;
  for (const CaptureLine& c : played) errors.push_back(std::abs(c.actual_us - truth[c.tick / 20]));
  std::sort(errors.begin(), errors.end());
  // Against the master's own clock times, before the jitter.
  EXPECT_LT(errors[errors.size() / 2], 150);
  EXPECT_LT(errors.back(), 400);
  EXPECT_NEAR(MxGetParam(MX_PARAM_TEMPO), 150, 1);
}

TEST(FollowClock, StopMidQuarterContinueAndSongPositionPointer) {
  VirtualDriver d(CLOCK_CONFIG);
  inject({0xFA});
  int64_t t = 0;
  const int64_t period = 20'833;
  for (int k = 0; k < 30; ++k, t += period) at_us(t), inject({0xF8});
  inject({0xFC});
  EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_ENDED).size(), 1u);
  EXPECT_EQ(MxGetParam(MX_PARAM_COUNTER), 600);  // where the next clock would have put it
  // Continue: the first clock after it is the one at tick 600.
  d.send(0x90, 700, 60, 100);
  at_us(t += 300'000);
  inject({0xFB});
  ASSERT_EQ(d.notices_of(MX_NOTIFY_RUN_BEGUN).size(), 2u);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_BEGUN)[1].wparam, 0u);
  const int64_t resumed = t;
  for (int k = 0; k < 8; ++k, t += period) at_us(t), inject({0xF8});
  auto played = d.capture_of("seq");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_NEAR(played[0].scheduled_us, resumed + 5 * period, 30);
  inject({0xFC});
  // Song Position Pointer while stopped: bar 2 of 4/4 is sixteenth 16, tick 1920.
  inject({0xF2, 0x10, 0x00});
  ASSERT_FALSE(d.notices_of(MX_NOTIFY_MOVED).empty());
  EXPECT_EQ(d.notices_of(MX_NOTIFY_MOVED).back().lparam, 1920);
  EXPECT_EQ(MxGetParam(MX_PARAM_COUNTER), 1920);
}

TEST(FollowClock, BadClockInputNeverRunsAwayAndTheProgramStaysUsable) {
  VirtualDriver d(CLOCK_CONFIG);
  int64_t t = 0;
  // Clocks with no Start tell the tempo but move nothing.
  for (int k = 0; k < 30; ++k, t += 25'000) at_us(t), inject({0xF8});
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  EXPECT_TRUE(d.notices_of(MX_NOTIFY_RUN_BEGUN).empty());
  EXPECT_EQ(MxGetParam(MX_PARAM_TEMPO), 100);
  // Doubled clocks and a long gap leave the tempo alone.
  inject({0xF8});
  at_us(t += 3'000'000);
  inject({0xF8});
  EXPECT_EQ(MxGetParam(MX_PARAM_TEMPO), 100);
  // A source that stops sending: the run stops after the timeout, and the program is told.
  inject({0xFA});
  for (int k = 0; k < 12; ++k) at_us(t += 25'000), inject({0xF8});
  at_us(t + 2'000'000);
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  ASSERT_EQ(d.notices_of(MX_NOTIFY_RUN_ENDED).size(), 1u);
  bool told = false;
  for (const Notice& n : d.notices_of(MX_NOTIFY_PARAM)) told |= n.wparam == MX_PARAM_SYNC_LOST;
  EXPECT_TRUE(told);
  EXPECT_EQ(MxGetParam(MX_PARAM_COUNTER), 240);
  // A position past the song's end: the run ends at once at the end-of-song record.
  inject({0xF2, 0x7F, 0x7F});
  EXPECT_EQ(MxGetParam(MX_PARAM_COUNTER), 16383 * 120);
  d.send(0xFC, 960);
  inject({0xFB});
  at_us(MxClockNowUs() + 1000), inject({0xF8});
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  // The driver's own transport is not taken over: fast forward and MxStart do not move it.
  MxFastForward();
  EXPECT_EQ(MxGetParam(MX_PARAM_FAST_FORWARD), 1);
}

TEST(FollowClock, AnInternalSourceIgnoresTheClock) {
  VirtualDriver d;
  inject({0xFA});
  inject({0xF8});
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  EXPECT_EQ(MxGetParam(MX_PARAM_SYNC_SOURCE), MX_SYNC_INTERNAL);
  // The song's sync byte chooses the clock; the transport bar is told.
  MxSetParam(MX_PARAM_SONG_BYTE_0, 2);
  EXPECT_EQ(MxGetParam(MX_PARAM_SYNC_SOURCE), MX_SYNC_CLOCK);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_PARAM).back().wparam,
            static_cast<uint32_t>(MX_PARAM_SYNC_SOURCE));
  inject({0xFA});
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 1);
}

// A master sending time code from `label` on: quarter frame q at its clock time after start_us.
struct TimeCode {
  MtcRate rate;
  int64_t first_q;
  double start_us;
  double time_us(int64_t q) const {
    const double fps = rate == MtcRate::FPS_2997_DROP ? 30000.0 / 1001 : nominal_fps(rate);
    return start_us + (q - first_q) * 1e6 / (4 * fps);
  }
  void send(int64_t q) const {
    at_us(std::llround(time_us(q)));
    inject({0xF1,
            quarter_frame_byte(frames_to_label(q / 8 * 2, rate), rate, static_cast<int>(q % 8))});
  }
};

TEST(FollowMtc, EachRateLocksChasesBridgesADroppedFrameAndStops) {
  struct Case {
    const char* rate;
    MtcRate code;
  };
  for (Case c : {Case{"24", MtcRate::FPS_24}, Case{"25", MtcRate::FPS_25},
                 Case{"29.97", MtcRate::FPS_2997_DROP}, Case{"30", MtcRate::FPS_30}}) {
    VirtualDriver d("outputs = capture null\ninputs = null\nsync.source = mtc\n");
    // The code starts at 2 s into the song (tick 1920 at 120 BPM).
    const int64_t q0 = 4 * label_to_frames({0, 0, 2, 0}, c.code);
    const TimeCode code{c.code, q0, 50'000};
    const double song_s0 = quarter_frame_fs(q0, c.code) / double(FS_PER_SECOND);
    int64_t q = q0;
    for (; q < q0 + 8; ++q) code.send(q);
    ASSERT_EQ(d.notices_of(MX_NOTIFY_RUN_BEGUN).size(), 1u) << c.rate;
    ASSERT_FALSE(d.notices_of(MX_NOTIFY_MOVED).empty());
    EXPECT_NEAR(d.notices_of(MX_NOTIFY_MOVED).back().lparam, 1920 + 7 * 960 / (4 * 25.0), 20);
    d.send(0x90, 2400, 60, 100);  // 2.5 s
    d.send(0x90, 2880, 62, 100);  // 3 s
    for (; q < q0 + 4 * 40; ++q)
      if (q < q0 + 40 || q >= q0 + 44) code.send(q);  // one frame's quarter frames are lost
    const auto played = d.capture_of("seq");
    ASSERT_EQ(played.size(), 2u) << c.rate;
    EXPECT_EQ(MxGetParam(MX_PARAM_SMPTE_ABS), (q - 1) / 4) << c.rate;
    // The code stops: so does the run.
    at_us(MxClockNowUs() + 300'000);
    EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0) << c.rate;
    // Each note plays when the code reads its time.
    EXPECT_NEAR(played[0].actual_us, code.start_us + (2.5 - song_s0) * 1e6, 2) << c.rate;
    EXPECT_NEAR(played[1].actual_us, code.start_us + (3.0 - song_s0) * 1e6, 2) << c.rate;
  }
}

TEST(FollowMtc, AJumpLocatesCodeRunningBackwardsStopsAndTheOffsetHolds) {
  VirtualDriver d(
      "outputs = capture null\ninputs = null\nsync.source = mtc\nsmpte.offset = 00:00:01:00\n");
  const MtcRate rate = MtcRate::FPS_25;
  // Before the song's start (01:00 of code): nothing moves.
  TimeCode code{rate, 4 * 10, 0};
  int64_t q = 40;
  for (; q < 80; ++q) code.send(q);
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  for (; q < 4 * 40; ++q) code.send(q);
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 1);
  EXPECT_NEAR(MxGetParam(MX_PARAM_POSITION), (39.75 - 25) / 25 * 960, 10);
  EXPECT_EQ(MxGetParam(MX_PARAM_SMPTE_REL), 39 - 25);
  // The master jumps to 00:00:11:04, ten seconds and a frame into the song: the transport
  // goes there once the pieces have told the new time.
  const TimeCode jumped{rate, 4 * 276, code.time_us(q)};
  for (q = 4 * 276; q < 4 * 276 + 16; ++q) jumped.send(q);
  ASSERT_EQ(d.notices_of(MX_NOTIFY_MOVED).size(), 2u);
  EXPECT_NEAR(d.notices_of(MX_NOTIFY_MOVED).back().lparam, (10.04 + 7 / 100.0) * 960, 2);
  // Then runs backwards: unlocked, the run stops.
  for (int64_t back = q; back > q - 40; --back) {
    at_us(MxClockNowUs() + 10'000);
    inject({0xF1, quarter_frame_byte(frames_to_label(back / 8 * 2, rate), rate,
                                     static_cast<int>(back % 8))});
  }
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  // A full frame places the transport while stopped.
  const auto full = full_frame_message({0, 0, 3, 0}, rate);
  MxInjectInput(0, full.data(), static_cast<int>(full.size()));
  EXPECT_EQ(d.notices_of(MX_NOTIFY_MOVED).back().lparam, 1920);
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
}

}  // namespace
}  // namespace morvane::midimux::testing
