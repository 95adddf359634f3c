// The library as the program meets it: loaded by name from the program's directory with every
// entry point, running on the real clock with its own thread, and listing its devices.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "midimux/tests/harness.h"
#include "midimux/tools/devices.h"

namespace morvane::midimux::testing {
namespace {

// Looks each name up as a plain string with dlsym, so an entry point that is renamed, left
// unexported or given C++ linkage fails here even though the rest of the tests still compile and
// link.
TEST(Library, LoadsByNameFromTheProgramDirectoryWithEveryEntryPoint) {
  const std::string path = std::string(MIDIMUX_LIBRARY_DIR) + "/" + MIDIMUX_LIBRARY_NAME;
  // RTLD_NOW resolves every function reference during the load, so an undefined symbol fails at
  // this call with a message from dlerror, not later at a first use.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"MxOpen",
                           "MxClose",
                           "MxGetParam",
                           "MxOutputName",
                           "MxSetTempoMap",
                           "MxStart",
                           "MxStop",
                           "MxSend",
                           "MxLocateMs",
                           "MxLocate",
                           "MxSetParam",
                           "MxAckPosition",
                           "MxFastForward",
                           "MxEndFastForward",
                           "MxThruChannel",
                           "MxThruPort",
                           "MxReset",
                           "MxGetStatistics",
                           "MxResetStatistics",
                           "MxOutputInfo",
                           "MxInputInfo",
                           "MxSetConfigPath",
                           "MxConfigPath",
                           "MxUseVirtualClock",
                           "MxClockNowUs",
                           "MxAdvanceClock",
                           "MxInjectInput",
                           "MxSetCapturePath",
                           "MxRenderWav"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  dlclose(lib);
}

// A device that cannot start still takes its place in the list, so port numbers depend on the
// configuration alone and not on what the machine has.
TEST(Library, OpensWithWhatCanStartAndSaysWhyTheRestCannot) {
  VirtualDriver d(
      "outputs = synth alsa capture null\ninputs = alsa null\n"
      "synth.soundfont = /nonexistent/none.sf2\nalsa.outputs = 2\n");
  ASSERT_TRUE(d.opened());
  // Counted in configuration order from 0: the synth is 0, the two ALSA ports are 1 and 2, capture
  // is 3 and null is 4.
  EXPECT_EQ(MxGetParam(MX_PARAM_OUTPUTS), 5);
  EXPECT_EQ(MxGetParam(MX_PARAM_INPUTS), 2);
  MxDeviceInfo synth, capture;
  ASSERT_EQ(MxOutputInfo(0, &synth), 1);
  EXPECT_EQ(synth.state, MX_DEVICE_UNAVAILABLE);
  EXPECT_STREQ(synth.reason, "no SoundFont at /nonexistent/none.sf2");
  ASSERT_EQ(MxOutputInfo(3, &capture), 1);
  EXPECT_EQ(capture.state, MX_DEVICE_OPEN);
  EXPECT_STREQ(capture.backend, "capture");
  MxDeviceInfo alsa;
  ASSERT_EQ(MxOutputInfo(2, &alsa), 1);
  // The number on the device also counts from 0, so output 2, the second ALSA port, has number 1,
  // while its display name below counts from 1 and reads "Morvane out 2".
  EXPECT_EQ(alsa.number_on_device, 1);
  // The state of the ALSA ports depends on the machine, so it is checked only where the sequencer
  // device is absent and the outcome is certain.
  if (!std::filesystem::exists("/dev/snd/seq")) {
    EXPECT_EQ(alsa.state, MX_DEVICE_UNAVAILABLE);
    EXPECT_NE(std::string(alsa.reason).find("no ALSA sequencer"), std::string::npos);
  }
  char name[26];
  EXPECT_EQ(MxOutputName(name, 2, 0), 1);
  EXPECT_STREQ(name, "Morvane out 2");
  // Index 5 is one past the last output: the call returns -1 and also empties the buffer, so the
  // name from the call before does not linger.
  EXPECT_EQ(MxOutputName(name, 5, 0), -1);
  EXPECT_STREQ(name, "");
  // Playing to an output that could not start drops the messages and counts them.
  d.send(0x90, 0, 60, 100, 0);
  // Both notes are due at tick 0, so MxStart handles them without the clock moving. The one for
  // the synth counts as unavailable and also as played, hence 1 and 2 below.
  d.send(0x90, 0, 60, 100, 4);
  MxStart(0);
  EXPECT_EQ(d.stats().unavailable_output, 1u);
  EXPECT_EQ(d.stats().played, 2u);
}

// Runs the command against a configuration found through XDG_CONFIG_HOME and searches the text it
// prints. The column spacing is part of the strings searched for, so a change in the table's
// layout must be made here too.
TEST(Library, DevicesCommandListsEveryOutputAndInputWithItsState) {
  const auto dir = std::filesystem::temp_directory_path() / "midimux-devices-test";
  std::filesystem::create_directories(dir / "morvane");
  // The unnamed stream is destroyed at the end of this statement, which closes the file and puts
  // its text on disk before the command reads it.
  std::ofstream(dir / "morvane" / "midimux.conf")
      << "outputs = synth capture alsa null\ninputs = alsa null\n"
      << "synth.soundfont = /nonexistent.sf2\n"
      << "sync.source = clock\n";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  const int rc = run_devices_command(out, false, MIDIMUX_LIBRARY_DIR);
  // With open_memstream, text and size are only valid after a flush or close, so the stream is
  // closed before the listing is built. The buffer then belongs to the caller and is released with
  // free.
  std::fclose(out);
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dir);
  const std::string listing(text, size);
  std::free(text);
  ASSERT_EQ(rc, 0) << listing;
  EXPECT_NE(listing.find("outputs:\n"), std::string::npos);
  EXPECT_NE(listing.find("   1  Built-in synth           synth    unavailable   no SoundFont at "
                         "/nonexistent.sf2\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("   2  Capture                  capture  open"), std::string::npos);
  // The ALSA client, started in the background from its module beside the driver.
  const std::string alsa_state = std::filesystem::exists("/dev/snd/seq")
                                     ? "open          client "
                                     : "unavailable   no ALSA sequencer (/dev/snd/seq): ";
  EXPECT_NE(listing.find("   3  Morvane out 1            alsa     " + alsa_state),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("inputs:\n   1  Morvane in               alsa     " + alsa_state),
            std::string::npos);
  EXPECT_NE(listing.find("   2  Null input"), std::string::npos);
  EXPECT_NE(listing.find("sync: MIDI clock from input 1\n"), std::string::npos) << listing;
}

TEST(Library, PortsOpenOnceCloseCleanlyAndCallsWithoutThemDoNothing) {
  EXPECT_EQ(MxStart(0), 0);  // nothing open: every entry point is harmless
  MxStop();
  MxLocate(10);
  EXPECT_EQ(MxGetParam(MX_PARAM_OUTPUTS), 0);
  const uint8_t record[8] = {0x90, 0, 0, 0, 0, 60, 100, 0};
  // No port has handle 40, yet the answer is 1, meaning taken: the record is dropped, and a caller
  // that retries on 0 does not loop for ever.
  EXPECT_EQ(MxSend(40, record, 0), 1);
  {
    VirtualDriver d;
    Block in(MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY),
        out(MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY);
    // The driver d already holds the sequencer port, so a second open of that kind is refused even
    // with blocks of its own.
    EXPECT_EQ(MxOpen(nullptr, nullptr, nullptr, MX_KIND_SEQUENCER, in.header(), out.header()), 0);
    EXPECT_EQ(MxOpen(nullptr, nullptr, nullptr, 3, in.header(), out.header()), 0);
    Block tiny(MX_BLOCK_HEADER_BYTES + 4, 4);
    EXPECT_EQ(MxOpen(nullptr, nullptr, nullptr, MX_KIND_DIRECT, nullptr, tiny.header()), 0);
    MxSetParam(MX_PARAM_CLICK_ON, 1);
    MxStart(0);
    d.advance_ms(100);
    EXPECT_EQ(MxSetConfigPath("/elsewhere"), 0);  // too late once open
    EXPECT_EQ(MxUseVirtualClock(0), 0);
    MxClose(d.seq);  // closing while running ends the run
    EXPECT_EQ(d.notices_of(MX_NOTIFY_RUN_ENDED).size(), 1u);
    EXPECT_EQ(MxStart(0), 0);  // the direct port alone cannot play
    const int again =
        MxOpen(nullptr, nullptr, nullptr, MX_KIND_SEQUENCER, in.header(), out.header());
    EXPECT_GE(again, MX_HANDLE_MIN);
    // The reopened port gets a new handle, so a caller still holding the old one cannot reach the
    // new port by mistake.
    EXPECT_NE(again, d.seq);
    // Closed by hand because d does not know this handle, and because in and out, declared after
    // d, are destroyed before it.
    MxClose(again);
  }
  EXPECT_EQ(MxGetParam(MX_PARAM_OUTPUTS), 0);
}

// The real clock: the thread plays the queue by itself, nothing early, and ends the run.
TEST(Library, PlaysOnTheRealClockWithItsOwnThread) {
  // Shared between the test and the notify callback; ended is read and written only under m.
  struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
  } w;
  // Captures nothing, so that it converts to a plain function pointer; the Waiter arrives through
  // ctx instead. Position reports are acknowledged here, as no VirtualDriver is there to do it.
  auto notify = [](void* ctx, uint32_t message, uint32_t, int32_t) {
    auto* w = static_cast<Waiter*>(ctx);
    if (message == MX_NOTIFY_POSITION) MxAckPosition(0);
    if (message != MX_NOTIFY_RUN_ENDED) return;
    std::lock_guard lock(w->m);
    w->ended = true;
    // Notified with the lock still held: the waiting test cannot return and destroy the condition
    // variable until this callback has finished with it.
    w->cv.notify_all();
  };
  const auto dir = std::filesystem::temp_directory_path() / "midimux-real-clock-test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "midimux.conf") << "outputs = capture null\ninputs = null\nrealtime = no\n";
  // Has to come before MxOpen, since the path is refused once a port is open; for the same reason
  // it is cleared only after MxClose.
  MxSetConfigPath((dir / "midimux.conf").c_str());
  Block in(MX_SEQ_INPUT_BYTES, MX_SEQ_INPUT_CAPACITY),
      out(MX_SEQ_OUTPUT_BYTES, MX_SEQ_OUTPUT_CAPACITY);
  const int seq = MxOpen(nullptr, notify, &w, MX_KIND_SEQUENCER, in.header(), out.header());
  ASSERT_GE(seq, MX_HANDLE_MIN);
  // Stopped with nothing to do, the thread sleeps without waking: no polling.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  MxStatistics idle{};
  MxGetStatistics(&idle, sizeof idle);
  EXPECT_EQ(idle.wakeups, 0u);
  MxSetParam(MX_PARAM_TEMPO, 300);
  ASSERT_EQ(MxSetCapturePath((dir / "capture.txt").c_str()), 1);
  // 24 records at ticks 0 to 184, so the time fits in its lowest byte. Velocity 100 at multiples
  // of 16 alternates with 0, and the last record, at 184, is a note end. No note is left sounding
  // for the driver to end with a line of its own, which would upset the count below.
  for (uint32_t t = 0; t < 192; t += 8) {
    const uint8_t record[8] = {0x90, static_cast<uint8_t>(t),   0, 0, 0,
                               60,   uint8_t(t % 16 ? 0 : 100), 0};
    ASSERT_EQ(MxSend(seq, record, 0), 1);
  }
  const uint8_t end[8] = {0xFC, 192, 0, 0, 0, 0, 0, 0};
  MxSend(seq, end, 0);
  ASSERT_EQ(MxStart(0), 1);  // 192 ticks at 300 BPM: 80 ms
  {
    std::unique_lock lock(w.m);
    // The predicate is tested before sleeping, so a run that ended before this point is not
    // missed. The ten seconds only bound a failing test.
    EXPECT_TRUE(w.cv.wait_for(lock, std::chrono::seconds(10), [&] { return w.ended; }));
  }
  MxClose(seq);
  MxSetConfigPath(nullptr);
  std::ifstream f(dir / "capture.txt");
  std::string line;
  int lines = 0;
  while (std::getline(f, line)) {
    if (line[0] == '#') continue;
    std::istringstream in(line);
    CaptureLine c;
    in >> c.source >> c.tick >> c.port >> c.bytes >> c.scheduled_us >> c.actual_us;
    // Only earliness is an error: a busy machine may delay the thread by any amount, so lateness
    // has no limit here.
    EXPECT_GE(c.actual_us, c.scheduled_us) << line;
    // At 300 BPM a beat of 480 ticks lasts 200 ms, so tick 8 falls at 3,333,333.3 ns, which goes
    // up to 3,333,334 ns and then down to 3333 us.
    EXPECT_EQ(c.scheduled_us, expected_us(c.tick, 300)) << line;
    ++lines;
  }
  EXPECT_EQ(lines, 24 + 1);  // the notes and the end record
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace morvane::midimux::testing
