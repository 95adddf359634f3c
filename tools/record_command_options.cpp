// The options of morvane-cli record.
#include "tools/record_command_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "tools/play_command_options.h"

namespace morvane::cli {

namespace {

// A whole number from low to high, the whole text.
std::optional<int> whole_number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "12x" fails by the end check;
  // empty text and a number too large for an int fail by the error. Leading spaces and a plus sign
  // are refused too.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// PORT:CHANNEL, both 1-based.
bool parse_echo(std::string_view text, RecordOptions& o) {
  // The first colon splits the text: "2:10" gives port 1 and channel 9, while "1:2:3" fails
  // because "2:3" is no whole number.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const auto port = whole_number(text.substr(0, colon), 1, 1 << 15);
  const auto channel = whole_number(text.substr(colon + 1), 1, 16);
  // Both halves are checked before either is stored, so a bad text leaves the options as they
  // were.
  if (!port || !channel) return false;
  o.echo_port = *port - 1;
  o.echo_channel = *channel - 1;
  return true;
}

bool parse_seconds(const char* text, RecordOptions& o) {
  char* end = nullptr;
  const double s = std::strtod(text, &end);
  // strtod also reads "inf" and "nan", which the finite check refuses. Zero is refused because it
  // stands for no limit, and the longest run is 86400 seconds, one day.
  if (end == text || *end != '\0' || !std::isfinite(s) || s <= 0 || s > 24 * 3600) return false;
  o.seconds = s;
  return true;
}

}  // namespace

std::optional<RecordOptions> parse_record_options(std::span<char* const> args) {
  RecordOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    // An option that comes last has no value, fails its own branch and ends in the final else,
    // since OUT cannot begin with a dash.
    const bool has_value = i + 1 < args.size();
    bool ok = true;
    if (word == "--input" && has_value) {
      const auto n = whole_number(args[++i], 1, 1 << 15);
      ok = n.has_value();
      // The fallback 1 only keeps the subtraction defined; a failed number returns nullopt below,
      // so it never reaches the caller.
      o.input = n.value_or(1) - 1;
    } else if (word == "--echo" && has_value) {
      ok = parse_echo(args[++i], o);
    } else if (word == "--from" && has_value) {
      o.from = parse_bbt(args[++i]);
      ok = o.from.has_value();
    } else if (word == "--track" && has_value) {
      const auto n = whole_number(args[++i], 1, song::NUM_TRACKS);
      ok = n.has_value();
      o.track = n.value_or(1) - 1;
    } else if (word == "--seconds" && has_value) {
      ok = parse_seconds(args[++i], o);
    } else if (word == "--play" && has_value) {
      o.play = args[++i];
    } else if (o.out.empty() && !word.empty() && word[0] != '-') {
      // Only the first plain word is taken; a second one finds OUT filled and is refused.
      o.out = word;
    } else {
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  if (o.out.empty()) return std::nullopt;
  return o;
}

}  // namespace morvane::cli
