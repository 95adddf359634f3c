// The configuration file: defaults when it is absent, each key read, and lines that are not
// usable ignored and counted.
#include <gtest/gtest.h>

#include "midimux/config.h"

namespace morvane::midimux {
namespace {

// An absent file is not an error: the count stays 0 and the defaults apply. Channels are stored
// from 0, so 9 is MIDI channel 10.
TEST(Config, DefaultsGiveTheSynthFirstSoANewUserHearsTheSong) {
  int errors = 0;
  const Config c = load_config("/nonexistent/midimux.conf", errors);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(c.outputs, (std::vector<std::string>{"synth", "alsa", "capture", "null"}));
  EXPECT_EQ(c.soundfont, "/usr/share/sounds/sf2/FluidR3_GM.sf2");
  EXPECT_EQ(c.alsa_client_name, "Morvane");
  EXPECT_EQ(c.click_channel, 9);
}

// Ports and channels are written from 1 and stored from 0, so port 2 becomes 1 and channel 16
// becomes 15. A repeated alsa.connect_out adds to the list, and spaces around keys and values are
// dropped.
TEST(Config, ReadsEveryKindOfKey) {
  int errors = 0;
  const Config c = parse_config(
      "# a comment\n"
      "outputs = alsa, null\n"
      "  synth.soundfont = /x/y.sf2  \n"
      "synth.gain = 1.5\n"
      "alsa.outputs = 3\n"
      "alsa.connect_out = FLUID\n"
      "alsa.connect_out = Scarlett\n"
      "metronome.port = 2\n"
      "metronome.channel = 16\n"
      "metronome.accent_key = 37\n"
      "smpte.fps = 25\n"
      "smpte.offset = 01:00:00:10\n"
      "realtime = no\n",
      errors);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(c.outputs, (std::vector<std::string>{"alsa", "null"}));
  EXPECT_EQ(c.soundfont, "/x/y.sf2");
  EXPECT_DOUBLE_EQ(c.synth_gain, 1.5);
  EXPECT_EQ(c.alsa_outputs, 3);
  EXPECT_EQ(c.alsa_connect_out, (std::vector<std::string>{"FLUID", "Scarlett"}));
  EXPECT_EQ(c.click_port, 1);
  EXPECT_EQ(c.click_channel, 15);
  EXPECT_EQ(c.midi_click.accent_key, 37);
  // One hour at 25 frames per second is 3600 * 25 = 90000 frames, and the last field adds 10.
  EXPECT_EQ(c.smpte_offset_frames, 3600 * 25 + 10);
  EXPECT_FALSE(c.realtime);
}

// Every line must count exactly one error and leave the defaults alone. An outputs line is refused
// as a whole: one unknown or doubled name keeps the four default outputs instead of a shortened
// list.
TEST(Config, IgnoresAndCountsWhatItCannotUse) {
  for (const char* line :
       {"outputs = synth speaker", "outputs =", "outputs = null null", "metronome.channel = 17",
        "alsa.outputs = x", "no equals sign", "unknown.key = 1", "smpte.offset = 25:00:00:00",
        "position_interval_ms = 50", "synth.gain = loud"}) {
    SCOPED_TRACE(line);
    int errors = 0;
    const Config c = parse_config(std::string(line) + "\n", errors);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(c.outputs.size(), 4u);
    EXPECT_EQ(c.click_channel, 9);
    EXPECT_EQ(c.position_interval_ms, 10);
  }
}

// A path given by the caller wins over the environment, and XDG_CONFIG_HOME wins over HOME. It has
// to be unset before the fallback to HOME can be seen.
TEST(Config, PathFollowsXdgConfigHome) {
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(config_path(""), "/tmp/xdg/morvane/midimux.conf");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(config_path(""), "/home/u/.config/morvane/midimux.conf");
  EXPECT_EQ(config_path("/etc/x.conf"), "/etc/x.conf");
}

}  // namespace
}  // namespace morvane::midimux
