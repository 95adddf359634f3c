// Playing the queue on the virtual clock: every message at its tempo-map time, in order, to
// its port; the end-of-song record ends the run.
#include <gtest/gtest.h>

#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

TEST(Playback, PlaysQueuedEventsAtTheirTimesAndEndsAtTheEndRecord) {
  VirtualDriver d;
  ASSERT_TRUE(d.opened());
  ASSERT_EQ(MxGetParam(MX_PARAM_TEMPO), 120);
  d.send(0x90, 0, 60, 100);
  d.send(0x80, 480, 60, 0);
  d.send(0xC1, 480, 5, 0, 1);
  d.send(0x90, 1000, 62, 90);
  d.send(0xFC, 1920);
  ASSERT_EQ(MxStart(0), 1);
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 1);
  d.advance_ms(3000);

  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 5u);  // four events and the end record
  EXPECT_EQ(seq[0].bytes, "90-3C-64");
  EXPECT_EQ(seq[0].scheduled_us, 0);
  EXPECT_EQ(seq[1].bytes, "80-3C-00");
  EXPECT_EQ(seq[1].scheduled_us, 500000);
  EXPECT_EQ(seq[2].bytes, "C1-05");
  EXPECT_EQ(seq[2].port, 1);
  EXPECT_EQ(seq[3].tick, 1000u);
  EXPECT_EQ(seq[3].scheduled_us, expected_us(1000, 120));
  EXPECT_EQ(seq[4].bytes, "END");
  EXPECT_EQ(seq[4].scheduled_us, 2000000);
  for (const auto& line : seq) EXPECT_EQ(line.actual_us, line.scheduled_us);
  const auto own = d.capture_of("driver");  // the driver ends the note it started, as its own
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].bytes, "80-3E-00");
  EXPECT_EQ(own[0].tick, 1920u);

  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_BEGUN).size(), 1u);
  EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_ENDED).size(), 1u);
  EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 1920);
}

}  // namespace
}  // namespace morvane::midimux::testing
