// "key = value" lines, '#' comments, blank lines ignored. Port and channel numbers are written
// 1-based in the file, as users see them.
#include "midimux/config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace morvane::midimux {

namespace {

// Carriage returns count as blank, so a file with CRLF line ends reads the same as one with LF. A
// string of nothing but blanks gives an empty string, which parse_config then skips as a blank
// line.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits at whitespace and drops trailing commas, so "synth, alsa" and "synth alsa" give the same
// two words. A comma with no space after it does not separate: "synth,alsa" stays one word, which
// to_backends refuses.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string w;
  std::istringstream in(s);
  while (in >> w) {
    while (!w.empty() && w.back() == ',') w.pop_back();
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

bool to_int(const std::string& s, int lo, int hi, int& out) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole string must be used up, so "12ms" is refused and not read as 12. out is written only
  // after every check, so a refused value leaves what was there, usually the default.
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool to_bool(const std::string& s, bool& out) {
  if (s == "yes" || s == "on" || s == "true" || s == "1") return out = true, true;
  // The comma operator stores the value and then yields true: the result says that the word was
  // understood, not what it meant.
  if (s == "no" || s == "off" || s == "false" || s == "0") return out = false, true;
  return false;
}

// Each backend at most once; an empty list is refused for outputs, which need at least one.
bool to_backends(const std::string& s, std::vector<std::string>& out, bool may_be_empty) {
  std::vector<std::string> list = words(s);
  if (list.empty() && !may_be_empty) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& w = list[i];
    if (w != "synth" && w != "alsa" && w != "capture" && w != "null") return false;
    // Searches only the words before this one. With "alsa, null, alsa" the word at index 2 is
    // found at index 0, and the whole line is refused.
    if (std::find(list.begin(), list.begin() + static_cast<long>(i), w) !=
        list.begin() + static_cast<long>(i))
      return false;
  }
  out = list;
  return true;
}

// "hh:mm:ss:ff" at the configured frame rate.
bool to_smpte(const std::string& s, int fps, int& frames) {
  int h, m, sec, f;
  char c1, c2, c3;
  std::istringstream in(s);
  if (!(in >> h >> c1 >> m >> c2 >> sec >> c3 >> f) || c1 != ':' || c2 != ':' || c3 != ':')
    return false;
  // The frame number must be below the rate, so 29 is the last frame at 30 fps and 24 the last at
  // 25.
  if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59 || f < 0 || f >= fps) return false;
  // At 25 fps "00:01:02:03" gives (1 * 60 + 2) * 25 + 3 = 1553 frames.
  frames = ((h * 60 + m) * 60 + sec) * fps + f;
  return true;
}

// 1-based port numbers, or "none".
bool to_ports(const std::string& s, std::vector<int>& out) {
  std::vector<int> ports;
  for (const std::string& w : words(s)) {
    int n;
    // "none" counts only as the sole word and leaves the list empty. Next to a number it falls
    // through to to_int, which refuses the line.
    if (w == "none" && words(s).size() == 1) break;
    if (!to_int(w, 1, 256, n)) return false;
    ports.push_back(n - 1);
  }
  out = ports;
  return true;
}

using Setter = std::function<bool(Config&, const std::string&)>;

// Makes a setter for one int field of Config. The bounds apply to the number as written and shift
// is subtracted afterwards: metronome.channel takes 1 to 16, and "10" is stored as 9. The lambda
// copies the arguments because it runs long after this function has returned.
Setter int_key(int Config::*field, int lo, int hi, int shift = 0) {
  return [=](Config& c, const std::string& v) {
    int n;
    if (!to_int(v, lo, hi, n)) return false;
    c.*field = n - shift;
    return true;
  };
}

// Two member pointers select first one of the sounds in Config and then a key inside it, so the
// MIDI and speaker clicks share this code.
Setter key_key(MetronomeSound Config::*sound, int MetronomeSound::*which) {
  return [=](Config& c, const std::string& v) {
    int n;
    if (!to_int(v, 0, 127, n)) return false;
    (c.*sound).*which = n;
    return true;
  };
}

