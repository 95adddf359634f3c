// What MXSETUP edits in the driver's configuration file (docs/midimux.md): the outputs and
// inputs, the synth's SoundFont, the ALSA ports and their connections, the capture file and
// the metronome's port, channel and keys, and the synchronisation (what the transport follows,
// which outputs get MIDI clock and time code, at what rate). The file's other lines (comments,
// other keys) are kept as they are; the values are checked by the driver's own reader. No window
// here.
#pragma once

#include <string>
#include <vector>

#include "midimux/config.h"

namespace morvane::mxsetup {

// Port and channel numbers 1-based, as the file and the user write them.
struct DriverSetup {
  std::string outputs, inputs;  // backend names in port order, blank-separated
  std::string soundfont;
  int alsa_outputs = 1;
  std::vector<std::string> connect_out;  // per ALSA output port: a client name to connect to
  std::string connect_in;
  std::string capture_path;
  int click_port = 1, click_channel = 10;
  int accent_key = 76, key = 77, speaker_accent_key = 81, speaker_key = 80;
  std::string sync_source = "internal";  // a value of sync_source_choices()
  int sync_input = 1;
  int sync_timeout_ms = 500;
  std::string clock_out, mtc_out;  // port numbers, blank-separated; empty: none
  std::string mtc_rate = "30";     // a value of mtc_rate_choices()
};

// A value the file may hold for a key, with the text the window shows for it.
struct Choice {
  const char* value;
  const char* label;
};
const std::vector<Choice>& sync_source_choices();
const std::vector<Choice>& mtc_rate_choices();

DriverSetup setup_from(const midimux::Config& config);
// The setup as the configuration file's lines.
std::string setup_lines(const DriverSetup& setup);
// Lines of the setup that the driver would refuse (and so leave at their defaults).
int setup_errors(const DriverSetup& setup);
// The file's new text: the old one with the setup's keys replaced where the first of them
// stood (or added at the end), every other line unchanged.
std::string merged_config(const std::string& old_text, const DriverSetup& setup);

// Reads the file (a missing file is empty); false with errno_value when it cannot be read.
bool read_text(const std::string& path, std::string& text, int& errno_value);
// Writes text over path through a temporary file renamed over it, making its directory when
// missing; false with errno_value when the old file was left as it was.
bool write_config(const std::string& path, const std::string& text, int& errno_value);

}  // namespace morvane::mxsetup
