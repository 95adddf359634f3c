// Passage positions and the output check of morvane-cli play and render.
#include "tools/play_command_options.h"

#include <algorithm>
#include <charconv>

namespace morvane::cli {

namespace {

// Reads bar:beat:tick positions and decides whether the wanted outputs can play. parse_bbt calls
// take_number once per field, and each call cuts its field and the colon off the front of the
// shared text, so the calls must stay in order. check_outputs gathers a line for each port that
// cannot play; with none, the lines name the playing outputs instead, otherwise the usable
// alternatives are added.
bool take_number(std::string_view& text, uint32_t& n, bool last) {
  const size_t colon = text.find(':');
  if (last != (colon == std::string_view::npos)) return false;
  const std::string_view word = text.substr(0, colon);
  // from_chars accepts no leading space or sign for an unsigned number and reports overflow in ec.
  // Comparing end with the end of the word refuses trailing text such as 3x.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (ec != std::errc{} || end != word.data() + word.size() || word.empty()) return false;
  text = last ? std::string_view() : text.substr(colon + 1);
  return true;
}

// The port must be a valid index, as nothing is checked here. The text counts from 1, so port 0
// reads "output 1".
std::string describe(std::span<const OutputState> outputs, size_t port) {
  const OutputState& o = outputs[port];
  return "output " + std::to_string(port + 1) + " \"" + o.name + "\" (" + o.backend + ")";
}

}  // namespace

std::optional<song::Bbt> parse_bbt(std::string_view text) {
  song::Bbt b;
  // Bars and beats count from 1 but ticks from 0: 1:1:0 passes and 0:1:0 does not. 1:2 fails at
  // the beat, which needs a colon after it, and 1:2:3:4 at the tick, which allows none. Nothing
  // here compares beat or tick with the song's meter.
  if (!take_number(text, b.bar, false) || !take_number(text, b.beat, false) ||
      !take_number(text, b.tick, true) || b.bar < 1 || b.beat < 1)
    return std::nullopt;
  return b;
}

OutputCheck check_outputs(std::span<const OutputState> outputs, std::span<const int> used_ports,
                          std::optional<int> chosen) {
  // A chosen output replaces the song's own ports altogether.
  std::vector<int> ports =
      chosen ? std::vector<int>{*chosen} : std::vector<int>(used_ports.begin(), used_ports.end());
  // unique drops only neighbouring duplicates, hence the sort: ports 2, 0, 2 become 0, 2 and each
  // is reported once.
  std::sort(ports.begin(), ports.end());
  ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
  OutputCheck check;
  std::vector<std::string> playing;
  for (const int p : ports) {
    // A negative port becomes a huge index here, so p < 0 is tested before the index is used.
    const size_t at = static_cast<size_t>(p);
    if (p < 0 || at >= outputs.size())
      check.lines.push_back("output " + std::to_string(p + 1) + " does not exist (the driver has " +
                            std::to_string(outputs.size()) + ")");
    else if (!outputs[at].open)
      check.lines.push_back(describe(outputs, at) + " cannot play: " + outputs[at].reason);
    else
      playing.push_back(describe(outputs, at));
  }
  // One unusable port fails the check even when others can play. An empty port list passes with no
  // lines.
  check.ok = check.lines.empty();
  if (check.ok) {
    for (const std::string& p : playing) check.lines.push_back("playing on " + p);
    return check;
  }
  // Goes through all the driver's outputs, not just the wanted ones, to offer the user a choice.
  std::string could;
  for (size_t p = 0; p < outputs.size(); ++p)
    if (outputs[p].open) could += (could.empty() ? "" : ", ") + describe(outputs, p);
  check.lines.push_back(could.empty()
                            ? "no output of the driver can play"
                            : "these can play: " + could + "; choose one with --output N");
  return check;
}

}  // namespace morvane::cli
