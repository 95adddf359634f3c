// The driver's configuration: which outputs and inputs it opens, in port order, and how the
// synth, the ALSA client, the capture file and the metronome are set up. Read from
// $XDG_CONFIG_HOME/morvane/midimux.conf; every key has a default (docs/midimux.md).
#pragma once

#include <string>
#include <vector>

namespace morvane::midimux {

struct MetronomeSound {
  int accent_key;
  int key;
};

struct Config {
  std::vector<std::string> outputs{"synth", "alsa", "capture", "null"};
  std::vector<std::string> inputs{"alsa", "null"};

  std::string soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  std::string audio_driver;  // empty: FluidSynth's own choice
  double synth_gain = 0.2;  // FluidSynth's own level: loud General MIDI songs stay below full scale
  int sample_rate = 44100;

  std::string alsa_client_name = "Morvane";
  int alsa_outputs = 1;
  std::vector<std::string> alsa_connect_out;  // per output port: a name to connect to
  std::string alsa_connect_in;

  std::string capture_path;

  int click_port = 0;                    // 0-based, as the program numbers ports
  int click_channel = 9;                 // 0-based: channel 10, the General MIDI drums
  MetronomeSound midi_click{76, 77};     // high and low wood block
  MetronomeSound speaker_click{81, 80};  // open and muted triangle, the "PC speaker" sound
  int accent_velocity = 127;
  int click_velocity = 90;
  int click_length_ms = 50;

  int position_interval_ms = 10;
  int fast_forward_speed = 4;
  int smpte_fps = 30;
  int smpte_offset_frames = 0;
  bool realtime = true;

  // Synchronisation: what the transport follows, and which outputs get MIDI clock and MTC.
  int sync_source = 0;  // 0 internal, 1 MIDI clock, 2 MTC (the numbers of parameter 3)
  int sync_input = 0;   // 0-based: the input whose clock or time code is followed
  int sync_timeout_ms = 500;
  std::vector<int> clock_out_ports;  // 0-based
  std::vector<int> mtc_out_ports;
  int mtc_rate = 30;  // 24, 25, 2997 (29.97 drop-frame) or 30
};

// Parses the text of a configuration file over the defaults; each line that is not a known
// key with a usable value is ignored and counted in errors.
Config parse_config(const std::string& text, int& errors);

// The file the driver reads: override when set, else $XDG_CONFIG_HOME/morvane/midimux.conf,
// else ~/.config/morvane/midimux.conf.
std::string config_path(const std::string& override_path);

// Reads path; a missing file gives the defaults without error.
Config load_config(const std::string& path, int& errors);

}  // namespace morvane::midimux
