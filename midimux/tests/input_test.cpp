// MIDI input: time-stamped in song ticks into the input ring, echoed to the port and channel
// chosen for its input, with the sync and system messages the ring cannot carry left out.
// Also the direct port, which sends at once.
#include <gtest/gtest.h>

#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

TEST(Input, IsStampedWithTheSongPositionInTicks) {
  VirtualDriver d;
  const uint8_t note[3] = {0x93, 60, 100};
  MxLocate(100);
  MxInjectInput(0, note, 3);
  EXPECT_EQ(d.read_input(), (std::vector<uint8_t>{0x93, 100, 0, 0, 0, 60, 100}));
  MxStart(0);
  d.advance_ms(1000);                                    // tick 100 + 960
  const uint8_t running_status[4] = {0xC2, 7, 0xF8, 9};  // real-time byte in between
  MxInjectInput(0, running_status, 4);
  EXPECT_EQ(d.read_input(), (std::vector<uint8_t>{0xC2, 0x24, 4, 0, 0, 7}));  // 1060
  EXPECT_EQ(d.read_input(), (std::vector<uint8_t>{0xC2, 0x24, 4, 0, 0, 9}));
  EXPECT_TRUE(d.read_input().empty());
  EXPECT_EQ(d.stats().input_filtered, 1u);
  EXPECT_GE(d.notices_of(MX_NOTIFY_INPUT).size(), 2u);
}

TEST(Input, SysexArrivesAsStampedStartDataAndEnd) {
  VirtualDriver d;
  MxLocate(7);
  const uint8_t sysex[6] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
  const uint8_t clock_and_stop[2] = {0xF8, 0xFC};  // never reach the ring
  MxInjectInput(0, clock_and_stop, 2);
  MxInjectInput(0, sysex, 3);  // in two pieces, as a device may send it
  MxInjectInput(0, sysex + 3, 3);
  EXPECT_EQ(d.read_input(), (std::vector<uint8_t>{0xF0, 7, 0, 0, 0}));
  EXPECT_EQ(d.read_input(), (std::vector<uint8_t>{0x43, 0x10, 0x4C, 0x00}));
  EXPECT_EQ(d.read_input(), (std::vector<uint8_t>{0xF7, 7, 0, 0, 0}));
  EXPECT_EQ(d.stats().input_filtered, 2u);
}

TEST(Input, EchoGoesToTheThruPortAndChannelOnlyWhenEchoIsOn) {
  VirtualDriver d;
  const uint8_t note[3] = {0x90, 64, 90};
  MxInjectInput(0, note, 3);
  EXPECT_TRUE(d.capture_of("echo").empty());
  MxSetParam(MX_PARAM_ECHO, 1);
  EXPECT_EQ(MxGetParam(MX_PARAM_ECHO), 1);
  MxInjectInput(0, note, 3);
  MxThruPort(0, 1);
  MxThruChannel(0, 5);
  MxInjectInput(0, note, 3);
  const uint8_t sysex[4] = {0xF0, 0x7E, 0x01, 0xF7};
  MxInjectInput(0, sysex, 4);
  MxThruChannel(0, -1);
  MxThruPort(0, 42);  // no such output: refused, the echo stays on port 1
  MxInjectInput(0, note, 3);
  const auto echo = d.capture_of("echo");
  ASSERT_EQ(echo.size(), 4u);
  EXPECT_EQ(echo[0].bytes, "90-40-5A");
  EXPECT_EQ(echo[0].port, 0);
  EXPECT_EQ(echo[1].bytes, "95-40-5A");
  EXPECT_EQ(echo[1].port, 1);
  EXPECT_EQ(echo[2].bytes, "F0-7E-01-F7");
  EXPECT_EQ(echo[3].bytes, "90-40-5A");
  EXPECT_EQ(echo[3].port, 1);
  EXPECT_EQ(MxInjectInput(7, note, 3), 0);
}

TEST(Input, DirectMessagesGoOutAtOnceAndTheirQueueDrains) {
  VirtualDriver d;
  MxLocate(480);
  EXPECT_EQ(d.send_direct(0xB3, 7, 100, 1), 1);
  EXPECT_EQ(d.send_direct(0xC3, 5, 0xFF), 1);  // the unused third byte is not checked
  EXPECT_EQ(d.send_direct(0xF8, 0, 0), 1);     // not a channel message: dropped
  EXPECT_EQ(d.send_direct(0x90, 200, 1), 1);   // data byte above 127: dropped
  EXPECT_EQ(d.direct_out.header()->read_index, d.direct_out.header()->write_index);
  const auto direct = d.capture_of("direct");
  ASSERT_EQ(direct.size(), 2u);
  EXPECT_EQ(direct[0].bytes, "B3-07-64");
  EXPECT_EQ(direct[0].port, 1);
  EXPECT_EQ(direct[0].tick, 480u);
  EXPECT_EQ(direct[1].bytes, "C3-05");
  EXPECT_EQ(d.stats().direct_bad_message, 2u);
}

}  // namespace
}  // namespace morvane::midimux::testing
