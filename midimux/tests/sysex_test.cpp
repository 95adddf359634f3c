// System exclusive streamed through the queue, longer than the ring itself, and queue bytes
// the driver cannot play: skipped, counted, and the records after them still played.
#include <gtest/gtest.h>

#include "midimux/ring.h"
#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

TEST(Sysex, AMessageLongerThanTheRingStreamsThroughAndPlaysWhole) {
  VirtualDriver d;
  std::vector<uint8_t> data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 128);
  ASSERT_TRUE(d.write_sysex_header(1, 480));
  size_t written = d.write_sysex_data(data);
  EXPECT_LT(written, data.size());  // the ring is full
  MxStart(0);
  // As the program does on each position report: continue the data, then the trailer.
  while (written < data.size()) {
    d.advance_ms(1);
    written = d.write_sysex_data(data, written);
  }
  while (!d.write_sysex_trailer(1)) d.advance_ms(1);
  d.send(0x90, 480, 60, 100);
  d.advance_ms(1000);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0].port, 1);
  EXPECT_EQ(seq[0].tick, 480u);
  EXPECT_EQ(seq[0].scheduled_us, 500000);
  EXPECT_EQ(seq[0].bytes.size(), (data.size() + 2) * 3 - 1);
  EXPECT_EQ(seq[0].bytes.substr(0, 12), "F0-00-01-02-");
  EXPECT_EQ(seq[0].bytes.substr(seq[0].bytes.size() - 5), "3F-F7");  // 39999 % 128 = 0x3F
  EXPECT_EQ(seq[1].bytes, "90-3C-64");
}

TEST(Sysex, UnplayableQueueContentIsSkippedAndCounted) {
  VirtualDriver d;
  d.write_sysex_header(0, 0);
  d.write_sysex_data({0x41, 0x10});
  d.send(0x90, 10, 60, 100);   // a status before the trailer: the message is cut short
  d.send(0xF8, 20);            // a status the queue does not play
  d.send(0x90, 30, 200, 100);  // a data byte above 127
  d.write_sysex_trailer(0);    // a trailer with no message
  const uint8_t stray[2] = {0x12, 0x34};
  Ring(d.seq_out.header()).put(stray);
  d.send(0x90, 40, 61, 100);
  MxStart(0);
  d.advance_ms(100);
  const auto seq = d.capture_of("seq");
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0].bytes, "90-3C-64");
  EXPECT_EQ(seq[1].bytes, "90-3D-64");
  const MxStatistics s = d.stats();
  EXPECT_EQ(s.sysex_unterminated, 2u);
  EXPECT_EQ(s.queue_bad_status, 1u);
  EXPECT_EQ(s.queue_bad_data, 1u);
  EXPECT_EQ(s.queue_stray_bytes, 2u);
  EXPECT_EQ(s.played, 2u);
}

TEST(Sysex, AStreamThatNeverEndsNeitherSpinsNorBlocksStopping) {
  VirtualDriver d;
  d.write_sysex_header(0, 0);
  d.write_sysex_data({0x41, 0x10, 0x42});
  MxStart(0);
  d.advance_ms(5000);
  MxStop();
  EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
  EXPECT_TRUE(d.capture_of("seq").empty());
  EXPECT_EQ(Ring(d.seq_out.header()).used(), 0u);  // the data was taken in as it came
}

}  // namespace
}  // namespace morvane::midimux::testing
