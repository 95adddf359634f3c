// Sending sync: MIDI clock at the tempo map's time of every 20th tick across tempo ramps and
// after a locate, with Start, Stop, Continue and Song Position Pointer; MTC quarter frames at
// every rate with a full-frame message first; nothing at all unless configured.
#include <gtest/gtest.h>

#include <cmath>

#include "midimux/mtc_reader.h"
#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

using Records = std::vector<std::tuple<uint8_t, uint32_t, uint16_t>>;

// 120 BPM, then tempo steps up to 150 from tick 480 to 1920, then 150.
Records ramp() {
  Records r{{0xF1, 0, 120}, {0xF2, 0, 4}, {0xF3, 0, 480}};
  for (uint16_t v = 121; v < 150; ++v) r.push_back({0xF5, 480 + (v - 120) * 48u, v});
  r.push_back({0xF1, 1920, 150});
  return r;
}

// Microseconds from tick `from` to tick `to` under the records, summed in long double.
long double span_us(const Records& r, uint32_t from, uint32_t to) {
  auto at = [&](uint32_t tick) {
    long double us = 0;
    uint32_t last = 0, tempo = 120;
    for (auto [status, time, value] : r) {
      if ((status != 0xF1 && status != 0xF5) || time > tick) continue;
      us += (time - last) * 125000.0L / tempo;
      last = time;
      tempo = value;
    }
    return us + (tick - last) * 125000.0L / tempo;
  };
  return at(to) - at(from);
}

std::vector<CaptureLine> sync_lines(VirtualDriver& d, const std::string& prefix = "") {
  std::vector<CaptureLine> out;
  for (const CaptureLine& c : d.capture_of("sync"))
    if (c.bytes.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

TEST(SyncOut, NothingIsSentUnlessConfigured) {
  VirtualDriver d;
  MxStart(0);
  d.advance_ms(500);
  MxLocate(960);
  MxStop();
  EXPECT_TRUE(d.capture_of("sync").empty());
}

TEST(SyncOut, ClockFollowsTheTempoMapAcrossARampAndALocate) {
  VirtualDriver d("outputs = capture null\ninputs = null\nsync.clock_out = 1, 2\n");
  const Records r = ramp();
  d.set_conductor(r);
  d.use_tempo_map();
  MxStart(0);
  d.advance_ms(3000);  // past the ramp
  auto lines = sync_lines(d);
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0].bytes, "FA");
  EXPECT_EQ(lines[0].port, 0);
  EXPECT_EQ(lines[1].bytes, "FA");
  EXPECT_EQ(lines[1].port, 1);
  const auto clocks = sync_lines(d, "F8");
  ASSERT_GT(clocks.size(), 2 * 3000 / 25u);
  for (size_t i = 0; i < clocks.size(); ++i) {
    const uint32_t tick = static_cast<uint32_t>(i / 2 * 20);
    ASSERT_EQ(clocks[i].tick, tick) << i;
    EXPECT_NEAR(clocks[i].scheduled_us, std::ceil(span_us(r, 0, tick)), 1) << tick;
    EXPECT_EQ(clocks[i].actual_us, clocks[i].scheduled_us);
  }
  // A locate while running: Stop, the sixteenth to go on from, Continue, then clocks from
  // there, timed from the moment of the locate.
  const int64_t at = MxClockNowUs();
  MxLocate(5000);  // 41.67 sixteenths: receivers go on from sixteenth 42 = tick 5040
  d.send(0x90, 5000, 60, 1, 0);
  d.advance_ms(200);
  lines = sync_lines(d);
  size_t i = clocks.size() + 2;
  ASSERT_GT(lines.size(), i + 6);
  EXPECT_EQ(lines[i].bytes, "FC");
  EXPECT_EQ(lines[i + 2].bytes, "F2-2A-00");
  EXPECT_EQ(lines[i + 4].bytes, "FB");
  EXPECT_EQ(lines[i + 6].bytes, "F8");
  EXPECT_EQ(lines[i + 6].tick, 5040u);
  EXPECT_NEAR(lines[i + 6].scheduled_us, at + std::ceil(span_us(r, 5000, 5040)), 1);
  MxStop();
  EXPECT_EQ(sync_lines(d).back().bytes, "FC");
  // Stopped: a locate sends only the position.
  MxLocate(960);
  EXPECT_EQ(sync_lines(d).back().bytes, "F2-08-00");
}

TEST(SyncOut, TimeCodeAtEveryRateStartsWithAFullFrame) {
  struct Case {
    const char* rate;
    MtcRate code;
    long double fps;
  };
  const Case cases[] = {{"24", MtcRate::FPS_24, 24},
                        {"25", MtcRate::FPS_25, 25},
                        {"29.97", MtcRate::FPS_2997_DROP, 30000.0L / 1001},
                        {"30", MtcRate::FPS_30, 30}};
  for (const Case& c : cases) {
    VirtualDriver d(std::string("outputs = capture null\ninputs = null\nsync.mtc_out = 2\n") +
                    "sync.mtc_rate = " + c.rate + "\nsmpte.offset = 01:00:00:00\n");
    MxLocate(480);  // 0.5 s into the song, an hour of SMPTE time later
    MxStart(0);
    d.advance_ms(1000);
    const auto lines = sync_lines(d);
    ASSERT_GT(lines.size(), 90u) << c.rate;
    // The full frame of the locate, and the one of the start.
    EXPECT_EQ(lines[0].bytes.substr(0, 14), "F0-7F-7F-01-01") << c.rate;
    MtcReader reader;
    std::optional<MtcReading> last;
    const long double start_s = 3600 + 0.5L;
    size_t qf = 0;
    for (const CaptureLine& l : lines) {
      if (l.bytes.rfind("F1-", 0) != 0) continue;
      last = reader.quarter_frame(static_cast<uint8_t>(std::stoi(l.bytes.substr(3), nullptr, 16)));
      if (!last) continue;
      ++qf;
      // Each quarter frame goes out at the clock time its number says.
      const long double s = last->quarters / (4 * c.fps);
      EXPECT_NEAR(l.scheduled_us, (s - start_s) * 1e6L, 1) << c.rate << " " << last->quarters;
      EXPECT_EQ(last->rate, c.code);
    }
    EXPECT_GT(qf, static_cast<size_t>(3.5 * c.fps)) << c.rate;
  }
}

}  // namespace
}  // namespace morvane::midimux::testing
