// Whatever bytes the program leaves in the queue or the tempo block, the driver keeps time,
// answers, and stops when told: no crash, no hang, no spin.
#include <gtest/gtest.h>

#include <random>

#include "midimux/ring.h"
#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

TEST(Garbage, RandomQueueAndTempoBytesNeverStopTheDriver) {
  std::mt19937 random(1234);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    VirtualDriver d("outputs = capture null\ninputs = null\n");
    std::vector<uint8_t> bytes(3000);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    for (size_t i = 0; i < MX_TEMPO_CAPACITY; ++i)
      d.tempo.data()[i] = static_cast<uint8_t>(random());
    d.tempo.header()->write_index = static_cast<uint16_t>(random());
    d.use_tempo_map();
    MxStart(0);
    Ring ring(d.seq_out.header());
    for (int step = 0; step < 20; ++step) {
      ring.put(std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(step) * 150, 150));
      d.advance_ms(500);
    }
    d.send(0xFC, 0);
    d.advance_ms(100);
    MxStop();
    EXPECT_EQ(MxGetParam(MX_PARAM_RUNNING), 0);
    MxLocate(0);
    EXPECT_EQ(MxGetParam(MX_PARAM_POSITION), 0);
  }
}

}  // namespace
}  // namespace morvane::midimux::testing
