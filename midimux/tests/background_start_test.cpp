// A device that starts slowly (the synth loading its SoundFont, the ALSA client loading its
// module) does not hold up the driver: what is sent to it meanwhile is played once it is up,
// in order, its input begins then, a run waits for it, and a device that fails to start, or
// whose module is missing, says why.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "midimux/backends/alsa_module.h"
#include "midimux/backends/background_start.h"
#include "midimux/core.h"
#include "midimux/tests/harness.h"

namespace morvane::midimux::testing {
namespace {

struct Played {
  int64_t at_us;  // the driver's clock when it was played
  std::vector<uint8_t> bytes;
  bool operator==(const Played&) const = default;
};

void PrintTo(const Played& p, std::ostream* os) {
  *os << p.at_us << " us:";
  for (uint8_t b : p.bytes) *os << " " << std::hex << int(b) << std::dec;
}

// What the device behind the stand-in was handed for its input once it was up.
struct DeviceInput {
  InputSink sink;
  std::atomic<uint64_t>* misses = nullptr;
};

// The device behind the stand-in: it keeps what it plays, with the time it plays it at, and
// what it is handed for its one input.
class Recorder : public Backend {
 public:
  Recorder(std::vector<Played>& played, DeviceInput& input, std::function<int64_t()> now_us,
           std::string failure)
      : played_(played), input_(input), now_us_(std::move(now_us)), failure_(std::move(failure)) {}
  const char* kind() const override { return "synth"; }
  bool available() const override { return failure_.empty(); }
  std::string reason() const override { return failure_; }
  int output_count() const override { return 1; }
  std::string output_name(int) const override { return "Slow synth"; }
  int input_count() const override { return 1; }
  std::string input_name(int) const override { return "Slow input"; }
  bool send(int, const uint8_t* b, size_t n) override {
    played_.push_back({now_us_(), std::vector<uint8_t>(b, b + n)});
    return true;
  }
  void start_input(InputSink sink) override { input_.sink = std::move(sink); }
  void count_misses_in(std::atomic<uint64_t>* counter) override { input_.misses = counter; }

 private:
  std::vector<Played>& played_;
  DeviceInput& input_;
  std::function<int64_t()> now_us_;
  std::string failure_;
};

void ignore(void*, uint32_t, uint32_t, int32_t) {}

// A driver on the virtual clock whose first outputs, and first input if it has any, are those
// of the device make_device makes, of the kind given.
class SlowStart : public ::testing::Test {
 protected:
  void open(const std::function<std::unique_ptr<Backend>()>& make_device,
            DeviceStarts starts = DeviceStarts::AtOpen, const std::string& device_kind = "synth") {
    Config cfg;
    cfg.outputs = {device_kind, "null"};
    cfg.inputs = {device_kind};
    core = std::make_unique<Core>(
        cfg, 0, true,
        [&](const std::string& kind) { return kind == device_kind ? make_device() : nullptr; },
        starts);
    seq = core->open_port(MX_KIND_SEQUENCER, ignore, nullptr, seq_in.header(), seq_out.header());
    direct = core->open_port(MX_KIND_DIRECT, ignore, nullptr, nullptr, direct_out.header());
    ASSERT_GE(seq, MX_HANDLE_MIN);
    ASSERT_GE(direct, MX_HANDLE_MIN);
  }
  // The first output starts in the background when the test lets it.
  void open_recorder(std::string failure = {}, DeviceStarts starts = DeviceStarts::AtOpen) {
    open(
        [this, failure] {
          return start_in_background({{"synth", {"Slow synth"}, {"Slow input"}}, [this, failure] {
                                        begun = true;
                                        go.wait();
                                        return std::make_unique<Recorder>(
                                            played, device_input, [this] { return core->now_us(); },
                                            failure);
                                      }});
        },
        starts);
  }
  void send_direct(std::vector<uint8_t> m) {
    m.resize(3);
    ASSERT_EQ(core->send(direct, m.data(), 0), 1);
    core->advance(1000);
  }
  void queue(uint8_t status, uint32_t tick, uint8_t d1, uint8_t d2) {
    const uint8_t m[8] = {
        status, static_cast<uint8_t>(tick), static_cast<uint8_t>(tick >> 8), 0, 0, d1, d2, 0};
    ASSERT_EQ(core->send(seq, m, 0), 1);
  }
  void let_it_start() {
    if (!let) opened.set_value();
    let = true;
  }
  MxDeviceInfo info() {
    MxDeviceInfo i{};
    EXPECT_TRUE(core->output_info(0, i));
    return i;
  }
  void TearDown() override { let_it_start(); }  // a device still starting is waited for

