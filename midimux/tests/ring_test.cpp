// The shared ring rules on both sides: one byte always free, all-or-nothing messages, a full
// queue refusing records without touching the ring, and input waiting while its ring is full.
#include <gtest/gtest.h>

#include "midimux/ring.h"
#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

TEST(Ring, HoldsOneByteLessThanItsCapacityAndRefusesWhatDoesNotFit) {
  Block block(MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY);
  Ring ring(block.header());
  std::vector<uint8_t> bytes(16383, 0x11);
  EXPECT_FALSE(ring.put(std::vector<uint8_t>(16384, 0x11)));
  EXPECT_EQ(ring.write_index(), 0);
  EXPECT_TRUE(ring.put(bytes));
  EXPECT_EQ(ring.used(), 16383u);
  EXPECT_FALSE(ring.put_byte(1));
  ring.consume(10);
  // A message of n bytes needs n + 1 free: 10 free bytes take 9 bytes, not 10.
  const uint16_t before = ring.write_index();
  EXPECT_FALSE(ring.put(std::vector<uint8_t>(11, 2)));
  EXPECT_EQ(ring.write_index(), before);
  EXPECT_TRUE(ring.put(std::vector<uint8_t>(10, 2)));
  EXPECT_EQ(ring.write_index(), 9);  // wrapped round past the end of the data area
  EXPECT_EQ(ring.peek(16383 - 10), 2);
}

TEST(Ring, FullQueueRefusesRecordsAndTakesThemAgainOncePlayed) {
  VirtualDriver d;
  int taken = 0;
  while (d.send(0x90, 0, 60, 1) == 1) ++taken;
  EXPECT_EQ(taken, 16383 / 8);
  const uint16_t write = d.seq_out.header()->write_index;
  EXPECT_EQ(d.send(0x90, 0, 60, 1), 0);
  EXPECT_EQ(d.seq_out.header()->write_index, write);
  MxStart(0);
  EXPECT_EQ(d.capture_of("seq").size(), static_cast<size_t>(taken));
  EXPECT_EQ(d.send(0x80, 10, 60, 0), 1);
}

TEST(Ring, RecordsForMissingPortsAndBadHandlesAreTakenAndDropped) {
  VirtualDriver d;
  const uint8_t record[8] = {0x90, 0, 0, 0, 0, 60, 100, 0};
  EXPECT_EQ(MxSend(d.seq, record, 99), 1);
  EXPECT_EQ(MxSend(d.seq, record, -1), 1);
  EXPECT_EQ(MxSend(12345, record, 0), 1);
  EXPECT_EQ(d.seq_out.header()->write_index, 0);
  EXPECT_EQ(d.stats().missing_port, 2u);
  EXPECT_EQ(d.stats().bad_handle, 1u);
}

TEST(Ring, TheEndOfSongRecordEndsTheRunWhateverItsPort) {
  for (const int port : {4, 99, -1}) {
    VirtualDriver d;  // two outputs: capture and null
    d.send(0x90, 0, 60, 100, 0);
    d.send(0xFC, 480, 0, 0, port);
    MxStart(0);
    d.advance_ms(1000);
    EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0) << port;
    EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_ENDED).size(), 1u) << port;
    EXPECT_EQ(d.stats().missing_port, 0u) << port;
  }
}

TEST(Ring, InputWaitsWhileItsRingIsFullAndArrivesWhole) {
  VirtualDriver d;
  const uint8_t note[3] = {0x90, 60, 100};
  for (int i = 0; i < 200; ++i) ASSERT_EQ(MxInjectInput(0, note, 3), 1);
  // 800-byte ring, 7-byte stamped notes (status, time, key, velocity): 114 fit in 799.
  EXPECT_EQ(Ring(d.seq_in.header()).used(), 114u * 7);
  for (int i = 0; i < 114; ++i) ASSERT_EQ(d.read_input().size(), 7u);
  d.advance_ms(10);
  EXPECT_EQ(Ring(d.seq_in.header()).used(), 86u * 7);
  EXPECT_EQ(d.stats().input_dropped, 0u);
  EXPECT_GE(d.notices_of(MX_NOTIFY_INPUT).size(), 2u);
}

TEST(Ring, TheInputBacklogHoldsSecondsOfADensePerformanceAndTellsWhatWasLost) {
  VirtualDriver d;
  const uint8_t note[3] = {0x90, 60, 100};
  // Five seconds at 10,000 messages a second while the program reads nothing: all kept.
  for (int i = 0; i < 50000; ++i) ASSERT_EQ(MxInjectInput(0, note, 3), 1);
  EXPECT_EQ(d.stats().input_dropped, 0u);
  for (int read = 0; read < 50000;) {
    if (d.read_input().size() == 7u)
      ++read;
    else
      d.advance_ms(5);  // the driver moves more of its backlog into the ring
  }
  const auto lost = [&] {
    std::vector<int32_t> counts;
    for (const Notice& n : d.notices_of(MX_NOTIFY_PARAM))
      if (n.wparam == MX_PARAM_INPUT_LOST) counts.push_back(n.lparam);
    return counts;
  };
  EXPECT_TRUE(lost().empty());
  // Past the ring (114 notes) and ten seconds' worth of backlog the rest is lost, and the
  // program hears how much once it reads the ring again.
  for (int i = 0; i < 114 + 100000 + 5000; ++i) MxInjectInput(0, note, 3);
  EXPECT_EQ(d.stats().input_dropped, 5000u);
  EXPECT_TRUE(lost().empty());
  d.read_input();
  d.advance_ms(5);
  EXPECT_EQ(lost(), std::vector<int32_t>{5000});
}

}  // namespace
}  // namespace morvane::midimux::testing
