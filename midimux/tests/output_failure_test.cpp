// An output that fails while playing is closed and reported, and playing goes on on the
// others.
#include <gtest/gtest.h>

#include "midimux/core.h"
#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

// A device that takes two messages and then stops working.
class FailingBackend : public Backend {
 public:
  const char* kind() const override { return "null"; }
  bool available() const override { return true; }
  int output_count() const override { return 1; }
  std::string output_name(int) const override { return "Fragile"; }
  // Counts attempts, failed ones included, so the third call returns false and leaves sent at 3.
  bool send(int, const uint8_t*, size_t) override { return ++sent <= 2; }
  std::string failure_reason() const override { return "the device was unplugged"; }
  int sent = 0;
};

void record(void* ctx, uint32_t message, uint32_t wparam, int32_t lparam) {
  static_cast<std::vector<Notice>*>(ctx)->push_back({message, wparam, lparam});
}

// Queues ten notes for each of two outputs, one of which breaks at its third message, and checks
// that each message is accounted for.
TEST(OutputFailure, ClosesTheOutputReportsItAndPlaysOnElsewhere) {
  Config cfg;
  cfg.outputs = {"capture", "null"};
  cfg.inputs = {};
  FailingBackend* fragile = nullptr;
  // The factory replaces only the null device; for capture it returns nullptr and the core uses
  // its own.
  Core core(cfg, 0, true, [&](const std::string& kind) -> std::unique_ptr<Backend> {
    if (kind != "null") return nullptr;
    auto b = std::make_unique<FailingBackend>();
    // The core owns the backend. This pointer is read after the output has closed, so the object
    // must outlive that.
    fragile = b.get();
    return b;
  });
  Block in(MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY),
      out(MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY);
  std::vector<Notice> notices;
  const int seq = core.open_port(MX_KIND_SEQUENCER, record, &notices, in.header(), out.header());
  ASSERT_GE(seq, MX_HANDLE_MIN);
  for (uint32_t t = 0; t < 10; ++t) {
    const uint8_t m[8] = {0x90, static_cast<uint8_t>(t), 0, 0, 0, 60, 100, 0};
    ASSERT_EQ(core.send(seq, m, 1), 1);
    ASSERT_EQ(core.send(seq, m, 0), 1);
  }
  core.start();
  // 100 ms is ample: tick 9 is due after 9.375 ms at 120 BPM.
  core.advance(100000);
  EXPECT_EQ(fragile->sent, 3);  // the third message failed; nothing more was tried
  MxDeviceInfo info;
  ASSERT_TRUE(core.output_info(1, info));
  EXPECT_EQ(info.state, MX_DEVICE_CLOSED);
  EXPECT_STREQ(info.reason, "the device was unplugged");
  EXPECT_EQ(core.stats().snapshot().output_failures, 1u);
  EXPECT_EQ(core.stats().snapshot().played, 20u);
  // Of ten messages two were sent and the third counted as the failure, which leaves 7. All 20
  // still count as played.
  EXPECT_EQ(core.stats().snapshot().unavailable_output, 7u);
  int failed = 0;
  for (const Notice& n : notices)
    if (n.message == MX_NOTIFY_PARAM && n.wparam == MX_PARAM_OUTPUT_FAILED && n.lparam == 1)
      ++failed;
  EXPECT_EQ(failed, 1);
  // The blocks and notices are destroyed before core, being declared after it, so the port must be
  // closed first.
  core.close_port(seq);
}

// Opening /dev/full succeeds but writing to it fails, so the path is accepted and the error
// appears only once the capture is written.
TEST(OutputFailure, ACaptureFileThatCannotBeWrittenIsClosedWithTheReason) {
  VirtualDriver d;
  ASSERT_EQ(MxSetCapturePath("/dev/full"), 1);
  d.send(0x90, 0, 60, 100);
  MxStart(0);
  d.advance_ms(10);
  MxDeviceInfo info;
  ASSERT_EQ(MxOutputInfo(0, &info), 1);
  EXPECT_STREQ(info.reason, "cannot write /dev/full: No space left on device");
  d.advance_ms(10);  // and playing goes on
  EXPECT_EQ(d.stats().played, 1u);
}

}  // namespace
}  // namespace morvane::midimux::testing