// Built on the first call and kept from then on. A key given twice normally keeps its last value,
// but alsa.connect_out appends, so the order of those lines decides which output port each name
// belongs to.
const std::map<std::string, Setter>& setters() {
  static const std::map<std::string, Setter> table = {
      {"outputs", [](Config& c, const std::string& v) { return to_backends(v, c.outputs, false); }},
      {"inputs", [](Config& c, const std::string& v) { return to_backends(v, c.inputs, true); }},
      {"synth.soundfont",
       [](Config& c, const std::string& v) { return c.soundfont = v, !v.empty(); }},
      {"synth.audio_driver",
       [](Config& c, const std::string& v) { return c.audio_driver = v, true; }},
      {"synth.gain",
       [](Config& c, const std::string& v) {
         char* end = nullptr;
         const double g = std::strtod(v.c_str(), &end);
         // end still at the start means that no number was found, and a character left at end
         // means trailing text, as in "0.5dB".
         if (end == v.c_str() || *end != '\0' || g < 0 || g > 10) return false;
         c.synth_gain = g;
         return true;
       }},
      {"synth.sample_rate", int_key(&Config::sample_rate, 8000, 192000)},
      {"alsa.client_name",
       [](Config& c, const std::string& v) { return c.alsa_client_name = v, !v.empty(); }},
      {"alsa.outputs", int_key(&Config::alsa_outputs, 1, 16)},
      {"alsa.connect_out",
       [](Config& c, const std::string& v) { return c.alsa_connect_out.push_back(v), true; }},
      {"alsa.connect_in",
       [](Config& c, const std::string& v) { return c.alsa_connect_in = v, true; }},
      {"capture.path", [](Config& c, const std::string& v) { return c.capture_path = v, true; }},
      {"metronome.port", int_key(&Config::click_port, 1, 256, 1)},
      {"metronome.channel", int_key(&Config::click_channel, 1, 16, 1)},
      {"metronome.accent_key", key_key(&Config::midi_click, &MetronomeSound::accent_key)},
      {"metronome.key", key_key(&Config::midi_click, &MetronomeSound::key)},
      {"metronome.speaker_accent_key",
       key_key(&Config::speaker_click, &MetronomeSound::accent_key)},
      {"metronome.speaker_key", key_key(&Config::speaker_click, &MetronomeSound::key)},
      {"metronome.accent_velocity", int_key(&Config::accent_velocity, 1, 127)},
      {"metronome.velocity", int_key(&Config::click_velocity, 1, 127)},
      {"metronome.length_ms", int_key(&Config::click_length_ms, 1, 2000)},
      {"position_interval_ms", int_key(&Config::position_interval_ms, 1, 10)},
      {"fast_forward_speed", int_key(&Config::fast_forward_speed, 2, 16)},
      {"smpte.fps", int_key(&Config::smpte_fps, 24, 30)},
      {"sync.source",
       [](Config& c, const std::string& v) {
         // The index in this array is the stored value, so the order must match the numbers listed
         // at Config::sync_source.
         static const char* const names[] = {"internal", "clock", "mtc"};
         for (int i = 0; i < 3; ++i)
           if (v == names[i]) return c.sync_source = i, true;
         return false;
       }},
      {"sync.input", int_key(&Config::sync_input, 1, 256, 1)},
      {"sync.timeout_ms", int_key(&Config::sync_timeout_ms, 50, 10000)},
      {"sync.clock_out",
       [](Config& c, const std::string& v) { return to_ports(v, c.clock_out_ports); }},
      {"sync.mtc_out",
       [](Config& c, const std::string& v) { return to_ports(v, c.mtc_out_ports); }},
      {"sync.mtc_rate",
       [](Config& c, const std::string& v) {
         // Handled before to_int, which cannot read a decimal point. Both spellings store 2997.
         if (v == "29.97" || v == "29.97df") return c.mtc_rate = 2997, true;
         int n;
         if (!to_int(v, 24, 30, n) || (n != 24 && n != 25 && n != 30)) return false;
         return c.mtc_rate = n, true;
       }},
      {"realtime", [](Config& c, const std::string& v) { return to_bool(v, c.realtime); }},
  };
  return table;
}

}  // namespace

// Each line stands alone: a bad one adds to errors and parsing goes on. errors is only added to,
// so the caller sets its starting value.
Config parse_config(const std::string& text, int& errors) {
  Config c;
  std::string offset;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' splits the line, so a value may contain more of them.
    const auto eq = line.find('=');
    const std::string key = eq == std::string::npos ? line : trim(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
    // Held back until the end, because turning it into frames needs smpte.fps, which may come on a
    // later line.
    if (key == "smpte.offset" && eq != std::string::npos) {
      offset = value;
      continue;
    }
    auto it = setters().find(key);
    // The order of the tests matters: the setter is reached only when the line has an '=' and the
    // key was found.
    if (eq == std::string::npos || it == setters().end() || !it->second(c, value)) ++errors;
  }
  // The setter's range of 24 to 30 lets 26 to 29 through, so they are caught here. This comes
  // before the offset is converted, since that uses the rate.
  if (c.smpte_fps != 24 && c.smpte_fps != 25 && c.smpte_fps != 30) {
    ++errors;
    c.smpte_fps = 30;
  }
  if (!offset.empty() && !to_smpte(offset, c.smpte_fps, c.smpte_offset_frames)) ++errors;
  return c;
}

std::string config_path(const std::string& override_path) {
  if (!override_path.empty()) return override_path;
  // A variable that is set but empty is treated as unset. With neither variable usable, the file
  // is looked for in the working directory.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::string(x) + "/morvane/midimux.conf";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/morvane/midimux.conf";
  return "midimux.conf";
}

Config load_config(const std::string& path, int& errors) {
  std::ifstream f(path);
  if (!f) return Config{};
  std::stringstream text;
  text << f.rdbuf();
  return parse_config(text.str(), errors);
}

}  // namespace morvane::midimux
