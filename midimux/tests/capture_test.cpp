// The capture output's clock: times count from the run's start, and lines from before it
// (pre-play sends on the real clock) read zero or negative.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "midimux/backends/capture.h"

namespace morvane::midimux {
namespace {

std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

class Capture : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path); }
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("capture-test-" + std::to_string(getpid()) + ".txt");
};

TEST_F(Capture, LinesBeforeTheRunCountBackFromItsStart) {
  CaptureBackend c{std::string()};
  ASSERT_TRUE(c.set_path(path.string(), "# header\n"));
  const uint8_t program[2] = {0xC0, 5};
  c.record(Source::DIRECT, 0, 0, program, 2, 7'000'000, 7'000'000);  // 3 ms before the start
  c.record(Source::DIRECT, 0, 0, program, 2, 9'999'999, 9'999'999);  // just before it
  c.set_origin(10'000'000);
  const uint8_t on[3] = {0x90, 60, 100};
  c.record(Source::SEQ, 0, 0, on, 3, 10'000'000, 10'000'400);
  c.set_origin(20'000'000);  // a later start does not move the origin
  c.record(Source::DRIVER, 480, 0, on, 3, 510'000'000, 510'000'000);
  c.record(Source::SEQ, 480, 0, nullptr, 0, 510'000'000, 510'000'000);
  c.flush();
  EXPECT_EQ(lines_of(path),
            (std::vector<std::string>{"direct 0 0 C0-05 -3000 -3000", "direct 0 0 C0-05 -1 -1",
                                      "seq 0 0 90-3C-64 0 0", "driver 480 0 90-3C-64 500000 500000",
                                      "seq 480 0 END 500000 500000"}));
}

TEST_F(Capture, LinesOfAFileClosedBeforeAnyRunEndAtZero) {
  {
    CaptureBackend c{std::string()};
    ASSERT_TRUE(c.set_path(path.string(), "# header\n"));
    const uint8_t program[2] = {0xC0, 5};
    c.record(Source::DIRECT, 0, 0, program, 2, 1'000'000, 1'000'000);
    c.record(Source::DIRECT, 0, 0, program, 2, 3'000'000, 3'000'000);
  }
  EXPECT_EQ(lines_of(path),
            (std::vector<std::string>{"direct 0 0 C0-05 -2000 -2000", "direct 0 0 C0-05 0 0"}));
}

}  // namespace
}  // namespace morvane::midimux