  std::promise<void> opened;
  std::shared_future<void> go = opened.get_future().share();
  bool let = false;
  std::atomic<bool> begun{false};  // the device's start has begun
  Block seq_in{MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY};
  Block seq_out{MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY};
  Block direct_out{MX_DIRECT_OUTPUT_BYTES, MX_DIRECT_OUTPUT_CAPACITY};
  std::vector<Played> played;
  DeviceInput device_input;
  std::unique_ptr<Core> core;
  int seq = 0, direct = 0;
};

TEST_F(SlowStart, WhatIsSentBeforeTheDeviceIsUpIsPlayedOnceItIsInOrder) {
  open_recorder();
  char name[26];
  EXPECT_EQ(core->output_name(name, 0), 0);  // named at once, while it starts
  EXPECT_STREQ(name, "Slow synth");
  send_direct({0xC0, 5});
  send_direct({0xB0, 7, 100});
  send_direct({0x90, 60, 90});
  send_direct({0x80, 60, 0});
  EXPECT_TRUE(played.empty());
  let_it_start();
  EXPECT_EQ(info().state, MX_DEVICE_OPEN);  // waits for the start
  send_direct({0x90, 62, 80});
  const std::vector<Played> expected = {{4000, {0xC0, 5}},
                                        {4000, {0xB0, 7, 100}},
                                        {4000, {0x90, 60, 90}},
                                        {4000, {0x80, 60, 0}},
                                        {4000, {0x90, 62, 80}}};
  EXPECT_EQ(played, expected);
}

// Pressing play at once plays the song from its start with its sounds: the run begins when
// the device is up, after what was sent before it.
TEST_F(SlowStart, ARunBeginsOnceTheDeviceIsUp) {
  open_recorder();
  send_direct({0xC0, 5});
  queue(0x90, 0, 60, 90);
  queue(0x80, 480, 60, 0);
  std::thread starter([this] { let_it_start(); });
  ASSERT_EQ(core->start(), 1);
  EXPECT_EQ(played.size(), 2u);  // up before the run began, which played its first note
  starter.join();
  core->advance(1'000'000);
  const std::vector<Played> expected = {
      {1000, {0xC0, 5}}, {1000, {0x90, 60, 90}}, {501'000, {0x80, 60, 0}}};
  EXPECT_EQ(played, expected);
}

// A program that shows its window first holds the start back; a run that comes first begins
// it, and waits for it, as a run waits for any start.
TEST_F(SlowStart, AStartHeldBackBeginsAtTheFirstRunIfNobodyBeganIt) {
  open_recorder({}, DeviceStarts::WhenBegun);
  send_direct({0xC0, 5});
  queue(0x90, 0, 60, 90);
  EXPECT_FALSE(begun);
  std::thread starter([this] {
    while (!begun) std::this_thread::yield();
    let_it_start();
  });
  ASSERT_EQ(core->start(), 1);
  starter.join();
  const std::vector<Played> expected = {{1000, {0xC0, 5}}, {1000, {0x90, 60, 90}}};
  EXPECT_EQ(played, expected);
}

TEST_F(SlowStart, AStartHeldBackBeginsWhenAskedWithoutWaitingAndNeverIfNeverAsked) {
  open_recorder({}, DeviceStarts::WhenBegun);
  send_direct({0xC0, 5});
  core->begin_device_starts();  // returns while the device is still starting
  while (!begun) std::this_thread::yield();
  EXPECT_TRUE(played.empty());
  let_it_start();
  EXPECT_EQ(info().state, MX_DEVICE_OPEN);
  EXPECT_EQ(played, (std::vector<Played>{{1000, {0xC0, 5}}}));

  begun = false;
  open_recorder({}, DeviceStarts::WhenBegun);
  send_direct({0xC0, 6});
  core.reset();
  EXPECT_FALSE(begun);  // closing the driver does not start what was never begun
}

// The device's input and its count of missed messages reach it once it is up, and what it
// receives then is the driver's input, here echoed to the device's own output after what
// was held for it.
TEST_F(SlowStart, TheInputOfADeviceStartedInTheBackgroundBeginsOnceItIsUp) {
  open_recorder();
  EXPECT_EQ(core->get_param(MX_PARAM_INPUTS), 1);  // known at once, while it starts
  core->set_param(MX_PARAM_ECHO, 1);
  send_direct({0xC0, 5});
  EXPECT_FALSE(device_input.sink);
  let_it_start();
  MxDeviceInfo in{};
  ASSERT_TRUE(core->input_info(0, in));  // waits for the start
  EXPECT_STREQ(in.name, "Slow input");
  EXPECT_EQ(in.state, MX_DEVICE_OPEN);
  ASSERT_TRUE(device_input.sink);
  const uint8_t note[] = {0x90, 64, 90};
  device_input.sink(0, note, sizeof note);
  core->advance(1000);
  EXPECT_EQ(played, (std::vector<Played>{{1000, {0xC0, 5}}, {1000, {0x90, 64, 90}}}));
  ASSERT_NE(device_input.misses, nullptr);
  device_input.misses->fetch_add(2);
  EXPECT_EQ(core->stats().snapshot().subscriber_missed, 2u);
}

TEST_F(SlowStart, ADeviceThatFailsToStartIsUnavailableWithItsReason) {
  open_recorder("cannot load the SoundFont /x.sf2: not a SoundFont");
  send_direct({0xC0, 5});
  let_it_start();
  const MxDeviceInfo i = info();
  EXPECT_EQ(i.state, MX_DEVICE_UNAVAILABLE);
  EXPECT_STREQ(i.reason, "cannot load the SoundFont /x.sf2: not a SoundFont");
  EXPECT_TRUE(played.empty());
  send_direct({0x90, 60, 90});
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(core->stats().snapshot().unavailable_output, 1u);
}

// The synth itself, started as on the real clock, with a file that is no SoundFont.
TEST_F(SlowStart, TheSynthSaysWhyItsSoundFontDidNotLoad) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("midimux-not-a-soundfont-" + std::to_string(getpid()) + ".sf2");
  std::ofstream(path) << "not a SoundFont at all";
  Config cfg;
  cfg.soundfont = path.string();
  open([cfg] { return make_synth_backend(cfg, false); });
  send_direct({0xC0, 5});
  const MxDeviceInfo i = info();
  std::filesystem::remove(path);
  EXPECT_EQ(i.state, MX_DEVICE_UNAVAILABLE);
  EXPECT_EQ(std::string(i.reason).rfind("cannot load the SoundFont " + path.string() + ": ", 0), 0u)
      << i.reason;
}

// The ALSA client's module missing: its ports are there with their names, unavailable with
// the reason, and the rest of the driver plays.
TEST_F(SlowStart, AMissingAlsaModuleLeavesTheClientUnavailableAndTheDriverUsable) {
  Config cfg;
  cfg.alsa_outputs = 2;
  ModuleDevice alsa = alsa_module_device(cfg);
  alsa.module = "libmidimux_nowhere.so";
  open([&] { return make_module_backend(alsa, cfg, false); }, DeviceStarts::AtOpen, "alsa");
  EXPECT_EQ(core->get_param(MX_PARAM_OUTPUTS), 3);
  MxDeviceInfo out{}, in{}, null{};
  ASSERT_TRUE(core->output_info(1, out));
  ASSERT_TRUE(core->input_info(0, in));
  ASSERT_TRUE(core->output_info(2, null));
  EXPECT_STREQ(out.name, "Morvane out 2");
  EXPECT_EQ(out.state, MX_DEVICE_UNAVAILABLE);
  EXPECT_EQ(std::string(out.reason).rfind("cannot load libmidimux_nowhere.so: ", 0), 0u)
      << out.reason;
  EXPECT_STREQ(in.name, "Morvane in");
  EXPECT_EQ(in.state, MX_DEVICE_UNAVAILABLE);
  EXPECT_STREQ(in.reason, out.reason);
  EXPECT_EQ(null.state, MX_DEVICE_OPEN);
  queue(0x90, 0, 60, 90);
  EXPECT_EQ(core->start(), 1);
  EXPECT_EQ(core->stats().snapshot().unavailable_output, 1u);
}

}  // namespace
}  // namespace morvane::midimux::testing
