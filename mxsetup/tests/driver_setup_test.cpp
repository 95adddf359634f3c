// MXSETUP's configuration handling: the values round trip through the driver's reader, the
// file's other lines survive, bad values are caught before writing, and a failed write keeps
// the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "mxsetup/driver_setup.h"

namespace morvane::mxsetup {
namespace {

// Turns a DriverSetup into configuration text with setup_lines() or merged_config() and hands that
// text to midimux::parse_config(), so that the driver's own reader judges what MXSETUP writes.
// setup_from() then brings the parsed Config back to MXSETUP's form, in which ports and channels
// count from 1 where the driver counts from 0. The file tests use real files below scratch(), a
// directory named after the process id so that parallel runs stay apart. Tests within one run
// share it, so they need different file names.
std::filesystem::path scratch() {
  const auto d = std::filesystem::temp_directory_path() /
                 ("morvane-mxsetup-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d;
}

// The valid starting point: a test changes one field of it, so an error can be put down to that
// change. Port 3 and channel 16 count from 1, and 16 is the highest channel accepted.
DriverSetup sample() {
  DriverSetup s;
  s.outputs = "alsa synth null";
  s.inputs = "alsa";
  s.soundfont = "/opt/sf/Piano.sf2";
  s.alsa_outputs = 2;
  s.connect_out = {"FLUID", "Keystation"};
  s.connect_in = "Keystation";
  s.click_port = 3;
  s.click_channel = 16;
  s.accent_key = 37;
  s.key = 42;
  return s;
}

TEST(DriverSetup, ValuesRoundTripThroughTheDriversReader) {
  int errors = 0;
  const midimux::Config c = midimux::parse_config(setup_lines(sample()), errors);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(c.outputs, (std::vector<std::string>{"alsa", "synth", "null"}));
  EXPECT_EQ(c.click_port, 2);  // the driver counts from 0
  EXPECT_EQ(c.click_channel, 15);
  EXPECT_EQ(c.alsa_connect_out, (std::vector<std::string>{"FLUID", "Keystation"}));
  // The way back has to undo the shift, 2 becoming 3 again. With the shift in one direction only,
  // the port would move by one at every load and save.
  const DriverSetup back = setup_from(c);
  EXPECT_EQ(back.click_port, 3);
  EXPECT_EQ(back.soundfont, "/opt/sf/Piano.sf2");
  EXPECT_EQ(back.connect_in, "Keystation");
}

TEST(DriverSetup, OtherLinesAndCommentsAreKept) {
  // Mixes keys that MXSETUP writes (outputs, metronome.port) with lines it has no field for.
  const std::string old_text =
      "# my set-up\nsynth.gain = 1.5\noutputs = synth\nmetronome.port = 2\nrealtime = no\n";
  const std::string merged = merged_config(old_text, sample());
  // Position 0 means the merged text starts with these lines: the new outputs value stands where
  // the old one stood and was not appended at the end.
  EXPECT_EQ(merged.find("# my set-up\nsynth.gain = 1.5\noutputs = alsa synth null\n"), 0u);
  EXPECT_NE(merged.find("realtime = no\n"), std::string::npos);
  // The sample's port is 3, so a surviving old line would leave the key in the file twice with
  // different values.
  EXPECT_EQ(merged.find("metronome.port = 2"), std::string::npos);
  int errors = 0;
  const midimux::Config c = midimux::parse_config(merged, errors);
  EXPECT_EQ(errors, 0);
  EXPECT_DOUBLE_EQ(c.synth_gain, 1.5);
  EXPECT_FALSE(c.realtime);
}

TEST(DriverSetup, BadValuesAreFoundBeforeWriting) {
  // The lambdas capture nothing and so convert to plain function pointers. Each spoils one field
  // of a fresh sample; channel 17, for instance, is one past the last.
  for (auto change : std::vector<void (*)(DriverSetup&)>{
           [](DriverSetup& s) { s.outputs = "synth synth"; },
           [](DriverSetup& s) { s.outputs = ""; },
           [](DriverSetup& s) { s.inputs = "speaker"; },
           [](DriverSetup& s) { s.soundfont = ""; },
           [](DriverSetup& s) { s.click_channel = 17; },
       }) {
    DriverSetup s = sample();
    change(s);
    EXPECT_GT(setup_errors(s), 0) << setup_lines(s);
  }
  DriverSetup s = sample();
  s.connect_in = "two\nlines = 3";  // a line break never starts a key of its own
  EXPECT_EQ(setup_errors(s), 0);
}

TEST(DriverSetup, SyncKeysRoundTripThroughTheDriversReader) {
  DriverSetup s = sample();
  s.sync_input = 2;
  s.sync_timeout_ms = 750;
  s.clock_out = "1 3";
  // Going through the tables themselves covers a newly added source or rate without a change here.
  for (const Choice& source : sync_source_choices())
    for (const Choice& rate : mtc_rate_choices()) {
      s.sync_source = source.value;
      s.mtc_rate = rate.value;
      int errors = 0;
      const DriverSetup back = setup_from(midimux::parse_config(setup_lines(s), errors));
      EXPECT_EQ(errors, 0) << setup_lines(s);
      EXPECT_EQ(back.sync_source, s.sync_source);
      EXPECT_EQ(back.mtc_rate, s.mtc_rate);
    }
  // The loops leave s with the last entry of both tables, so the 2 and the 30 expected below
  // depend on the tables' order.
  int errors = 0;
  const midimux::Config c =
      midimux::parse_config(merged_config("sync.mtc_out = 2\n# after\n", s), errors);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(c.sync_source, 2);  // the last source of the table: MTC
  EXPECT_EQ(c.mtc_rate, 30);
  EXPECT_EQ(c.sync_input, 1);  // the driver counts from 0
  EXPECT_EQ(c.sync_timeout_ms, 750);
  // "1 3" is a list of ports counted from 1, hence 0 and 2 here and "1 3" again after
  // setup_from().
  EXPECT_EQ(c.clock_out_ports, (std::vector<int>{0, 2}));
  EXPECT_TRUE(c.mtc_out_ports.empty());  // the old line was replaced by "none"
  const DriverSetup back = setup_from(c);
  EXPECT_EQ(back.clock_out, "1 3");
  EXPECT_EQ(back.mtc_out, "");
}

TEST(DriverSetup, ARefusedSyncValueLeavesTheOldFile) {
  const std::string path = (scratch() / "sync.conf").string();
  // Holds valid sync lines that differ from the sample's, so a write that should not happen would
  // show in the comparison.
  const std::string old_text = "# mine\nsync.source = clock\nsync.clock_out = 2\n";
  int err = 0;
  ASSERT_TRUE(write_config(path, old_text, err));
  for (auto change : std::vector<void (*)(DriverSetup&)>{
           [](DriverSetup& s) { s.sync_source = "external"; },
           [](DriverSetup& s) { s.sync_timeout_ms = 20; },
           [](DriverSetup& s) { s.sync_input = 0; },
           [](DriverSetup& s) { s.clock_out = "1 two"; },
           [](DriverSetup& s) { s.mtc_out = "0"; },
           [](DriverSetup& s) { s.mtc_rate = "29"; },
       }) {
    DriverSetup s = sample();
    change(s);
    // EXPECT and not ASSERT: a bad value that passes goes on to the write below, and the
    // comparison then shows the damage to the file as well.
    EXPECT_GT(setup_errors(s), 0) << setup_lines(s);
    // What MXSETUP does on Save: a setup the driver refuses is never written.
    if (setup_errors(s) == 0) {
      ASSERT_TRUE(write_config(path, merged_config(old_text, s), err));
    }
    std::string text;
    ASSERT_TRUE(read_text(path, text, err));
    EXPECT_EQ(text, old_text) << setup_lines(s);
  }
}

TEST(DriverSetup, WritesThroughATemporaryFileAndKeepsTheOldOneOnFailure) {
  const auto dir = scratch() / "cfg" / "morvane";
  const std::string path = (dir / "midimux.conf").string();
  int err = 0;
  ASSERT_TRUE(write_config(path, "outputs = null\n", err));  // the directory is made
  std::string text;
  ASSERT_TRUE(read_text(path, text, err));
  EXPECT_EQ(text, "outputs = null\n");
  // Root is not held back by permission bits, so the write would succeed there. Mode 0500 forbids
  // new entries in the directory, which stops the temporary file; 0700 is put back so that the
  // steps below can write again.
  if (::geteuid() != 0) {
    ::chmod(dir.c_str(), 0500);
    EXPECT_FALSE(write_config(path, "outputs = synth\n", err));
    ::chmod(dir.c_str(), 0700);
    ASSERT_TRUE(read_text(path, text, err));
    EXPECT_EQ(text, "outputs = null\n");
  }
  // A write that cannot replace its target (here a directory) leaves it and no stray file.
  std::filesystem::create_directories(dir / "taken");
  EXPECT_FALSE(write_config((dir / "taken").string(), "outputs = synth\n", err));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
  // The two entries are midimux.conf and taken; a third would be a temporary file left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
}

TEST(DriverSetup, AMissingFileReadsEmpty) {
  // Starts non-empty to prove that reading a missing file clears the text and does not just report
  // success.
  std::string text = "x";
  int err = 0;
  EXPECT_TRUE(read_text((scratch() / "absent.conf").string(), text, err));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(read_text(scratch().string(), text, err));  // a directory is not a file
}

}  // namespace
}  // namespace morvane::mxsetup
