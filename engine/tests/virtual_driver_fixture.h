// The engine on the real driver library, run on the driver's virtual clock with its capture
// output: what the driver emitted is read back from the capture file.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/driver_library.h"
#include "engine/tests/engine_fixture.h"

namespace morvane::engine::testing {

// One event line of the capture file. The tick is the song position, and scheduled_us is the time
// in microseconds at which the driver meant to send it.
struct Emitted {
  std::string source;
  uint32_t tick;
  int port;
  std::string bytes;
  int64_t scheduled_us;
};

// A test sets tracks, plays on simulated time and then reads the capture file. Time passes only
// when the fixture advances the clock, so the results do not hang on the machine's speed.
class VirtualDriverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef MIDIMUX_LIBRARY_PATH
    GTEST_SKIP() << "the driver library is not built";
#else
    song.host = &host;
    // The process number and a running count keep tests in one process, and test processes side by
    // side, out of each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("engine-test-" + std::to_string(getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "midimux.conf") << "outputs = capture null\ninputs = null\n";
    std::string error;
    driver = load_driver_library_at(MIDIMUX_LIBRARY_PATH, &error);
    ASSERT_TRUE(driver) << error;
    ASSERT_TRUE(driver_extras(*driver, x));
    ASSERT_TRUE(x.use_virtual_clock && x.advance_clock && x.set_capture_path);
    // The configuration and the virtual clock come before OpenEngine, so that the engine opens
    // with the capture output and on simulated time.
    x.set_config_path((dir / "midimux.conf").c_str());
    x.use_virtual_clock(1);
    engine.windows_opened();
    ASSERT_EQ(engine.OpenEngine([this] { return driver; }), 1);
    ASSERT_EQ(x.set_capture_path((dir / "capture.txt").c_str()), 1);
    ASSERT_EQ(engine.InitEngineSettings(), 1);
    // Controller resets, volume, pan and chasing are switched off, and SendSettings passes that
    // on, so the capture is left to the tracks' own events.
    song.seqinfo.zero_ctrls = song.seqinfo.send_volume = song.seqinfo.send_pan = 0;
    song.seqinfo.chase = 0;
    engine.SendSettings(song.seqinfo);
    engine.InstallTempoMap();
#endif
  }

  void TearDown() override {
    engine.CloseEngine();
    // SetUp can end early, by a skip or a failed assertion, and TearDown still runs, so the
    // driver's entries are tested before use.
    if (x.use_virtual_clock) x.use_virtual_clock(0);
    if (x.set_config_path) x.set_config_path(nullptr);
    driver.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  static int& counter() {
    static int n = 0;
    return n;
  }

  void set_track(int track, std::vector<Event> events, uint32_t end_time) {
    morvane::testing::set_track_events(song, track, std::move(events), end_time);
  }

  // Moves the driver's clock on in steps of step_ms, handling notifications after each.
  void run_for(int64_t ms, int64_t step_ms = 10) {
    for (int64_t t = 0; t < ms; t += step_ms) {
      // The clock takes microseconds. A time that is no multiple of the step is rounded up: 25 ms
      // in steps of 10 moves it on by 30.
      x.advance_clock(step_ms * 1000);
      engine.dispatch_notifications();
    }
  }

  // Plays from the current position until the run ends by itself, or limit_ms passed.
  bool play_to_end(int64_t limit_ms = 600000) {
    // The same key stops a run in progress, so this must be called at a standstill.
    engine.TransportKey('p');
    for (int64_t t = 0; t < limit_ms; t += 10) {
      x.advance_clock(10000);
      engine.dispatch_notifications();
      if (!engine.running()) return true;
    }
    return false;
  }

  // The file is read from the start at each call, so the result covers the whole test so far.
  // Blank lines and lines starting with '#' are skipped, and the last field is read but not kept.
  std::vector<Emitted> emitted(const std::string& source = "seq") {
    std::vector<Emitted> out;
    std::ifstream in(dir / "capture.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      Emitted e;
      int64_t actual;
      fields >> e.source >> e.tick >> e.port >> e.bytes >> e.scheduled_us >> actual;
      if (e.source == source) out.push_back(e);
    }
    return out;
  }

  // "TICK BYTES" of what the sequencer queue played.
  std::vector<std::string> played() {
    std::vector<std::string> out;
    for (const Emitted& e : emitted()) out.push_back(std::to_string(e.tick) + " " + e.bytes);
    return out;
  }

  // Members are destroyed in reverse order, so the engine goes before the driver, song and host it
  // works with.
  TestHost host;
  song::Song song;
  std::shared_ptr<Driver> driver;
  DriverExtras x;
  Engine engine{song};
  std::filesystem::path dir;
};

}  // namespace morvane::engine::testing
