// Reading, merging and writing the driver's configuration for MXSETUP.
#include "mxsetup/driver_setup.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "files/file_io.h"

namespace morvane::mxsetup {

namespace {

// Converts between the driver's parsed configuration, the editable DriverSetup and the text of the
// file. setup_from leads from the configuration to the setup; setup_lines leads back to text,
// which setup_errors checks and merged_config splices into the old file before write_config stores
// it. The keys listed here decide which old lines merged_config drops, so each key that
// setup_lines writes must be among them: one left out would stay in the file as an old line beside
// the new one.
const std::set<std::string>& owned_keys() {
  static const std::set<std::string> keys = {"outputs",
                                             "inputs",
                                             "synth.soundfont",
                                             "alsa.outputs",
                                             "alsa.connect_out",
                                             "alsa.connect_in",
                                             "capture.path",
                                             "metronome.port",
                                             "metronome.channel",
                                             "metronome.accent_key",
                                             "metronome.key",
                                             "metronome.speaker_accent_key",
                                             "metronome.speaker_key",
                                             "sync.source",
                                             "sync.input",
                                             "sync.timeout_ms",
                                             "sync.clock_out",
                                             "sync.mtc_out",
                                             "sync.mtc_rate"};
  return keys;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Comments, blank lines and lines without '=' give an empty key, which is not an owned one, so
// merged_config keeps them. "  sync.input = 2" gives "sync.input", but "# outputs = alsa" gives
// nothing and stays in the file.
std::string key_of(const std::string& line) {
  const auto b = line.find_first_not_of(" \t");
  if (b == std::string::npos || line[b] == '#') return {};
  const auto eq = line.find('=');
  if (eq == std::string::npos) return {};
  std::string key = line.substr(b, eq - b);
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
  return key;
}

// Ports are 0-based in the driver's configuration and 1-based in the file: {0, 2} becomes "1 3",
// and an empty list an empty string.
std::string port_list(const std::vector<int>& ports) {
  std::string out;
  for (int p : ports) out += (out.empty() ? "" : " ") + std::to_string(p + 1);
  return out;
}

// A text the file may hold on one line: line breaks would start other keys.
std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

const std::vector<Choice>& sync_source_choices() {
  // In the order of the driver's source numbers (0 internal, 1 MIDI clock, 2 MTC).
  static const std::vector<Choice> choices = {
      {"internal", "Internal"}, {"clock", "MIDI clock"}, {"mtc", "MIDI time code (MTC)"}};
  return choices;
}

const std::vector<Choice>& mtc_rate_choices() {
  static const std::vector<Choice> choices = {{"24", "24 frames"},
                                              {"25", "25 frames"},
                                              {"29.97", "29.97 frames, drop-frame"},
                                              {"30", "30 frames"}};
  return choices;
}

DriverSetup setup_from(const midimux::Config& c) {
  DriverSetup s;
  s.outputs = joined(c.outputs);
  s.inputs = joined(c.inputs);
  s.soundfont = c.soundfont;
  s.alsa_outputs = c.alsa_outputs;
  s.connect_out = c.alsa_connect_out;
  s.connect_in = c.alsa_connect_in;
  s.capture_path = c.capture_path;
  s.click_port = c.click_port + 1;
  s.click_channel = c.click_channel + 1;
  s.accent_key = c.midi_click.accent_key;
  s.key = c.midi_click.key;
  s.speaker_accent_key = c.speaker_click.accent_key;
  s.speaker_key = c.speaker_click.key;
  // The source number is used as an index, so the order of sync_source_choices matters. at()
  // throws for a number outside the list instead of reading past it.
  s.sync_source = sync_source_choices().at(c.sync_source).value;
  s.sync_input = c.sync_input + 1;
  s.sync_timeout_ms = c.sync_timeout_ms;
  s.clock_out = port_list(c.clock_out_ports);
  s.mtc_out = port_list(c.mtc_out_ports);
  // The rate is held as a whole number, with 2997 for 29.97. The text must equal a value in
  // mtc_rate_choices, or the window's drop-down list cannot find it.
  s.mtc_rate = c.mtc_rate == 2997 ? "29.97" : std::to_string(c.mtc_rate);
  return s;
}

std::string setup_lines(const DriverSetup& s) {
  std::ostringstream out;
  out << "outputs = " << one_line(s.outputs) << "\n";
  out << "inputs = " << one_line(s.inputs) << "\n";
  out << "synth.soundfont = " << one_line(s.soundfont) << "\n";
  out << "alsa.outputs = " << s.alsa_outputs << "\n";
  // The key is repeated, one line for each name, in the order of the list.
  for (const std::string& c : s.connect_out)
    if (!c.empty()) out << "alsa.connect_out = " << one_line(c) << "\n";
  // An empty value here writes no line at all. Since merged_config drops the old line in any case,
  // clearing the field removes the key from the file.
  if (!s.connect_in.empty()) out << "alsa.connect_in = " << one_line(s.connect_in) << "\n";
  if (!s.capture_path.empty()) out << "capture.path = " << one_line(s.capture_path) << "\n";
  out << "metronome.port = " << s.click_port << "\n";
  out << "metronome.channel = " << s.click_channel << "\n";
  out << "metronome.accent_key = " << s.accent_key << "\n";
  out << "metronome.key = " << s.key << "\n";
  out << "metronome.speaker_accent_key = " << s.speaker_accent_key << "\n";
  out << "metronome.speaker_key = " << s.speaker_key << "\n";
  out << "sync.source = " << one_line(s.sync_source) << "\n";
  out << "sync.input = " << s.sync_input << "\n";
  out << "sync.timeout_ms = " << s.sync_timeout_ms << "\n";
  // An empty list is written as the word "none", so the key stays in the file with a stated value.
  out << "sync.clock_out = " << (s.clock_out.empty() ? "none" : one_line(s.clock_out)) << "\n";
  out << "sync.mtc_out = " << (s.mtc_out.empty() ? "none" : one_line(s.mtc_out)) << "\n";
  out << "sync.mtc_rate = " << one_line(s.mtc_rate) << "\n";
  return out.str();
}

// Only the setup's own lines are parsed, so a bad line elsewhere in the user's file does not
// count. The parsed configuration is thrown away; the count is all that is wanted.
int setup_errors(const DriverSetup& setup) {
  int errors = 0;
  (void)midimux::parse_config(setup_lines(setup), errors);
  return errors;
}

// The whole block goes in at the first owned line and later owned lines vanish: "a = 1", "outputs
// = x", "# note", "inputs = y" becomes "a = 1", the block, "# note". getline strips the line break
// and each kept line gets one back, so a last line without a break gains one.
std::string merged_config(const std::string& old_text, const DriverSetup& setup) {
  std::istringstream in(old_text);
  std::string out, line;
  bool placed = false;
  while (std::getline(in, line)) {
    if (!owned_keys().count(key_of(line))) {
      out += line + "\n";
    } else if (!placed) {
      out += setup_lines(setup);
      placed = true;
    }
  }
  if (!placed) {
    // Nothing kept and nothing placed means the old text was empty, so the heading goes into new
    // or empty files and never into one that already has lines.
    if (out.empty()) out = "# Morvane's MIDI driver (see docs/midimux.md), written by MXSETUP.\n";
    out += setup_lines(setup);
  }
  return out;
}

bool read_text(const std::string& path, std::string& text, int& errno_value) {
  text.clear();
  std::error_code ec;
  // Only a definite "does not exist" counts as an empty file. If the check itself fails, ec is set
  // and the attempt to open below decides.
  if (!std::filesystem::exists(path, ec) && !ec) return true;
  // On Linux a directory can be opened for reading and fail only at the read, so it is refused
  // before the stream is tried.
  if (std::filesystem::is_directory(path, ec)) {
    errno_value = EISDIR;
    return false;
  }
  // Cleared so that a value found after the failed open belongs to it. The stream need not set
  // errno, hence EACCES as the fallback: callers get a nonzero code with every false.
  errno = 0;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    errno_value = errno ? errno : EACCES;
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  text = s.str();
  return true;
}

bool write_config(const std::string& path, const std::string& text, int& errno_value) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // A bare file name has no parent and needs no directory. An error from creating one is not
  // reported here; it shows when the writer cannot open its file.
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  files::SafeFileWriter out(path);
  if (!out.is_open()) {
    errno_value = out.error();
    return false;
  }
  out.write(text.data(), text.size());
  // The outcome of the write calls is not looked at separately: success hangs on commit.
  if (!out.commit()) {
    errno_value = out.error();
    return false;
  }
  return true;
}

}  // namespace morvane::mxsetup
